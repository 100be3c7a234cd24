/*
 * Builds a row of buttons from a tree of menu objects and passes clicks back to them. The bar
 * reads each item's dynamic properties, creates buttons and separators from left to right, and
 * then derives its own height, grip and bottom line from the tallest button. A button works out
 * its size, then the places of its parts, then its look, and that order matters because each step
 * reads the results of the one before. Mouse events drive a small state machine that ends by
 * calling the item's clicked() method or opening its submenu. Sizes are held in layout units, with
 * pixels used for drawing and for Qt geometry.
 */
#include "ui/toolbar.h"

#include "ui/colors.h"
#include "ui/nvo_tooltips.h"

#include "runtime/units.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

namespace ui {

namespace {

constexpr quint32 kGrey = 0x808080;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kArrowGrey = 0xA4A0A0; // RGB(160,160,164)

int px(int units) { return rt::unitsToPixelsX(units); }
int py(int units) { return rt::unitsToPixelsY(units); }
QPoint pxy(QPoint units) { return {px(units.x()), py(units.y())}; }

// Half-exact formulas truncated toward zero.
int T(double v) { return int(v); }

// Length of a text in the multi-byte code page: a character outside ASCII
// takes two bytes.
int byteLength(const QString& s)
{
    int n = 0;
    // A QChar is one UTF-16 unit, so "ab文" counts 1 + 1 + 2 = 4, and a character stored as a
    // surrogate pair counts 4 by itself.
    for (QChar c : s) n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

QString str(const QObject* o, const char* name)
{
    const QVariant v = o->property(name);
    return v.isValid() ? v.toString() : QString();
}

// The fallback applies only when the property was never set; callers pass true for "enabled", so a
// plain item counts as usable.
bool flag(const QObject* o, const char* name, bool otherwise)
{
    const QVariant v = o->property(name);
    return v.isValid() ? v.toBool() : otherwise;
}

int number(const QObject* o, const char* name)
{
    const QVariant v = o->property(name);
    return v.isValid() ? v.toInt() : 0;
}

void line(QPainter& p, const QColor& c, int x1, int y1, int x2, int y2)
{
    p.setPen(c);
    p.drawLine(px(x1), py(y1), px(x2), py(y2));
}

} // namespace

// A child counts as a menu item when it has a "text" property, even an empty one. Other children
// are passed over, and a null item gives an empty list.
QList<QObject*> menuItems(const QObject* item)
{
    QList<QObject*> out;
    if (!item) return out;
    for (QObject* c : item->children())
        if (c->property("text").isValid()) out << c;
    return out;
}

ToolbarMenuItem::ToolbarMenuItem(const QString& name, const QString& text, QObject* parent) : QObject(parent), text(text)
{
    setObjectName(name);
}

void ToolbarMenuItem::clicked()
{
    if (onClicked) onClicked();
}

// ---- uo_angle -------------------------------------------------------------

void uo_angle::of_set_enabled(bool enabled)
{
    if (enabled) {
        colors_[0] = colors_[1] = colors_[2] = colors_[3] = 0;
    } else {
        colors_[0] = kWhite;
        colors_[1] = 0;
        colors_[2] = kArrowGrey;
        colors_[3] = kArrowGrey;
    }
}

void uo_angle::paint(QPainter& p, QPoint at) const
{
    // ln_1 … ln_4 from the top: a downward triangle 7, 5, 3 and 1 pixels wide.
    for (int i = 0; i < 4; ++i) {
        // Both ends of a line are drawn: row 0 covers x to x + 6, seven pixels, and row 3 just x +
        // 3.
        p.setPen(toQColor(colors_[i]));
        p.drawLine(at.x() + i, at.y() + i, at.x() + 6 - i, at.y() + i);
    }
}

// ---- separator ------------------------------------------------------------

uo_toolbar_menuseperator::uo_toolbar_menuseperator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uo_toolbar_menuseperator"));
}

void uo_toolbar_menuseperator::place() { setGeometry(px(unitX), py(unitY), px(kWidth), py(unitHeight)); }

void uo_toolbar_menuseperator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(toQColor(kGrey));
    // A grey column with a white one to its right reads as a groove.
    p.drawLine(1, 0, 1, height() - 1);
    p.setPen(toQColor(kWhite));
    p.drawLine(2, 0, 2, height() - 1);
}

