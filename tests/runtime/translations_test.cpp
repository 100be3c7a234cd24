// Qt's own dialogs speak Chinese like the rest of the program.
#include "runtime/desktop.h"
#include "runtime/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslations, StandardButtonsAndFileDialogSpeakChinese)
{
    ASSERT_TRUE(rt::desktop::installQtTranslations()) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    // Dates in Qt's widgets follow the default locale, not the system's (C under LANG=C.UTF-8).
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("一月"));
    QLocale::setDefault(QLocale::c());
}

// The file dialog's listing under LANG=C.UTF-8: folders are "文件夹", dates
// are written the Chinese way, as Qt's own texts and the program have them.
TEST(QtTranslations, TheFileDialogListsFoldersAndDatesInChinese)
{
    ASSERT_TRUE(rt::desktop::installQtTranslations()) << "qt6-translations-l10n is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("备份")));
    const QDateTime changed = QFileInfo(folder.path() + QStringLiteral("/备份")).lastModified();
    QString type, date;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view) {
            ADD_FAILURE() << "no list in the file dialog";
            dialog->reject();
            return;
        }
        // The listing is read in the background.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
            if (!first.isValid()) continue;
            type = first.siblingAtColumn(2).data().toString();
            date = first.siblingAtColumn(3).data().toString();
            if (!type.isEmpty() && !date.isEmpty()) break;
        }
        // The date is shown whole in its column.
        EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(date) + 8) << date.toStdString();
        dialog->reject();
    });
    EXPECT_TRUE(rt::systemDialogs()->openFile(QStringLiteral("打开"), folder.path(), QString()).isEmpty());
    EXPECT_EQ(type, QStringLiteral("文件夹"));
    EXPECT_EQ(date, QLocale(QLocale::Chinese, QLocale::China).toString(changed, QLocale::ShortFormat));
    QLocale::setDefault(QLocale::c());
}
