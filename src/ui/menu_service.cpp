/*
 * Paints the drop-down items of a menu bar in place of the desktop style. Attaching walks the
 * menus once, records each action in a flat list and gives every drop-down menu the service's own
 * style. When a menu paints or measures an item, that style calls back into the service, which
 * finds the entry by its action and draws background, icon and text. Icons are assigned by looking
 * an item up in the same list, so the window has to be attached first.
 */
#include "ui/menu_service.h"

#include "ui/colors.h"

#include "runtime/files.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace ui {

namespace {

// System colour indexes.
constexpr int kMenu = 4, kMenuText = 7, kHighlight = 13, kHighlightText = 14, kBtnShadow = 16, kBtnHighlight = 20;

// Asks the palette at every call, so a changed desktop palette shows at the next painting.
QColor sys(int index) { return toQColor(systemColor(index)); }

// Rectangles below are given as Windows gives them: right and bottom
// exclusive.
QRect winRect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

// QMenu puts the shortcut after a tab in the text; only the part before it is used, so
// "Open\tCtrl+O" gives "Open".
QString itemText(const QStyleOptionMenuItem& opt) { return opt.text.section(QLatin1Char('\t'), 0, 0); }

void drawText(QPainter& p, const QRect& r, const QString& text, const QColor& c)
{
    p.setPen(c);
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
}

// A one-pixel edge: first colour on the top and left, second on the bottom
// and right.
void drawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

QPixmap greyed(const QPixmap& pm)
{
    QStyleOption opt;
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &opt);
}

// Passes registered items to the service and leaves everything else to the desktop's style. It
// belongs to the service it points to, so the pointer holds as long as the style does.
class MenuStyle : public QProxyStyle {
public:
    explicit MenuStyle(const nvo_supermenu_class* service) : service_(service) { }

    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
        const auto* menu = qobject_cast<const QMenu*>(w);
        if (element == CE_MenuItem && item && menu && item->menuItemType != QStyleOptionMenuItem::Separator) {
            // The style option does not name its action, so the action is found by the item's
            // position in the menu.
            const QAction* action = menu->actionAt(item->rect.center());
            if (action && service_->of_find_item_by_action(action)) {
                service_->of_draw_item(*p, *item, action);
                return;
            }
        }
        QProxyStyle::drawControl(element, opt, p, w);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size, const QWidget* w) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
        // Separators keep the desktop's size, in line with drawControl, which leaves their
        // painting to it as well.
        if (type != CT_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator)
            return QProxyStyle::sizeFromContents(type, opt, size, w);
        // The text decides the width; the icon column is the constant in it.
        return {service_->of_measure_width(*item), size.height() + 6};
    }

private:
    const nvo_supermenu_class* service_;
};

} // namespace

nvo_supermenu_class::nvo_supermenu_class() : style_(std::make_unique<MenuStyle>(this)) { }

// The body runs before style_ is destroyed. QWidget::setStyle takes no ownership, so a menu still
// using the style would be left with a dangling pointer; menus already deleted have become null in
// the list.
nvo_supermenu_class::~nvo_supermenu_class()
{
    // The menus may outlive the service by a moment: give them back the
    // desktop's style first.
    for (const QPointer<QMenu>& m : menus_)
        if (m) m->setStyle(nullptr);
}

// Takes the first menu bar found among the window's descendants; without a window or a bar nothing
// happens. The list is not cleared, so a second call would register every item again, and items
// added to the menus later are not in it.
void nvo_supermenu_class::of_attach_window(QWidget* window)
{
    QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar) return;
    of_walk_menu(bar->actions(), 0);
}

// Records each item before the items below it, so an index follows the reading order: File, its
// Open and Exit, then Edit become 1 to 4, with levels 0, 1, 1, 0.
void nvo_supermenu_class::of_walk_menu(const QList<QAction*>& actions, int level)
{
    for (QAction* a : actions) {
        menu_entry e;
        e.text = a->isSeparator() ? QStringLiteral("-") : a->text();
        e.menu_item = a;
        e.level = level;
        items_ << e;
        if (QMenu* sub = a->menu()) {
            // A widget's style does not pass to its children, so each submenu is given it
            // separately.
            sub->setStyle(style_.get());
            menus_ << sub;
            of_walk_menu(sub->actions(), level + 1);
        }
    }
}

// An entry whose action has been deleted is passed over; with equal names the first one wins.
int nvo_supermenu_class::of_find_item_by_name(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].menu_item && items_[i].menu_item->objectName() == name) return i + 1;
    return 0;
}

// Compares with the text as it was when the menu was walked, exactly, including any "&" and
// shortcut part. Separators are stored as "-".
int nvo_supermenu_class::of_find_item_by_text(const QString& text) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].text == text) return i + 1;
    return 0;
}

// The action must not be null: a deleted action leaves a null pointer in its entry, which would
// then match.
int nvo_supermenu_class::of_find_item_by_action(const QAction* action) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].menu_item == action) return i + 1;
    return 0;
}

void nvo_supermenu_class::of_set_item_icon(const QString& mode, const QString& item, const QString& iconFile)
{
    const QString m = mode.toUpper();
    const int idx =
        m == QLatin1String("BYID") || m == QLatin1String("ID") ? of_find_item_by_name(item) : of_find_item_by_text(item);
    if (idx == 0) return;
    // The lookups count from 1 and the list from 0.
    menu_entry& e = items_[idx - 1];
    e.icon_file = iconFile;
    if (e.icon.isNull()) e.icon = rt::loadIcon(rt::localPath(iconFile)).pixmap(16, 16);
}