// ---- uo_toolbar_button ----------------------------------------------------

uo_toolbar_button::uo_toolbar_button(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uo_toolbar_button"));
    setMouseTracking(true);
    // The caption's design font: 9 points, so a line fits its 48-unit box.
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    back_ = palette().color(QPalette::Window);
    topLeft_ = bottomRight_ = back_;
    // This first run works on the default fields; the bar fills in the fields afterwards and runs
    // it again, so every step in it must bear repeating.
    constructor();
}

uo_toolbar_button::~uo_toolbar_button() { delete popup_; }

// Brings everything derived from the button's fields up to date. The arrow is settled first
// because it adds width, the layout centres its parts in the size just calculated, and the tip's
// rectangle needs that size too.
void uo_toolbar_button::constructor()
{
    of_set_text(is_text);
    if (!ib_dropdown) arrowVisible_ = false;
    of_calc_size();
    of_layout();
    of_set_tip(is_tip);
    of_set_picture(is_picture);
    of_draw_state(QStringLiteral("Flat"));
    of_set_enabled(isEnabled());
    place();
}

void uo_toolbar_button::place() { setGeometry(px(unitX), py(unitY), px(unitWidth), py(unitHeight)); }

// Stores and repaints only. A longer text gets its room at the next of_calc_size.
void uo_toolbar_button::of_set_text(const QString& text)
{
    is_text = text;
    update();
}

void uo_toolbar_button::of_set_style(const QString& style)
{
    // An empty string is found in any text, so it is ruled out first and becomes "Normal".
    is_style = !style.isEmpty() && QStringLiteral("Checked;RadioButton;").contains(style) ? style : QStringLiteral("Normal");
}

void uo_toolbar_button::of_set_tip(const QString& tip)
{
    is_tip = tip;
    // One tool per button: the configuration pass runs more than once, and
    // later runs bring the text and the button's size up to date.
    if (!tips_) tips_ = nvo_tooltips::shared();
    if (tipId_ < 0) {
        tipId_ = tips_->of_add_tool(this, tip, 0);
    } else {
        tips_->of_set_tip_text(this, tipId_, tip);
    }
    // Set again on every run, because the button may have changed size since the tool was added.
    // The tooltip takes pixels.
    if (tipId_ >= 0) tips_->of_set_tool_rect(this, tipId_, 0, 0, px(unitWidth), py(unitHeight));
}

void uo_toolbar_button::of_set_picture(const QString& picture)
{
    // An empty name keeps the picture already shown.
    if (picture.isEmpty()) return;
    is_picture = picture;
    ico_.of_set_picture(picture);
    update();
}

void uo_toolbar_button::of_set_icon_size(int size) { ii_icon_size = size == 24 ? 24 : 16; }

QSize uo_toolbar_button::iconSize() const
{
    return {rt::pixelsToUnitsX(ico_.icon_size), rt::pixelsToUnitsY(ico_.icon_size)};
}

void uo_toolbar_button::of_set_caption_position(const QString& position)
{
    // A null string compares equal to an empty one, so null is let through on purpose and ends up
    // as "Bottom".
    if (position == is_caption_position && !position.isNull()) return;
    is_caption_position =
        !position.isEmpty() && QStringLiteral("None;Right;").contains(position) ? position : QStringLiteral("Bottom");
    of_calc_size();
    of_layout();
    // of_layout has just put the parts back at their raised places, so a checked button has to be
    // pressed in again.
    if (ib_checked) of_draw_state(QStringLiteral("Down"));
    place();
}

