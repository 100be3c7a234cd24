/*
 * Attaches the menu service to a window with a small menu tree and checks its item list, the icons
 * given to items and the painting of those items. The fixture builds the tree in a fixed order,
 * and the item numbers used in the tests follow from that order. Painting is judged by sampling
 * single pixels of a grabbed menu, with expected colours taken from the system colour table or
 * written out. The gradient helper is tested on its own with a plain image.
 */
#include "ui/colors.h"
#include "ui/menu_service.h"

#include "support/testenv.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class MenuService : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the relative paths below resolve against the current
        // directory, and the icon must be on disk before a test names it.
        AppTest::SetUp();
        QDir().mkpath(QStringLiteral("pics"));
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QStringLiteral("pics/red.ico"), "ICO"));
        file = window.menuBar()->addMenu(QStringLiteral("文件"));
        file->setObjectName(QStringLiteral("m_file"));
        add = file->addAction(QStringLiteral("新建"));
        add->setObjectName(QStringLiteral("m_add"));
        file->addSeparator();
        del = file->addAction(QStringLiteral("删除"));
        del->setObjectName(QStringLiteral("m_del"));
        QMenu* more = file->addMenu(QStringLiteral("更多"));
        more->addAction(QStringLiteral("深处"))->setObjectName(QStringLiteral("m_deep"));
        window.menuBar()->addMenu(QStringLiteral("帮助"))->addAction(QStringLiteral("关于"));
    }

    // The menu shown with one item chosen; the grab of the menu.
    QImage shown(QAction* active)
    {
        file->popup(QPoint(0, 0));
        file->setActiveAction(active);
        const QImage img = file->grab().toImage();
        file->hide();
        return img;
    }

    QMainWindow window;
    QMenu* file = nullptr;
    QAction *add = nullptr, *del = nullptr;
};

QColor sys(int index) { return ui::toQColor(ui::systemColor(index)); }

} // namespace

TEST_F(MenuService, AttachRegistersEveryItemAndIconsAreFoundByNameOrText)
{
    ui::nvo_supermenu_class s;
    s.of_attach_window(&window);
    QStringList walk;
    // Items are numbered from 1, depth first, with the level appended to the text. The entry "-1"
    // is a separator: text "-" on level 1.
    for (int i = 1; i <= s.itemCount(); ++i) walk << s.item(i).text + QString::number(s.item(i).level);
    EXPECT_EQ(walk, (QStringList{"文件0", "新建1", "-1", "删除1", "更多1", "深处2", "帮助0", "关于1"}));
    EXPECT_EQ(s.of_find_item_by_name(QStringLiteral("m_del")), 4);
    EXPECT_EQ(s.of_find_item_by_text(QStringLiteral("关于")), 8);
    // 0 can stand for not found because numbering starts at 1.
    EXPECT_EQ(s.of_find_item_by_name(QStringLiteral("nothing")), 0);

    s.of_set_item_icon(QStringLiteral("byid"), QStringLiteral("m_add"), QStringLiteral("pics\\red.ico"));
    s.of_set_item_icon(QStringLiteral("text"), QStringLiteral("删除"), QStringLiteral("pics\\red.ico"));
    s.of_set_item_icon(QStringLiteral("ID"), QStringLiteral("删除"), QStringLiteral("pics\\red.ico")); // not a name
    s.of_set_item_icon(QStringLiteral("BYID"), QStringLiteral("m_deep"), QStringLiteral("pics\\none.ico"));
    EXPECT_FALSE(s.item(2).icon.isNull());
    EXPECT_FALSE(s.item(4).icon.isNull());
    // The file name is kept even though no picture could be loaded from it.
    EXPECT_EQ(s.item(6).icon_file, "pics\\none.ico");
    EXPECT_TRUE(s.item(6).icon.isNull());
}

TEST_F(MenuService, ItemsArePaintedWithTheirIconAndTheSelectedLook)
{
    ui::nvo_supermenu_class s;
    s.draw_style = 1;
    s.of_attach_window(&window);
    s.of_set_item_icon(QStringLiteral("BYID"), QStringLiteral("m_add"), QStringLiteral("pics\\red.ico"));
    s.of_set_item_icon(QStringLiteral("BYID"), QStringLiteral("m_del"), QStringLiteral("pics\\red.ico"));

    QImage img = shown(del);
    const QRect a = file->actionGeometry(add), d = file->actionGeometry(del);
    // Normal: the icon at (3, 3) from the item's corner on the menu colour.
    EXPECT_EQ(QColor(img.pixel(a.left() + 10, a.top() + 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(a.right() - 2, a.top() + 1)), sys(4));
    // Selected, style 1: the whole item in the highlight colour.
    EXPECT_EQ(QColor(img.pixel(d.right() - 2, d.top() + 1)), sys(13));
    EXPECT_EQ(QColor(img.pixel(d.left() + 10, d.top() + 10)), QColor(Qt::red));

    // Style 5: a framed box over the whole item.
    s.draw_style = 5;
    img = shown(del);
    EXPECT_EQ(QColor(img.pixel(d.left(), d.top())), QColor(80, 80, 165));
    EXPECT_EQ(QColor(img.pixel(d.right() - 3, d.top() + 2)), QColor(195, 200, 225));

    // Disabled: the icon greyed, no highlight even when chosen.
    del->setEnabled(false);
    img = shown(del);
    const QColor g = img.pixel(d.left() + 10, d.top() + 10);
    EXPECT_NE(g, QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(d.right() - 3, d.top() + 2)), QColor(195, 200, 225));
}

TEST_F(MenuService, GradientRunsOverTheAbsoluteColumn)
{
    QImage img(220, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // (23, 1, 200, 22) as Windows gives it: right and bottom exclusive.
    ui::nvo_supermenu_class::of_draw_gradient(p, QRect(QPoint(23, 1), QPoint(199, 21)), 0xFF9933, 0xF0F0F0);
    p.end();
    // The blend is counted from column 0, not from the rectangle's left edge: at column 23 it has
    // gone 23/200 of the way, and red is 51 + 189 * 23 / 200 = 72.
    EXPECT_EQ(QColor(img.pixel(23, 5)), QColor(72, 163, 253));
    // Column 200 has the full end colour although the rectangle stops at 199, while row 22, just
    // below the rectangle, stays white.
    EXPECT_EQ(QColor(img.pixel(200, 5)), QColor(240, 240, 240));
    EXPECT_EQ(QColor(img.pixel(100, 22)), QColor(Qt::white));
}
