#include "ui/nvo_tooltips.h"
#include "ui/toolbar.h"
#include "ui/tooltip_service.h"

#include "support/testenv.h"

#include "runtime/units.h"

#include <QDir>
#include <QImage>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using ui::ToolbarMenuItem;
using ui::uo_toolbar;
using ui::uo_toolbar_button;

namespace {

class Toolbar : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QDir().mkpath(QStringLiteral("pics"));
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QStringLiteral("pics/red.ico"), "ICO"));
        window.resize(900, 300);
        bar = new uo_toolbar(&window);
    }

    // A mouse event as the window system sends it to the widget under the mouse.
    static void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    ToolbarMenuItem* item(QObject* parent, const QString& text, const QString& tag = {})
    {
        auto* m = new ToolbarMenuItem(text, text, parent);
        m->tag = tag;
        m->toolbarItemText = text;
        m->microHelp = QStringLiteral("  ") + text + QStringLiteral(" ");
        m->onClicked = [this, text] { clicks << text; };
        return m;
    }

    QWidget window;
    uo_toolbar* bar = nullptr;
    QObject menu;
    QStringList clicks;
};

QStringList texts(const uo_toolbar* bar)
{
    QStringList out;
    for (uo_toolbar_button* b : bar->buttons())
        out << b->text() + (b->isEnabled() ? "" : "-") + (b->isDropdown() ? "v" : "") + " " + b->is_style
                + QString::number(b->group()) + (b->isChecked() ? "*" : "");
    return out;
}

} // namespace

TEST_F(Toolbar, BuildsButtonsSeparatorsAndStylesFromTheMenu)
{
    // A group without a toolbar picture: its tagged items become buttons.
    ToolbarMenuItem* a = item(&menu, "A");
    a->toolbarItemName = QStringLiteral("Save!");
    a->toolbarItemVisible = false;
    item(a, "a1", QStringLiteral("pics\\red.ico"));
    ToolbarMenuItem* a2 = item(a, "a2"); // a picture name but no tag
    a2->toolbarItemName = QStringLiteral("Save!");
    a2->toolbarItemSpace = 1;
    item(a, "a3", QStringLiteral("CHECKED"))->checked = true;
    // A group with a picture and sub-items: a drop-down, then its tagged items.
    ToolbarMenuItem* b = item(&menu, "B");
    b->toolbarItemName = QStringLiteral("Save!");
    item(b, "b1", QStringLiteral("RadioGroup2"))->checked = true;
    item(b, "b2", QStringLiteral("radiogroupx"));
    ToolbarMenuItem* b3 = item(b, "b3", QStringLiteral("pics\\red.ico"));
    b3->enabled = false;
    item(b3, "b3x", QStringLiteral("pics\\red.ico")); // third level: no button

    bar->of_set_caption_position(QStringLiteral("Button"));
    bar->of_set_icon_size(16);
    bar->of_set_menu(&menu);
    EXPECT_EQ(
        texts(bar),
        (QStringList{"a1 Normal0", "a3 Checked0*", "Bv Normal0", "b1 RadioButton2*", "b2 RadioButton0", "b3-v Normal0"}));
    EXPECT_EQ(bar->separators().size(), 1);
    EXPECT_EQ(bar->buttons()[0]->is_tip, "a1");
    // One shared tip window, one tool per button although the configuration
    // ran twice; the tip is the trimmed micro-help.
    ui::nvo_tooltips* tips = bar->buttons()[0]->tips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->service().toolCount(), bar->buttons().size());
    for (uo_toolbar_button* btn : bar->buttons()) {
        EXPECT_EQ(btn->tips(), tips);
        EXPECT_EQ(tips->service().toolText(btn, btn->tipId()), btn->text());
    }
    // Tips longer than 80 bytes are cut between whole characters.
    uo_toolbar_button* first = bar->buttons()[0];
    first->of_set_tip(QString(50, QChar(0x4E2D)));
    EXPECT_EQ(tips->service().toolCount(), bar->buttons().size());
    EXPECT_EQ(tips->service().toolText(first, first->tipId()), QString(50, QChar(0x4E2D)));
    EXPECT_EQ(tips->of_add_tool(first, QString(50, QChar(0x4E2D))), first->tipId() + int(bar->buttons().size()));
    EXPECT_EQ(tips->service().toolText(first, first->tipId() + int(bar->buttons().size())), QString(40, QChar(0x4E2D)));
    EXPECT_EQ(bar->buttons()[1]->look(), "Down");
    EXPECT_TRUE(bar->buttons()[0]->icon().hasIcon());
    EXPECT_TRUE(bar->buttons()[2]->icon().hasIcon()); // a stock picture

    // The row: buttons and separator left to right with the gap after each.
    int x = 30;
    for (int i = 0; i < bar->buttons().size(); ++i) {
        if (i == 1) {
            EXPECT_EQ(bar->separators()[0]->unitX, x);
            x += ui::uo_toolbar_menuseperator::kWidth + uo_toolbar::il_gap;
        }
        EXPECT_EQ(bar->buttons()[i]->unitX, x) << i;
        x += bar->buttons()[i]->unitWidth + uo_toolbar::il_gap;
    }
    EXPECT_EQ(bar->contentWidth(), x);
    int tallest = 0;
    for (uo_toolbar_button* btn : bar->buttons()) tallest = qMax(tallest, btn->unitHeight);
    EXPECT_EQ(bar->unitHeight(), tallest + 20);
    EXPECT_EQ(bar->separators()[0]->unitHeight, bar->unitHeight() - 40);

    // A caption change lays the row out again from 40. The separator of an
    // item without a button pairs with no button and keeps its place.
    const int sepX = bar->separators()[0]->unitX;
    bar->of_set_caption_position(QStringLiteral("Right"));
    EXPECT_EQ(bar->buttons()[0]->unitX, 40);
    EXPECT_EQ(bar->buttons()[0]->unitY, 10);
    EXPECT_EQ(bar->separators()[0]->unitX, sepX);
    EXPECT_EQ(bar->separators()[0]->unitHeight, bar->unitHeight() - 40);

    // A separator before a button moves with the row, 35 shorter than the bar.
    QObject other;
    item(&other, "G");
    item(other.children()[0], "s", QStringLiteral("pics\\red.ico"))->toolbarItemSpace = 1;
    uo_toolbar spaced(&window);
    spaced.of_set_menu(&other);
    spaced.of_set_caption_position(QStringLiteral("None"));
    EXPECT_EQ(spaced.separators()[0]->unitX, 40);
    EXPECT_EQ(spaced.buttons()[0]->unitX, 40 + ui::uo_toolbar_menuseperator::kWidth + uo_toolbar::il_gap);
    EXPECT_EQ(spaced.separators()[0]->unitHeight, spaced.unitHeight() - 35);
}