// Derives the outer size from the caption, icon and arrow. The caption's width is an estimate,
// bytes times ii_char_width, not a font measurement. With captions below, a caption of 120 units
// over a 70-unit icon gives 120 + 34 = 154, or 164 with an arrow; if the icon is the wider part,
// the arrow adds nothing.
void uo_toolbar_button::of_calc_size()
{
    const int cH = kCaptionHeight;
    const int cW = captionWidth_ = byteLength(is_text) * ii_char_width;
    const QSize i = iconSize();
    const int iW = i.width(), iH = i.height(), aW = uo_angle::kWidth;
    int W = unitWidth, H = unitHeight;
    if (is_caption_position == QLatin1String("Bottom")) {
        H = cH + iH + 35;
        W = cW >= iW ? cW + 34 : iW + 34;
        if (arrowVisible_ && cW >= iW) W += 10;
    } else if (is_caption_position == QLatin1String("Right")) {
        W = arrowVisible_ ? cW + iW + aW + 55 : cW + iW + 55;
        H = cH >= iH ? cH + 20 : iH + 20;
    } else if (is_caption_position == QLatin1String("None")) {
        // Without a caption the size is set directly and the minimum width and height do not
        // apply.
        unitWidth = arrowVisible_ ? iW + aW + 60 : iW + 30;
        unitHeight = iH + 30;
        return;
    }
    unitWidth = qMax(W, int(ii_min_width));
    unitHeight = qMax(H, int(ii_min_height));
}

void uo_toolbar_button::of_layout()
{
    // Kept as doubles so that a half survives until T drops it: a width of 155 with an icon of 72
    // gives 41.5, and so 41.
    const double W = unitWidth, H = unitHeight;
    const QSize i = iconSize();
    const double iW = i.width(), iH = i.height(), cW = captionWidth_, cH = kCaptionHeight, aW = uo_angle::kWidth;
    QPoint icon(ii_icon_x, ii_icon_y), text(ii_text_x, ii_text_y), arrow(ii_arrow_x, ii_arrow_y);
    if (is_caption_position == QLatin1String("None")) {
        captionVisible_ = false;
        icon.ry() = T((H - iH) / 2 + 5);
        icon.rx() = arrowVisible_ ? T((W - iW - aW) / 2) : T((W - iW) / 2 + 4);
        if (arrowVisible_) {
            arrow.rx() = icon.x() + int(iW) + 15;
            arrow.ry() = T(icon.y() + iH / 2 - 10);
        }
    } else if (is_caption_position == QLatin1String("Bottom")) {
        captionVisible_ = true;
        icon.rx() = T((W - iW) / 2);
        icon.ry() = T((H - iH - cH - 8) / 2);
        if (arrowVisible_) {
            arrow.rx() = icon.x() + int(iW) + 8;
            arrow.ry() = icon.y() + int(iH) - 25;
        }
        text.rx() = T((W - cW) / 2 + 5);
        text.ry() = icon.y() + int(iH) + 6;
    } else if (is_caption_position == QLatin1String("Right")) {
        captionVisible_ = true;
        icon.rx() = arrowVisible_ ? T((W - iW - cW - aW) / 2 - 2) : T((W - iW - cW) / 2 - 5);
        icon.ry() = T((H - iH) / 2 + 3);
        text.rx() = icon.x() + int(iW) + 8;
        text.ry() = T((H - cH) / 2);
        if (arrowVisible_) {
            arrow.rx() = text.x() + int(cW) + 5;
            arrow.ry() = text.y();
        }
    }
    ii_icon_x = icon.x(), ii_icon_y = icon.y();
    ii_text_x = text.x(), ii_text_y = text.y();
    ii_arrow_x = arrow.x(), ii_arrow_y = arrow.y();
    // The pressed look is the same arrangement moved 5 units right and down, so these must follow
    // every change of the raised positions.
    ii_icon_down_x = ii_icon_x + 5, ii_icon_down_y = ii_icon_y + 5;
    ii_text_down_x = ii_text_x + 5, ii_text_down_y = ii_text_y + 5;
    ii_arrow_down_x = ii_arrow_x + 5, ii_arrow_down_y = ii_arrow_y + 5;
    iconAt_ = icon, textAt_ = text, arrowAt_ = arrow;
    update();
}