int nvo_supermenu_class::of_measure_width(const QStyleOptionMenuItem& opt) const
{
    QString text = itemText(opt);
    text.remove(QLatin1Char('&'));
    // The "&" marks a mnemonic and takes no width. Text starts 24 pixels in when painted, so 25
    // leaves one pixel to spare: a text 60 pixels wide gives 85.
    return opt.fontMetrics.horizontalAdvance(text) + 25;
}

void nvo_supermenu_class::of_draw_item(QPainter& p, const QStyleOptionMenuItem& opt, const QAction* action) const
{
    const int idx = of_find_item_by_action(action);
    if (idx == 0 || !action->isVisible()) return;
    const menu_entry& e = items_[idx - 1];
    const QString text = itemText(opt);
    // R and B are exclusive, as winRect expects. An item at 0, 0 of 120 × 23 pixels has R 120 and
    // B 23, and its text area runs from 24, 4 to 119, 22.
    const int L = opt.rect.left(), T = opt.rect.top(), R = opt.rect.right() + 1, B = opt.rect.bottom() + 1;
    const QRect textRect = winRect(L + 24, T + 4, R, B);
    const bool enabled = action->isEnabled();
    // A checked item does not take the highlight.
    const bool selected = enabled && (opt.state & QStyle::State_Selected) && !opt.checked;
    const bool noIconFile = e.icon_file.isEmpty();
    p.save();
    // A draw_style outside 1 to 5 leaves the selected item unpainted.
    if (selected) {
        switch (draw_style) {
        case 1:
            p.fillRect(winRect(L, T, R, B), sys(kHighlight));
            if (!e.icon.isNull()) p.drawPixmap(L + 3, T + 3, e.icon);
            drawText(p, textRect, text, sys(kHighlightText));
            break;
        case 2:
        case 3:
        case 4: {
            drawEdge(p, winRect(L + 1, T + 1, L + 22, T + 23), sys(kBtnHighlight), sys(kBtnShadow));
            QRect bar = winRect(L + 23, T + 1, R - 1, T + 22);
            // Style 2 only outlines the bar, with the shadow on the top and left so that it looks
            // sunken, and writes the text in the highlight colour; styles 3 and 4 go on to fill
            // it.
            if (draw_style == 2) {
                drawEdge(p, bar, sys(kBtnShadow), sys(kBtnHighlight));
                drawText(p, textRect, text, sys(kHighlight));
            }
            // With no icon file the bar also covers the icon column. setLeft moves only the left
            // edge, so the right end stays where it was.
            if (noIconFile) bar.setLeft(0);
            if (draw_style == 4)
                of_draw_gradient(p, bar, systemColor(kHighlight), systemColor(kMenu));
            else
                p.fillRect(bar, sys(kHighlight));
            drawText(p, textRect, text, sys(kHighlightText));
            break;
        }
        case 5: {
            // One pixel short of the item on the right and bottom, where the frame runs: with R
            // 120 the fill ends at column 118 and the frame's right side is column 119.
            const QRect box = winRect(L, T, R - 1, B - 1);
            p.fillRect(box, sys(kHighlightText));
            of_draw_selection_box(p, QRect(QPoint(L, T), QPoint(R - 1, B - 1)));
            if (!e.icon.isNull()) p.drawPixmap(L + 2, T + 2, e.icon);
            drawText(p, textRect, text, QColor(20, 20, 20));
            break;
        }
        default: break;
        }
    } else if (enabled) {
        // The background has to be filled first, as it would cover the text and icon; it also
        // wipes the highlight once the selection has moved on.
        p.fillRect(winRect(L, T, R, B), sys(kMenu));
        drawText(p, textRect, text, sys(kMenuText));
        if (!e.icon.isNull()) p.drawPixmap(L + 3, T + 3, e.icon);
    } else {
        // Embossed: a highlight copy one pixel down and right, then the
        // shadow-coloured text.
        drawText(p, textRect.translated(1, 1), text, sys(kBtnHighlight));
        drawText(p, textRect, text, sys(kBtnShadow));
        if (!e.icon.isNull()) p.drawPixmap(L + 3, T + 3, greyed(e.icon));
    }
    p.restore();
}

void nvo_supermenu_class::of_draw_gradient(QPainter& p, const QRect& r, quint32 colour1, quint32 colour2)
{
    // r as inclusive pixels; the fraction runs over the absolute column.
    const int right = r.right() + 1;
    // Keeps the division below from meeting zero.
    if (right <= 0) return;
    const int r1 = int(colour1 & 0xFF), g1 = int((colour1 >> 8) & 0xFF), b1 = int((colour1 >> 16) & 0xFF);
    const int r2 = int(colour2 & 0xFF), g2 = int((colour2 >> 8) & 0xFF), b2 = int((colour2 >> 16) & 0xFF);
    for (int x = r.left(); x <= right; ++x) {
        // Because the fraction is x / right and not counted from r's left edge, a bar starting
        // further in begins already mixed: from 0 to 200 with right 100, column 23 gets 46 and
        // column 100 the full 200.
        auto mix = [&](int a, int b) { return int(a + double(x) * (b - a) / right); };
        p.setPen(QColor(mix(r1, r2), mix(g1, g2), mix(b1, b2)));
        p.drawLine(x, r.top(), x, r.bottom());
    }
}

void nvo_supermenu_class::of_draw_selection_box(QPainter& p, const QRect& r)
{
    // r holds its corners: the frame runs through all four.
    p.setPen(QColor(80, 80, 165));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomRight(), r.bottomLeft());
    p.drawLine(r.bottomLeft(), r.topLeft());
    // The inside is filled only when there is one: a rectangle under 3 pixels wide or high is all
    // frame. The fill stays one pixel inside, so it leaves the lines just drawn intact.
    if (r.right() - 1 >= r.left() + 1 && r.bottom() - 1 >= r.top() + 1)
        p.fillRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)), QColor(195, 200, 225));
}

} // namespace ui
