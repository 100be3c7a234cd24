// A member's photo chosen in the card form, with 选照片… or with the file
// chooser, from a folder outside the program's: the card keeps where it is,
// and 健身指数登记 shows it for that card.
#include "walk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <functional>

namespace {

using testing_support::control;
using testing_support::press;

class MemberPhotoShown : public shell_testing::FrameWalkTest {
protected:
    void SetUp() override
    {
        FrameWalkTest::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        exec(QStringLiteral("INSERT INTO card_type (type_name) VALUES ('年卡')"));
    }
    // A picture of its own size, outside the program's folder.
    QString picture(const char* name, int width)
    {
        const QString file = elsewhere.filePath(QString::fromLatin1(name));
        QImage image(width, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(file));
        return file;
    }
    // A card issued in the card form with the photo choose() puts in it.
    void issue(const QString& cardNo, const std::function<void(rt::Window*, rt::DataWindow*)>& choose)
    {
        rt::Window* list = command(QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("w_member_make_card_view"));
        ASSERT_TRUE(list);
        press(list, QStringLiteral("cb_1"));
        shell_testing::pump();
        rt::Window* form = rt::findWindow(QStringLiteral("w_member_make_card_start"));
        ASSERT_TRUE(form);
        auto* dw = control<rt::DataWindow>(form, QStringLiteral("dw_1"));
        ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员卡号"), cardNo), 1);
        ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员姓名"), QStringLiteral("张三")), 1);
        dw->SetItem(1, QStringLiteral("卡类型"), QStringLiteral("年卡"));
        dw->SetItem(1, QStringLiteral("卡状态"), QStringLiteral("启用"));
        choose(form, dw);
        testing_support::type(form, QStringLiteral("sle_password"), QStringLiteral("123"));
        testing_support::type(form, QStringLiteral("sle_password_again"), QStringLiteral("123"));
        dialogs().expectBoxPrefix(QStringLiteral("数据"), QStringLiteral("数据保存成功"));
        press(form, QStringLiteral("cb_3"));
        dialogs().verify();
        form->closeWindow();
        list->closeWindow();
        shell_testing::pump();
    }
    // The width of the photo 健身指数登记 shows for the card; 0 for none.
    int shownWidth(const QString& cardNo)
    {
        rt::Window* list = command(QStringLiteral("健身指数登记对比录入（Ｙ）"), QStringLiteral("w_member_check_body"));
        if (!list) return -1;
        press(list, QStringLiteral("cb_1"));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QStringLiteral("w_member_check_body_add"));
        if (!w) return -1;
        auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("会员号"), cardNo), 1);
        const QPixmap shown = control<QLabel>(w, QStringLiteral("p_photo"))->pixmap();
        w->closeWindow();
        list->closeWindow();
        shell_testing::pump();
        return shown.isNull() ? 0 : shown.width();
    }
    QTemporaryDir elsewhere;
};

TEST_F(MemberPhotoShown, APhotoChosenAnywhereIsShownWhereverTheCardIs)
{
    const QString picked = picture("picked.png", 31), opened = picture("opened.png", 37);
    // 选照片…, its folder chosen in the picker.
    issue(QStringLiteral("10000001"), [&](rt::Window* form, rt::DataWindow*) {
        dialogs().expectFolder(elsewhere.path());
        testing_support::onResponse([](rt::Window* p) {
            press(p, QStringLiteral("uo_folder"));
            auto* files = control<QListWidget>(p, QStringLiteral("lb_pfile"));
            for (int i = 0; i < files->count(); ++i)
                if (files->item(i)->text() == QStringLiteral("picked.png")) files->setCurrentRow(i);
            press(p, QStringLiteral("uo_ok"));
        });
        press(form, QStringLiteral("cb_select_photo"));
        testing_support::clearResponses();
    });
    // The file chooser of the photo's own field.
    issue(QStringLiteral("10000002"), [&](rt::Window*, rt::DataWindow* dw) {
        dialogs().expectOpenFile(opened);
        testing_support::doubleClickItem(*dw, 1, QStringLiteral("会员照片"));
    });
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员照片, '|') FROM member_card ORDER BY 会员卡号")),
              picked + QLatin1Char('|') + opened);
    EXPECT_EQ(shownWidth(QStringLiteral("10000001")), 31);
    EXPECT_EQ(shownWidth(QStringLiteral("10000002")), 37);
}

} // namespace