void uo_toolbar_button::of_draw_state(const QString& state)
{
    // A checked button without a submenu stays pressed in: "Up" and "Flat" are ignored for it.
    // Callers that release a button must therefore clear ib_checked before asking for "Flat".
    const bool held = ib_checked && !ib_dropdown;
    if (state == QLatin1String("Down")) {
        topLeft_ = toQColor(kGrey), bottomRight_ = toQColor(kWhite);
        iconAt_ = {ii_icon_down_x, ii_icon_down_y};
        textAt_ = {ii_text_down_x, ii_text_down_y};
        arrowAt_ = {ii_arrow_down_x, ii_arrow_down_y};
    } else if ((state == QLatin1String("Up") || state == QLatin1String("Flat")) && !held) {
        if (state == QLatin1String("Up"))
            topLeft_ = toQColor(kWhite), bottomRight_ = toQColor(kGrey);
        else
            topLeft_ = bottomRight_ = back_;
        iconAt_ = {ii_icon_x, ii_icon_y};
        textAt_ = {ii_text_x, ii_text_y};
        arrowAt_ = {ii_arrow_x, ii_arrow_y};
    } else {
        // Ignored requests and unknown names leave look_ and the picture as they were.
        return;
    }
    look_ = state;
    update();
}

void uo_toolbar_button::of_toggle_check()
{
    if (is_style == QLatin1String("Checked")) {
        ib_checked = !ib_checked;
        of_draw_state(ib_checked ? QStringLiteral("Down") : QStringLiteral("Flat"));
    } else if (is_style == QLatin1String("RadioButton")) {
        // Toggling a checked radio button switches it off and returns before the group is visited.
        // That is what ends the recursion when the loop below toggles the group's former choice.
        if (ib_checked) {
            ib_checked = false;
            of_draw_state(QStringLiteral("Flat"));
            return;
        }
        ib_checked = true;
        of_draw_state(QStringLiteral("Down"));
        if (!iuo_toolbar) return;
        for (uo_toolbar_button* other : iuo_toolbar->buttons())
            if (other != this && other->ii_group == ii_group && other->ib_checked) other->of_toggle_check();
    }
}

void uo_toolbar_button::of_set_enabled(bool enabled)
{
    // Qt's own flag stops mouse input; text, triangle and icon keep separate states for drawing
    // and must change with it. The menu item is not told here.
    setEnabled(enabled);
    textColor_ = enabled ? QColor(Qt::black) : toQColor(kGrey);
    triangle_.of_set_enabled(enabled);
    ico_.icon_enabled = enabled;
    update();
}

void uo_toolbar_button::of_set_dropdown(bool dropdown)
{
    ib_dropdown = dropdown;
    // Switching off leaves the arrow to constructor(), which hides it before measuring. Neither
    // direction resizes the button here.
    if (dropdown) arrowVisible_ = true;
}

void uo_toolbar_button::of_set_menuitem_enabled(bool enabled)
{
    if (im_menuitem) im_menuitem->setProperty("enabled", enabled);
}

void uo_toolbar_button::of_set_backcolor(const QColor& color)
{
    // Must be compared before back_ changes: flat edges are invisible only because they share the
    // background colour, so they have to move to the new one with it.
    const bool flat = topLeft_ == back_;
    back_ = color;
    if (flat) topLeft_ = bottomRight_ = color;
    update();
}

// The right limit is exclusive and the bottom one inclusive: x equal to unitWidth is outside, y
// equal to unitHeight still inside.
bool uo_toolbar_button::outside(int x, int y) const { return x < 0 || y < 0 || x >= unitWidth || y > unitHeight; }

void uo_toolbar_button::ue_lbuttondown(int, int)
{
    if (ib_pressed) return;
    ib_pressed = true;
    // Cleared so that the next move inside counts as a first one again, which draws nothing while
    // the button is pressed.
    ib_captured = false;
    of_draw_state(QStringLiteral("Down"));
}