TEST_F(Toolbar, ClicksRunTheCommandAndFollowTheMouse)
{
    item(&menu, "G");
    ToolbarMenuItem* run = item(menu.children()[0], "run", QStringLiteral("pics\\red.ico"));
    ToolbarMenuItem* check = item(menu.children()[0], "check", QStringLiteral("checked"));
    item(menu.children()[0], "r1", QStringLiteral("radiogroup1"));
    item(menu.children()[0], "r2", QStringLiteral("radiogroup1"));
    bar->of_set_menu(&menu);
    uo_toolbar_button* b = bar->buttons()[0];
    const int W = b->unitWidth, H = b->unitHeight;

    // Press, drag off, release outside, as the window system delivers it
    // (the leave comes after the release): no click, flat again.
    window.show();
    const QPoint in(4, 4), off(b->width() + 6, 4);
    send(b, QEvent::MouseMove, in, Qt::NoButton);
    EXPECT_EQ(b->look(), "Up");
    send(b, QEvent::MouseButtonPress, in, Qt::LeftButton);
    EXPECT_EQ(b->look(), "Down");
    send(b, QEvent::MouseMove, off, Qt::LeftButton); // one quick move is enough
    EXPECT_EQ(b->look(), "Flat");
    send(b, QEvent::MouseButtonRelease, off, Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->look(), "Flat");
    EXPECT_TRUE(clicks.isEmpty());
    // Hovered, then left without a press: flat.
    send(b, QEvent::MouseMove, in, Qt::NoButton);
    EXPECT_EQ(b->look(), "Up");
    QCoreApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->look(), "Flat");
    // Pressed and released over it: one click.
    send(b, QEvent::MouseMove, in, Qt::NoButton);
    send(b, QEvent::MouseButtonPress, in, Qt::LeftButton);
    send(b, QEvent::MouseButtonRelease, in, Qt::LeftButton);
    EXPECT_EQ(clicks, QStringList{"run"});
    clicks.clear();
    // Out and back in before the release clicks; the row y = Height is inside.
    b->ue_lbuttondown(5, 5);
    b->ue_mousemove(5, 5);
    b->ue_mousemove(-1, 5);
    b->ue_mousemove(5, 5);
    EXPECT_EQ(b->look(), "Down");
    b->ue_lbuttonup(5, H);
    EXPECT_EQ(clicks, QStringList{"run"});
    // The column x = Width is outside.
    b->ue_lbuttondown(5, 5);
    b->ue_lbuttonup(W, 5);
    EXPECT_EQ(clicks.size(), 1);
    // A release without a press does nothing.
    b->ue_lbuttonup(5, 5);
    EXPECT_EQ(clicks.size(), 1);

    // A checked button holds down through leaving and writes the item.
    uo_toolbar_button* c = bar->buttons()[1];
    c->click();
    EXPECT_TRUE(c->isChecked());
    EXPECT_TRUE(check->checked);
    c->ue_mousemove(-5, -5);
    EXPECT_EQ(c->look(), "Down");
    c->click();
    EXPECT_FALSE(check->checked);
    EXPECT_EQ(c->look(), "Flat");

    // Radio buttons: checking one releases the other; a second click keeps it.
    uo_toolbar_button *r1 = bar->buttons()[2], *r2 = bar->buttons()[3];
    r1->click();
    r2->click();
    EXPECT_FALSE(r1->isChecked());
    EXPECT_EQ(r1->look(), "Flat");
    r2->click();
    EXPECT_TRUE(r2->isChecked());
    EXPECT_EQ(clicks, (QStringList{"run", "check", "check", "r1", "r2", "r2"}));

    // A disabled button takes no click; its menu item is disabled with it.
    bar->of_set_button_enabled(0, false);
    EXPECT_TRUE(b->isEnabled());
    bar->of_set_button_enabled(1, false);
    EXPECT_FALSE(run->enabled);
    b->click();
    EXPECT_EQ(clicks.size(), 6);
    // Setting an item to the value it has changes no button.
    b->of_set_enabled(true);
    bar->of_set_item_enabled(run, false);
    EXPECT_TRUE(b->isEnabled());
    bar->of_set_item_enabled(run, true);
    EXPECT_TRUE(b->isEnabled());
    bar->of_set_item_enabled(check, false);
    EXPECT_FALSE(c->isEnabled());
    // The resync pass: every button takes its item's state now.
    run->enabled = false;
    check->enabled = true;
    bar->of_sync_enabled();
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(c->isEnabled());
}

