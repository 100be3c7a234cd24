#include "runtime/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace rt {

namespace {

class QtDialogs : public DialogService {
public:
    int messageBox(const QString& title, const QString& text, Icon icon, Buttons buttons,
                   int defaultButton) override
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
            set = {{QStringLiteral("是(&Y)"), QMessageBox::YesRole}, {QStringLiteral("否(&N)"), QMessageBox::NoRole},
                   {QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
        case Buttons::RetryCancel:
            set = {{QStringLiteral("重试(&R)"), QMessageBox::AcceptRole}, {QStringLiteral("取消"), QMessageBox::RejectRole}};
            break;
        case Buttons::AbortRetryIgnore:
            set = {{QStringLiteral("中止(&A)"), QMessageBox::RejectRole}, {QStringLiteral("重试(&R)"), QMessageBox::AcceptRole},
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
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filter);
    }
    QString saveFile(const QString& title, const QString& suggested, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggested, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString chooseFolder(const QString& title, const QString& folder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
    }
    QString choosePrinter(const QString& title, const QStringList& printers, const QString& current) override
    {
        if (printers.isEmpty()) return QString();
        bool ok = false;
        const int at = std::max<int>(0, int(printers.indexOf(current)));
        const QString chosen = QInputDialog::getItem(QApplication::activeWindow(), title, QStringLiteral("打印机："),
                                                     printers, at, false, &ok);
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
    if (!s) s = std::make_unique<QtDialogs>();
    return *s;
}

std::unique_ptr<DialogService> setDialogs(std::unique_ptr<DialogService> service)
{
    auto old = std::move(slot());
    slot() = std::move(service);
    return old;
}

int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton)
{
    return dialogs().messageBox(title, text, icon, buttons, defaultButton);
}

} // namespace rt