// Tracks entering and leaving. ib_captured says the first move inside has been handled, ib_over
// that the pointer is inside. Take a press, a move inside, a drag out and back, and a release: the
// look goes Down, stays Down, turns Flat, returns to Down, and the release then counts as a click.
void uo_toolbar_button::ue_mousemove(int x, int y)
{
    // Outside first: a drag may leave the button with its very first move.
    if (outside(x, y)) {
        // Without a press, the next entry must draw the raised look again; during a press the flag
        // is kept so that coming back leads to "Down" below.
        if (!ib_pressed) ib_captured = false;
        if (ib_over) {
            of_draw_state(QStringLiteral("Flat"));
            ib_over = false;
        }
        return;
    }
    if (!ib_captured) {
        ib_captured = true;
        ib_over = true;
        if (!ib_pressed) of_draw_state(QStringLiteral("Up"));
        return;
    }
    if (!ib_over) {
        ib_over = true;
        of_draw_state(ib_pressed ? QStringLiteral("Down") : QStringLiteral("Flat"));
    }
}

void uo_toolbar_button::ue_lbuttonup(int x, int y)
{
    // A release that did not start on this button is ignored.
    if (!ib_pressed) return;
    ib_pressed = false;
    ib_captured = false;
    // Letting go outside cancels the click: nothing is toggled and the item is not called.
    if (outside(x, y)) {
        ib_over = false;
        of_draw_state(QStringLiteral("Flat"));
        return;
    }
    if (is_style == QLatin1String("Checked")) of_toggle_check();
    // A radio button that is already on is not toggled, since that would switch it off and leave
    // its group without a choice.
    if (is_style == QLatin1String("RadioButton") && !ib_checked) of_toggle_check();
    // A dropdown button stays pressed while its menu is open and is drawn flat when the menu
    // hides. For a checked button this call has no effect.
    if (!ib_dropdown) of_draw_state(QStringLiteral("Flat"));
    clicked();
}

void uo_toolbar_button::clicked()
{
    QPointer<QObject> item = im_menuitem;
    if (!item) return;
    // Written before the item is called, so that its handler reads the new state.
    if (is_style == QLatin1String("Checked")) item->setProperty("checked", ib_checked);
    if (ib_dropdown) {
        popupSubmenu();
        return;
    }
    // Items need not have this method; asking first avoids a failed call.
    if (item->metaObject()->indexOfMethod("clicked()") >= 0) QMetaObject::invokeMethod(item, "clicked");
}

void uo_toolbar_button::popupSubmenu()
{
    // The menu is built anew on each opening, so texts and enabled states are the items' current
    // ones. It has to outlive this function, because popup() returns while the menu is still open.
    delete popup_;
    popup_ = new QMenu(this);
    for (QObject* sub : menuItems(im_menuitem)) {
        const QString text = str(sub, "text");
        if (text == QLatin1String("-")) {
            popup_->addSeparator();
            continue;
        }
        QAction* a = popup_->addAction(text);
        a->setEnabled(flag(sub, "enabled", true));
        // The item may be destroyed while the menu exists; the guarded pointer then turns null and
        // the choice does nothing.
        QPointer<QObject> target = sub;
        connect(a, &QAction::triggered, this, [target] {
            if (target && target->metaObject()->indexOfMethod("clicked()") >= 0)
                QMetaObject::invokeMethod(target, "clicked");
        });
    }
    connect(popup_, &QMenu::aboutToHide, this, [this] { of_draw_state(QStringLiteral("Flat")); });
    // Under the button, as the window places it.
    popup_->popup(mapToGlobal(QPoint(px(25), py(unitHeight + 90))));
}

// Plays a whole mouse click at the button's centre, so toggling, drawing and the call to the item
// take the same path as real input.
void uo_toolbar_button::click()
{
    if (!isEnabled()) return;
    const int x = unitWidth / 2, y = unitHeight / 2;
    ue_mousemove(x, y);
    ue_lbuttondown(x, y);
    ue_mousemove(x, y);
    ue_lbuttonup(x, y);
}

void uo_toolbar_button::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    ue_lbuttondown(rt::pixelsToUnitsX(int(e->position().x())), rt::pixelsToUnitsY(int(e->position().y())));
}

