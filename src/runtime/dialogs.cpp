#include "runtime/dialogs.h"

#include "runtime/files.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <vector>

namespace rt {

namespace {

// Qt's own providers find a file's icon and type by reading its first bytes.
// Opening and closing the live database that way drops the process's lock
// on it, so icons and types come from the name alone.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        // Qt's Chinese catalogue has this word under the file dialog only.
        if (info.isDir() && !info.isRoot()) return QCoreApplication::translate("QFileDialog", "Folder");
        if (!info.isFile()) return QFileIconProvider::type(info); // drives: no contents read
        const QMimeType mime = mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimes_;
};

QAbstractFileIconProvider* nameOnlyIcons()
{
    // Never destroyed: models of dialogs being torn down may still ask it.
    static auto* provider = new NameOnlyIconProvider;
    return provider;
}

// Leaves the live database and its side files out of the listing, and the
// copies 数据备份 keeps beside a backup when it found the live database
// damaged: they are the trace of what was, for whoever repairs the
// database, and no backup to restore.
class HideLiveDatabase : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files) return true;
        const QModelIndex at = files->index(row, 0, parent);
        const QString file = files->filePath(at);
        return !isLiveDatabaseFile(file) && (files->isDir(at) || !isKeptDamagedCopy(file));
    }

public:
    // The model writes its dates in the system's locale (C: "17 Dec"); the
    // program's is Chinese.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == 3) {
            const QDateTime changed = files->lastModified(mapToSource(index));
            if (changed.isValid()) return QLocale().toString(changed, QLocale::ShortFormat);
        }
        return QSortFilterProxyModel::data(index, role);
    }
};

class FileChooser : public QFileDialog {
public:
    FileChooser(const QString& title, const QString& folder, const QString& filter)
        // Without a folder: the program's own, not wherever an earlier
        // dialog was left.
        :
        QFileDialog(QApplication::activeWindow(), title, folder.isEmpty() ? QDir::currentPath() : folder, filter)
    {
        // The platform's dialog would not take the provider (and may read
        // contents in this process).
        setOption(QFileDialog::DontUseNativeDialog);
        setIconProvider(nameOnlyIcons());
        setProxyModel(new HideLiveDatabase(this));
        // The detail view's date column holds a whole date and time, not "2026/1…".
        if (auto* view = findChild<QTreeView*>(QStringLiteral("treeView"))) {
            const QString longest =
                QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
            const int margin = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin) + 16;
            view->header()->resizeSection(
                3, std::max(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(longest) + margin));
        }
    }

    QString chosen() { return exec() == QDialog::Accepted ? selectedFiles().value(0) : QString(); }

    void accept() override
    {
        for (const QString& file : selectedFiles()) {
            if (isLiveDatabaseFile(file)) {
                QMessageBox::warning(this, windowTitle(),
                                     acceptMode() == QFileDialog::AcceptSave ? liveDatabaseRefusal(file)
                                                                             : liveDatabaseReadRefusal(file));
                return;
            }
        }
        QFileDialog::accept();
    }
};

