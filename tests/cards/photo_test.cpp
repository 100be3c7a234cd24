// The member photo of the card form, with a scripted camera.
#include "cards_fixture.h"

#include "support/grid.h"

#include "cards/member_photo.h"
#include "runtime/dw/datawindow.h"
#include "runtime/files.h"
#include "runtime/window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testing_support::press;
using testing_support::typeInto;

namespace {

// Writes a picture where it is told, or refuses with a box as a machine
// without a camera does.
class ScriptedCamera : public cards::Camera {
public:
    // Whether the camera works is fixed for its lifetime; a test that needs the other kind
    // installs a new one.
    explicit ScriptedCamera(bool works) : works_(works) { }
    bool capture(const QString& file) override
    {
        // Recorded before the works_ test, so files counts refused attempts as well as successful
        // ones.
        files << file;
        if (!works_) {
            rt::MessageBox(QStringLiteral("摄像头"), QStringLiteral("没有摄像头"));
            return false;
        }
        QFile f(file);
        // QFile creates the file but not its folder, so the photo folder must exist before capture
        // is called. Success means both bytes were written.
        return f.open(QIODevice::WriteOnly) && f.write("BM") == 2;
    }
    QStringList files;

private:
    bool works_;
};

// Opens the card form with a working scripted camera for each test. The program owns the camera
// once it is handed over; cam is only a borrowed pointer for looking at the recorded paths, and is
// valid only while that camera stays installed.
class Photo : public cards_testing::CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        auto c = std::make_unique<ScriptedCamera>(true);
        // Taken before the move, which leaves c null.
        cam = c.get();
        cards::setCamera(std::move(c));
        w = rt::openWindow(QStringLiteral("w_member_make_card_start"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use w without
        // checking it again.
        ASSERT_TRUE(w);
        form = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }
    void TearDown() override
    {
        // Puts the machine's own camera back in use, so a scripted one does not carry over into
        // the next test. cam must not be used after this.
        cards::setCamera(nullptr);
        CardsTest::TearDown();
    }
    QString photo() const { return form->GetItemString(1, QStringLiteral("会员照片")); }
    ScriptedCamera* cam = nullptr;
    rt::Window* w = nullptr;
    rt::DataWindow* form = nullptr;
};

} // namespace