void uo_toolbar_button::mouseMoveEvent(QMouseEvent* e)
{
    // Qt keeps sending moves to the widget where the press began, so these can be negative or
    // beyond the size; outside() relies on that.
    ue_mousemove(rt::pixelsToUnitsX(int(e->position().x())), rt::pixelsToUnitsY(int(e->position().y())));
}

void uo_toolbar_button::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    ue_lbuttonup(rt::pixelsToUnitsX(int(e->position().x())), rt::pixelsToUnitsY(int(e->position().y())));
}

// A leave event is passed on as a point that is always outside.
void uo_toolbar_button::leaveEvent(QEvent*) { ue_mousemove(-1, -1); }

void uo_toolbar_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = unitWidth, H = unitHeight;
    p.fillRect(rect(), back_);
    ico_.of_paint_icon(p, pxy(iconAt_));
    if (captionVisible_ && !is_text.isEmpty()) {
        const QRect r(pxy(textAt_), QSize(px(captionWidth_), py(kCaptionHeight)));
        // The box is only as wide as the byte estimate, so wider glyphs may run past it instead of
        // being cut off.
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip;
        if (isEnabled()) {
            p.setPen(textColor_);
            p.drawText(r, flags, is_text);
        } else {
            // Engraved: a highlight copy one pixel down and right under the
            // shadow-coloured text.
            p.setPen(toQColor(systemColor(20)));
            p.drawText(r.translated(1, 1), flags, is_text);
            p.setPen(toQColor(systemColor(16)));
            p.drawText(r, flags, is_text);
        }
    }
    if (arrowVisible_) triangle_.paint(p, pxy(arrowAt_));
    line(p, topLeft_, 3, 2, W - 3, 2);             // ln_top
    line(p, topLeft_, 3, 2, 3, H - 4);             // ln_left
    line(p, bottomRight_, 3, H - 4, W - 3, H - 4); // ln_bottom
    line(p, bottomRight_, W - 4, 2, W - 4, H);     // ln_right
}

// ---- uo_toolbar -----------------------------------------------------------

uo_toolbar::uo_toolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("uo_toolbar"));
    // The bar takes its window's background.
    setAutoFillBackground(true);
    if (parent) setPalette(parent->window()->palette());
    applySize();
}

// Walks the menu two levels deep. A top item gets a button when it has a toolbarItemName and is
// visible, a sub-item when its tag names a picture. x is the running left edge, and height grows
// to the tallest button.
void uo_toolbar::of_set_menu(QObject* menu)
{
    int x = 0, height = 0;
    if (!menu) {
        hide();
    } else {
        x = 30;
        for (QObject* item : menuItems(menu)) {
            if (number(item, "toolbarItemSpace") > 0) addSeparator(x);
            const QString name = str(item, "toolbarItemName");
            if (!name.isEmpty() && flag(item, "toolbarItemVisible", true)) addButton(item, name, 6, x, height);
            for (QObject* sub : menuItems(item)) {
                if (number(sub, "toolbarItemSpace") > 0) addSeparator(x);
                const QString picture = str(sub, "tag");
                if (picture.isEmpty()) continue;
                addButton(sub, picture, 8, x, height);
            }
        }
    }
    // Both totals have to be stored before arranging, and arranging has to come before the bottom
    // line, which is placed from the new height.
    il_bar_height = height;
    il_content_width = x;
    of_arrange();
    of_place_bottom_line();
}

void uo_toolbar::addSeparator(int& x)
{
    auto* s = new uo_toolbar_menuseperator(this);
    s->unitX = x;
    s->unitY = 20;
    // The height is provisional; of_arrange stretches the separator once the bar's height is
    // known.
    s->place();
    s->show();
    iuo_separators << s;
    x += uo_toolbar_menuseperator::kWidth + il_gap;
}

