// The photo picker and the member form's button that opens it.
#include "cards_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

using testing_support::onResponse;
using testing_support::press;

namespace {

// Exercises the photo picker over real files below the working folder: two in photo, one in other.
// The picker runs as a response window, so each test queues its steps with onResponse and then
// either opens the picker or presses the member form's button. The folder dialog is answered from
// a queue as well. The result is the full path of the chosen file, or an empty text.
class SelectPhoto : public cards_testing::CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        start = QDir::currentPath();
        for (const char* file : {"photo/a.bmp", "photo/b.jpg", "other/c.bmp"}) {
            const QString p = QDir::current().filePath(QString::fromLatin1(file));
            // The folder must exist before the file is opened, since QFile creates the file but
            // not its parents. The files stay empty; the tests use only their names and paths.
            QDir().mkpath(QFileInfo(p).path());
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    static QListWidget* files(rt::Window* w) { return testing_support::control<QListWidget>(w, QStringLiteral("lb_pfile")); }
    static QStringList names(rt::Window* w)
    {
        QStringList n;
        for (int i = 0; i < files(w)->count(); ++i) n << files(w)->item(i)->text();
        return n;
    }
    // The working folder as it was before the test, compared at the end because browsing to
    // another folder must not change it.
    QString start;
};

TEST_F(SelectPhoto, ListsTheFolderAndReturnsTheChosenFileWithoutMovingTheWorkingFolder)
{
    onResponse([](rt::Window* w) {
        // The picker starts in the photo folder, so c.bmp from the other folder must be missing.
        EXPECT_EQ(names(w), QStringList({"a.bmp", "b.jpg"}));
        files(w)->setCurrentRow(1);
        press(w, QStringLiteral("uo_ok"));
    });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_select_photo")).toString(), QDir::current().filePath("photo/b.jpg"));
    // Another folder, then Cancel in the folder dialog: the last listing
    // stays; nothing chosen gives nothing.
    const QString other = QDir::current().filePath(QStringLiteral("other"));
    // Two answers for the folder dialog, used in this order: the other folder for the first press
    // of uo_folder, and an empty name, the cancel, for the second.
    dialogs().expectFolder(other).expectFolder(QString());
    onResponse([](rt::Window* w) {
        press(w, QStringLiteral("uo_folder"));
        EXPECT_EQ(names(w), QStringList({"c.bmp"}));
        press(w, QStringLiteral("uo_folder"));
        EXPECT_EQ(names(w), QStringList({"c.bmp"}));
        // The new listing has no current row, so confirming it returns no path.
        press(w, QStringLiteral("uo_ok"));
    });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_select_photo")).toString(), QString());
    dialogs().expectFolder(other);
    onResponse([](rt::Window* w) {
        // A file is selected before the folder changes and the picker is left with uo_exit, so
        // neither the old selection nor the new listing may leak into the result.
        files(w)->setCurrentRow(0);
        press(w, QStringLiteral("uo_folder"));
        press(w, QStringLiteral("uo_exit"));
    });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_select_photo")).toString(), QString());
    EXPECT_EQ(QDir::currentPath(), start);
}

TEST_F(SelectPhoto, TheMemberFormsTakeThePickedPhoto)
{
    for (const char* cls : {"w_member_make_card_start", "w_member_make_card"}) {
        SCOPED_TRACE(cls);
        rt::Window* w = rt::openWindow(QString::fromLatin1(cls));
        ASSERT_TRUE(w);
        // Queued before the button is pressed, because the press opens the picker and the form
        // takes over the path within that same press.
        onResponse([](rt::Window* p) {
            files(p)->setCurrentRow(0);
            press(p, QStringLiteral("uo_ok"));
        });
        press(w, QStringLiteral("cb_select_photo"));
        // The form keeps the full path, not just the name shown in the list: row 0 is a.bmp,
        // stored as the working folder followed by photo/a.bmp.
        EXPECT_EQ(testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"))
                      ->GetItemString(1, QStringLiteral("会员照片")),
                  QDir::current().filePath("photo/a.bmp"));
    }
}

} // namespace