TEST_F(Photo, ACaptureIsNamedByCardAndMomentBelowTheProgramFolder)
{
    // The moment is written as two-digit year, month and day, then hour, minute and second, each
    // padded with a zero: 5 March 2024, 07:08:09 becomes 240305-070809.
    EXPECT_EQ(cards::capturePath(QStringLiteral("00000001"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))),
              "\\source\\client_main\\00000001-240305-070809.bmp");
    // A typed number cannot lead the file out of the photo folder.
    const QString odd = cards::capturePath(QStringLiteral("../a\\b:1"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    // Only the folder is compared, after the path is resolved: the "../", the backslash and the
    // colon in the number may change the file's name but not where it lies.
    EXPECT_EQ(QFileInfo(rt::localPath(odd)).absolutePath(), QDir(dir()).filePath(QStringLiteral("source/client_main")))
        << odd.toStdString();
    dialogs().expectBox(w->windowTitle(), QStringLiteral("请选择顾客 !!!"));
    press(w, QStringLiteral("cb_1"));
    // Without a card number there is nothing to name the file by, so the camera is not even asked.
    EXPECT_TRUE(cam->files.isEmpty());

    typeInto(*form, 1, QStringLiteral("会员卡号"), QStringLiteral("00000001"));
    press(w, QStringLiteral("cb_1"));
    ASSERT_EQ(cam->files.size(), 1);
    EXPECT_TRUE(photo().startsWith(QStringLiteral("\\source\\client_main\\00000001-"))) << photo().toStdString();
    // The form holds the path relative to the program folder, with backslashes; rt::localPath
    // turns it into the path the camera was given.
    EXPECT_EQ(rt::localPath(photo()), cam->files[0]);
    EXPECT_TRUE(cam->files[0].startsWith(dir()));
    EXPECT_TRUE(QFileInfo(cam->files[0]).isFile());

    // A form with a photo is not captured over, and the photo stays.
    dialogs().expectBox(w->windowTitle(), QStringLiteral("你已经选择有照片不用拍摄了 !!!"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(cam->files.size(), 1);
    EXPECT_TRUE(QFileInfo(cam->files[0]).isFile());
}

// A chosen file replaces the capture; the next capture press removes the
// captured file (the window's own) and never the chosen one.
TEST_F(Photo, AChosenFileReplacesTheCaptureWhoseFileGoes)
{
    const QString chosen = path(QStringLiteral("chosen.jpg"));
    // Leaves an empty file behind: the temporary QFile closes it at the end of the statement. Its
    // content does not matter, only that it exists.
    QFile(chosen).open(QIODevice::WriteOnly);
    typeInto(*form, 1, QStringLiteral("会员卡号"), QStringLiteral("00000001"));
    press(w, QStringLiteral("cb_1"));
    ASSERT_EQ(cam->files.size(), 1);

    dialogs().expectOpenFile(QString()); // cancelled: nothing changes
    testing_support::doubleClickItem(*form, 1, QStringLiteral("会员照片"));
    EXPECT_TRUE(photo().startsWith(QStringLiteral("\\source\\")));
    dialogs().expectOpenFile(chosen);
    testing_support::doubleClickItem(*form, 1, QStringLiteral("会员照片"));
    // A chosen file is recorded under its own full path, not copied below the photo folder and
    // renamed.
    EXPECT_EQ(photo(), chosen);

    dialogs().expectBox(w->windowTitle(), QStringLiteral("你已经选择有照片不用拍摄了 !!!"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_FALSE(QFileInfo::exists(cam->files[0]));
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_EQ(photo(), chosen);
    // Only the photo column opens the file dialog.
    testing_support::doubleClickItem(*form, 1, QStringLiteral("会员姓名")); // no dialog
}

// A saved card's row names its captured photo: the next card's capture
// leaves that file alone.
TEST_F(Photo, ASavedCardKeepsItsPhotoAfterTheNextCapture)
{
    typeInto(*form, 1, QStringLiteral("会员卡号"), QStringLiteral("00000001"));
    typeInto(*form, 1, QStringLiteral("会员姓名"), QStringLiteral("张三"));
    form->SetItem(1, QStringLiteral("卡类型"), QStringLiteral("年卡"));
    form->SetItem(1, QStringLiteral("卡状态"), QStringLiteral("启用"));
    // Captured before the save, so that the saved row carries the photo's path.
    press(w, QStringLiteral("cb_1"));
    ASSERT_EQ(cam->files.size(), 1);
    testing_support::type(w, QStringLiteral("sle_password"), QStringLiteral("123"));
    testing_support::type(w, QStringLiteral("sle_password_again"), QStringLiteral("123"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(rt::localPath(one(QStringLiteral("SELECT 会员照片 FROM member_card WHERE 会员卡号 = '00000001'"))),
              cam->files[0]);

    typeInto(*form, 1, QStringLiteral("会员卡号"), QStringLiteral("00000002"));
    press(w, QStringLiteral("cb_1"));
    // A form that has a photo refuses to capture, so a second file also shows that the save left
    // the form without the first card's photo.
    ASSERT_EQ(cam->files.size(), 2);
    EXPECT_TRUE(QFileInfo(cam->files[0]).isFile());
    EXPECT_TRUE(QFileInfo(cam->files[1]).isFile());
}

TEST_F(Photo, NoCameraRecordsNothing)
{
    auto c = std::make_unique<ScriptedCamera>(false);
    // cam has to follow the replacement, since the camera from SetUp is given up by the next line.
    cam = c.get();
    cards::setCamera(std::move(c));
    typeInto(*form, 1, QStringLiteral("会员卡号"), QStringLiteral("00000001"));
    dialogs().expectBox(QStringLiteral("摄像头"), QStringLiteral("没有摄像头"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(photo(), QString());
}

TEST_F(Photo, TheReferrerComesBackFromThePicker)
{
    // Registers a bare response window under the picker's name, so the test itself decides what
    // the picker returns.
    rt::classes().addWindow(QStringLiteral("w_member_list"),
                            [] { return new rt::Window(QStringLiteral("w_member_list"), rt::WindowType::Response); });
    // The handler closes the picker as soon as it opens, handing back the number a choice would
    // give.
    testing_support::onResponse([](rt::Window* p) { p->closeWithReturn(QStringLiteral("00000009")); });
    press(w, QStringLiteral("pb_1"));
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("推荐人")), "00000009");
    // Closed without a return value, as when the operator picks nobody: the referrer already in
    // the form must stay.
    testing_support::onResponse([](rt::Window* p) { p->closeWindow(); });
    press(w, QStringLiteral("pb_1"));
    EXPECT_EQ(form->GetItemString(1, QStringLiteral("推荐人")), "00000009");
    // Takes the name out of the class list again, so later tests do not find this window.
    rt::classes().removeWindow(QStringLiteral("w_member_list"));
}

// The machine's own camera: where there is none (as on a build machine),
// the operator is told so and nothing is recorded.
TEST_F(Photo, WithoutACameraTheOperatorIsToldAndNothingIsRecorded)
{
    cards::setCamera(nullptr);
    // The outcome depends on the machine, so the test is skipped where a real camera would answer.
    // TearDown still runs after a skip.
    if (cards::cameraPresent()) GTEST_SKIP() << "this machine has a camera";
    typeInto(*form, 1, QStringLiteral("会员卡号"), QStringLiteral("00000001"));
    dialogs().expectBoxPrefix(QStringLiteral("摄像头"), QStringLiteral("这台电脑上没有找到摄像头"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(photo(), QString());
    // Nothing may be left in the photo folder, not even an empty file; QDir also reports a folder
    // that does not exist as empty.
    EXPECT_TRUE(QDir(path(QStringLiteral("source/client_main"))).isEmpty());
}