void uo_toolbar::addButton(QObject* item, const QString& picture, int y, int& x, int& height)
{
    auto* b = new uo_toolbar_button(this);
    iuo_buttons << b;
    b->unitX = x;
    b->unitY = y;
    b->is_text = str(item, "toolbarItemText").trimmed();
    b->is_caption_position = is_caption_position;
    b->is_tip = str(item, "microHelp").trimmed();
    b->setEnabled(flag(item, "enabled", true));
    b->is_picture = picture;
    b->ii_icon_size = ii_icon_size;
    b->raise();
    b->show();
    b->of_set_toolbar(this);
    b->of_set_menuitem(item);
    b->of_set_backcolor(palette().color(QPalette::Window));
    // A submenu must be known before constructor() measures, or the arrow would have no room and
    // the next button would start too far left.
    if (!menuItems(item).isEmpty()) b->of_set_dropdown(true);
    b->constructor();
    x += b->unitWidth + il_gap;
    height = qMax(height, b->unitHeight);
    const QString tag = str(item, "tag");
    const bool checked = flag(item, "checked", false);
    if (tag.toLower() == QLatin1String("checked")) {
        b->is_style = QStringLiteral("Checked");
        // Toggling, unlike setting the flag, also draws the pressed look and, for a radio button,
        // releases the rest of its group.
        if (checked) b->of_toggle_check();
    } else if (tag.left(10).toLower() == QLatin1String("radiogroup")) {
        b->is_style = QStringLiteral("RadioButton");
        // "RadioGroup3" gives group 3, and a tag without a number gives 0. The group is set before
        // toggling, so of several items marked checked in one group the last one added stays on.
        b->of_set_group(tag.mid(10).toInt());
        if (checked) b->of_toggle_check();
    }
    if (number(item, "toolbarItemSpace") > 0 && !iuo_separators.isEmpty()) iuo_separators.last()->raise();
}

void uo_toolbar::of_set_button_enabled(int index, bool enabled)
{
    // Buttons count from 1; an index out of range is ignored.
    if (index < 1 || index > iuo_buttons.size()) return;
    uo_toolbar_button* b = iuo_buttons[index - 1];
    b->of_set_enabled(enabled);
    b->of_set_menuitem_enabled(enabled);
}

void uo_toolbar::of_set_item_enabled(QObject* item, bool enabled)
{
    // The item's own state decides whether there is anything to do. An item without a button still
    // gets the new value.
    if (!item || flag(item, "enabled", true) == enabled) return;
    item->setProperty("enabled", enabled);
    for (uo_toolbar_button* b : iuo_buttons)
        if (b->of_get_menuitem() == item) {
            b->of_set_enabled(enabled);
            return;
        }
}

// Works the other way round: it brings the buttons in line with items whose "enabled" was changed
// elsewhere.
void uo_toolbar::of_sync_enabled()
{
    for (uo_toolbar_button* b : iuo_buttons)
        if (QObject* item = b->of_get_menuitem()) {
            const bool enabled = flag(item, "enabled", true);
            if (b->isEnabled() != enabled) b->of_set_enabled(enabled);
        }
}

void uo_toolbar::of_set_caption_position(const QString& position)
{
    if (position == is_caption_position && !position.isNull()) return;
    if (!position.isEmpty() && QStringLiteral("Right;None;").contains(position)) {
        is_caption_position = position;
        // Only hidden here; for the other two positions fitBar switches the line on again.
        if (position == QLatin1String("None")) bottomLineVisible_ = false;
    } else {
        is_caption_position = QStringLiteral("Bottom");
    }
    int x = 40;
    if (!iuo_buttons.isEmpty()) {
        il_bar_height = il_content_width = 0;
        int s = 0;
        for (uo_toolbar_button* b : iuo_buttons) {
            // Resizes the button, so it must come before unitWidth is used to place the next one.
            b->of_set_caption_position(is_caption_position);
            b->unitY = 10;
            QObject* item = b->of_get_menuitem();
            if (item && number(item, "toolbarItemSpace") > 0 && s < iuo_separators.size()) {
                // Separators are reused in the order they were created, one for each button whose
                // item asks for space.
                uo_toolbar_menuseperator* sep = iuo_separators[s++];
                sep->unitX = x;
                sep->unitY = 15;
                sep->place();
                x += uo_toolbar_menuseperator::kWidth + il_gap;
            }
            b->unitX = x;
            b->place();
            x += b->unitWidth + il_gap;
            il_bar_height = qMax(il_bar_height, b->unitHeight);
        }
        il_content_width = x;
    }
    of_arrange();
    of_place_bottom_line();
}