TEST_F(Toolbar, ButtonSizesAndPlacesItsPartsByCaptionPosition)
{
    // Three Chinese characters are six bytes; a 16-pixel icon is 73 × 64.
    uo_toolbar_button b;
    b.is_text = QStringLiteral("发新卡");
    b.is_picture = QStringLiteral("pics\\red.ico");
    b.of_set_caption_position(QStringLiteral("Bottom"));
    ASSERT_EQ(b.iconSize(), QSize(73, 64));
    const int cW = 6 * uo_toolbar_button::ii_char_width;
    EXPECT_EQ(b.captionWidth(), cW);
    EXPECT_EQ(b.unitHeight, 48 + 64 + 35);
    EXPECT_EQ(b.unitWidth, cW + 34);
    EXPECT_EQ(b.iconPos(), QPoint(int((cW + 34 - 73) / 2.0), 13)); // T(13.5)
    EXPECT_EQ(b.textPos().y(), 13 + 64 + 6);

    b.of_set_caption_position(QStringLiteral("Right"));
    EXPECT_EQ(b.unitWidth, cW + 73 + 55);
    EXPECT_EQ(b.unitHeight, uo_toolbar_button::ii_min_height); // 84 is below the minimum
    EXPECT_EQ(b.textPos().x(), b.iconPos().x() + 73 + 8);

    // "None" is below the minimums and hides the caption.
    b.of_set_caption_position(QStringLiteral("None"));
    EXPECT_EQ(b.unitWidth, 73 + 30);
    EXPECT_EQ(b.unitHeight, 64 + 30);
    EXPECT_FALSE(b.captionVisible());

    // Anything else is "Bottom"; "Left" style words are "Normal".
    b.of_set_caption_position(QStringLiteral("Left"));
    EXPECT_EQ(b.is_caption_position, "Bottom");
    for (auto [given, stored] : {std::pair{"RadioButton", "RadioButton"}, {"Radio", "Radio"}, {"Left", "Normal"}}) {
        b.of_set_style(QString::fromUtf8(given));
        EXPECT_EQ(b.is_style, stored);
    }
    b.of_set_icon_size(32);
    EXPECT_EQ(b.ii_icon_size, 16);
    b.of_set_picture(QString());
    EXPECT_EQ(b.is_picture, "pics\\red.ico");
    b.of_draw_state(QStringLiteral("down"));
    EXPECT_EQ(b.look(), "Flat");
}