class QtDialogs : public DialogService {
public:
    int messageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::StopSign: box.setIcon(QMessageBox::Critical); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        QList<QPair<QString, QMessageBox::ButtonRole>> set;
        switch (buttons) {
        case Buttons::OK: set = {{QStringLiteral("确定"), QMessageBox::AcceptRole}}; break;
        case Buttons::OKCancel:
            set = {{QStringLiteral("确定"), QMessageBox::AcceptRole}, {QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
        case Buttons::YesNo:
            set = {{QStringLiteral("是(&Y)"), QMessageBox::YesRole}, {QStringLiteral("否(&N)"), QMessageBox::NoRole}};
            break;
        case Buttons::YesNoCancel:
            set = {{QStringLiteral("是(&Y)"), QMessageBox::YesRole},
                   {QStringLiteral("否(&N)"), QMessageBox::NoRole},
                   {QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
        case Buttons::RetryCancel:
            set = {{QStringLiteral("重试(&R)"), QMessageBox::AcceptRole}, {QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
        case Buttons::AbortRetryIgnore:
            set = {{QStringLiteral("中止(&A)"), QMessageBox::RejectRole},
                   {QStringLiteral("重试(&R)"), QMessageBox::AcceptRole},
                   {QStringLiteral("忽略(&I)"), QMessageBox::AcceptRole}};
            break;
        }
        QList<QPushButton*> pushed;
        for (const auto& [label, role] : set) pushed << box.addButton(label, role);
        if (defaultButton >= 1 && defaultButton <= pushed.size()) box.setDefaultButton(pushed[defaultButton - 1]);
        // Closing the box with Esc or the title bar answers the last button
        // that cancels, as the platform does (or the only one).
        QPushButton* escape = pushed.last();
        for (int i = 0; i < int(set.size()); ++i)
            if (set[i].second == QMessageBox::RejectRole || set[i].second == QMessageBox::NoRole) escape = pushed[i];
        if (buttons == Buttons::YesNoCancel) escape = pushed.last();
        box.setEscapeButton(escape);
        box.exec();
        const int i = int(pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
        return i < 0 ? int(pushed.size()) : i + 1;
    }

    QString openFile(const QString& title, const QString& folder, const QString& filter) override
    {
        FileChooser d(title, folder, filter);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
        return d.chosen();
    }
    QString saveFile(const QString& title, const QString& suggested, const QString& filter,
                     QString* chosenFilter = nullptr) override
    {
        // A suggested file name opens its folder with the name filled in.
        const QFileInfo info(suggested);
        const bool folderOnly = suggested.isEmpty() || info.isDir();
        FileChooser d(title, folderOnly ? suggested : info.absolutePath(), filter);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setOption(QFileDialog::DontConfirmOverwrite);
        if (!folderOnly) d.selectFile(info.fileName());
        const QString file = d.chosen();
        if (chosenFilter) *chosenFilter = file.isEmpty() ? QString() : d.selectedNameFilter();
        return file;
    }
    QString chooseFolder(const QString& title, const QString& folder) override
    {
        FileChooser d(title, folder, QString());
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
        return d.chosen();
    }
    QString choosePrinter(const QString& title, const QStringList& printers, const QString& current) override
    {
        if (printers.isEmpty()) return QString();
        bool ok = false;
        const int at = std::max<int>(0, int(printers.indexOf(current)));
        const QString chosen =
            QInputDialog::getItem(QApplication::activeWindow(), title, QStringLiteral("打印机："), printers, at, false, &ok);
        return ok ? chosen : QString();
    }
};

std::unique_ptr<DialogService>& slot()
{
    static std::unique_ptr<DialogService> s;
    return s;
}

} // namespace

DialogService& dialogs()
{
    auto& s = slot();
    if (!s) s = systemDialogs();
    return *s;
}

std::unique_ptr<DialogService> systemDialogs() { return std::make_unique<QtDialogs>(); }

std::unique_ptr<DialogService> setDialogs(std::unique_ptr<DialogService> service)
{
    auto old = std::move(slot());
    slot() = std::move(service);
    return old;
}

namespace {
int& boxesShowing()
{
    static int n = 0;
    return n;
}

std::vector<AfterBoxStep>& afterBoxSteps()
{
    static std::vector<AfterBoxStep> steps;
    return steps;
}
} // namespace

void addAfterBoxStep(AfterBoxStep step) { afterBoxSteps().push_back(std::move(step)); }

int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton)
{
    const QPointer<QWidget> keyboard = QApplication::focusWidget();
    int answer = 0;
    {
        struct Showing {
            Showing() { ++boxesShowing(); }
            ~Showing() { --boxesShowing(); }
        } showing;
        answer = dialogs().messageBox(title, text, icon, buttons, defaultButton);
    }
    for (const AfterBoxStep& step : afterBoxSteps()) step(keyboard);
    return answer;
}

bool messageBoxShowing() { return boxesShowing() > 0; }

} // namespace rt