void uo_toolbar::of_set_icon_size(int size) { ii_icon_size = size == 24 ? 24 : 16; }

// Width only grows here, up to the row's own. With a tallest button of 130 units and an offset of
// 24, the bar becomes 150 high, its grip ends at 126, and of_place_bottom_line then puts the line
// at 140.
void uo_toolbar::fitBar(int lineEndOffset)
{
    if (width_ < il_content_width) width_ = il_content_width;
    const bool known = is_caption_position == QLatin1String("Bottom") || is_caption_position == QLatin1String("Right");
    if (known || is_caption_position == QLatin1String("None")) height_ = il_bar_height + 20;
    if (known) bottomLineVisible_ = true;
    lineEndY_ = height_ - lineEndOffset;
}

void uo_toolbar::of_arrange()
{
    fitBar(24);
    for (uo_toolbar_menuseperator* s : iuo_separators) {
        // Ends 20 units above the bar's foot: at a height of 150, a separator starting at 20 is
        // 110 high.
        s->unitHeight = height_ - 20 - s->unitY;
        s->place();
    }
    applySize();
}

void uo_toolbar::of_place_bottom_line()
{
    bottomLineY_ = height_ - 10;
    update();
}

void uo_toolbar::of_refresh()
{
    of_set_caption_position(is_caption_position);
    of_arrange();
    of_place_bottom_line();
}

void uo_toolbar::of_show_bottom_line()
{
    of_arrange();
    of_place_bottom_line();
    // Set explicitly because without captions fitBar leaves the line as it was.
    bottomLineVisible_ = true;
    update();
}

void uo_toolbar::of_hide_bottom_line()
{
    // Lasts only until the next of_arrange or of_resize when captions are at the bottom or right.
    bottomLineVisible_ = false;
    update();
}

void uo_toolbar::of_fit_width()
{
    // The one place where the stored width may shrink to the row.
    width_ = il_content_width;
    applySize();
}

void uo_toolbar::of_resize()
{
    fitBar(20);
    applySize();
}

void uo_toolbar::ue_repaint_disabled()
{
    for (uo_toolbar_button* b : iuo_buttons)
        if (!b->isEnabled()) b->update();
}

// Takes effect at the next applySize; fitBar raises it first if the row is wider.
void uo_toolbar::setUnitWidth(int units) { width_ = units; }

void uo_toolbar::applySize()
{
    // Height and the row's width are the bar's own; the host's layout gives
    // it any width beyond the row.
    setFixedHeight(py(height_));
    setMinimumWidth(px(il_content_width));
    // Inside a layout a resize here would work against the host, so the bar sizes itself only when
    // there is none.
    if (!parentWidget() || !parentWidget()->layout()) resize(px(width_), py(height_));
    update();
}

void uo_toolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    // The edge lines: grey over white, across the whole bar.
    auto edge = [&](int y) {
        p.setPen(toQColor(kGrey));
        p.drawLine(0, y, w, y);
        p.setPen(toQColor(kWhite));
        p.drawLine(0, y + 1, w, y + 1);
    };
    edge(0);
    if (bottomLineVisible_) edge(py(bottomLineY_));
    // ln_1 … ln_4: the grip at the bar's left end, down to their end.
    const int x0 = px(8);
    const quint32 colors[4] = {kWhite, kGrey, kWhite, kGrey};
    for (int i = 0; i < 4; ++i) {
        p.setPen(toQColor(colors[i]));
        // Four columns side by side, white and grey in turn, give two upright ridges.
        p.drawLine(x0 + i, py(10), x0 + i, py(lineEndY_));
    }
}

} // namespace ui