TEST_F(Toolbar, CaptionPositionsHeightAndBottomLine)
{
    for (const char* given : {"Button", "botton", "bottom", "right"}) {
        uo_toolbar t;
        t.of_set_caption_position(QStringLiteral("Right"));
        t.of_set_caption_position(QString::fromUtf8(given));
        EXPECT_EQ(t.captionPosition(), "Bottom") << given;
    }
    item(&menu, "G");
    item(menu.children()[0], "x", QStringLiteral("pics\\red.ico"));
    bar->of_set_menu(&menu);
    const int height = bar->unitHeight();
    bar->of_set_caption_position(QStringLiteral("None"));
    EXPECT_FALSE(bar->bottomLineVisible());
    bar->of_arrange();
    EXPECT_FALSE(bar->bottomLineVisible());
    bar->of_set_caption_position(QStringLiteral("Right"));
    EXPECT_TRUE(bar->bottomLineVisible());
    EXPECT_EQ(bar->bottomLineY(), bar->unitHeight() - 10);
    // A piece of the list is stored as given and leaves the height alone.
    bar->of_set_caption_position(QStringLiteral("Bottom"));
    EXPECT_EQ(bar->unitHeight(), height);
    bar->of_set_caption_position(QStringLiteral("Right;"));
    EXPECT_EQ(bar->captionPosition(), "Right;");
    EXPECT_EQ(bar->unitHeight(), height);
    // The hosts hide the line, then refresh: with "Bottom" it shows again.
    bar->of_set_caption_position(QStringLiteral("Bottom"));
    bar->of_hide_bottom_line();
    bar->of_refresh();
    EXPECT_TRUE(bar->bottomLineVisible());

    // No menu: hidden, and an empty bar is 20 high.
    uo_toolbar empty(&window);
    empty.of_set_menu(nullptr);
    EXPECT_TRUE(empty.isHidden());
    EXPECT_EQ(empty.unitHeight(), 20);
    EXPECT_TRUE(empty.buttons().isEmpty());
}

TEST_F(Toolbar, ButtonPaintsItsIconNormalOrGreyed)
{
    item(&menu, "G");
    ToolbarMenuItem* x = item(menu.children()[0], "发新卡", QStringLiteral("pics\\red.ico"));
    item(x, "sub");
    bar->of_set_menu(&menu);
    uo_toolbar_button* b = bar->buttons()[0];
    const QPoint icon(rt::unitsToPixelsX(b->iconPos().x()) + 8, rt::unitsToPixelsY(b->iconPos().y()) + 8);
    QImage img = b->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(icon)), QColor(Qt::red));
    // The drop-down arrow's top line is black.
    const QPoint arrow(rt::unitsToPixelsX(b->arrowPos().x()) + 3, rt::unitsToPixelsY(b->arrowPos().y()));
    EXPECT_EQ(QColor(img.pixel(arrow)), QColor(Qt::black));

    b->of_set_enabled(false);
    img = b->grab().toImage();
    const QColor grey = img.pixel(icon);
    EXPECT_NE(grey, QColor(Qt::red));
    EXPECT_LT(qAbs(grey.red() - grey.green()), 40); // no longer red
    EXPECT_EQ(b->arrow().lineColor(1), 0xFFFFFFu);
    EXPECT_EQ(b->arrow().lineColor(2), 0u);
    EXPECT_EQ(b->arrow().lineColor(3), 0xA4A0A0u);

    b->of_set_enabled(true);
    EXPECT_EQ(QColor(b->grab().toImage().pixel(icon)), QColor(Qt::red));
}
