// Qt's own dialogs speak Chinese like the rest of the program.
#include "runtime/desktop.h"

#include <QCoreApplication>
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
