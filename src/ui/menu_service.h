#pragma once
// The owner-drawn menu service: the drop-down items of a window's menu bar
// are painted with a 16 × 16 icon beside their text, and the selected item in
// one of five looks (draw_style 1 solid bar, 2 sunken bar, 3 flat bar,
// 4 gradient bar, 5 framed box). The service lives as long as its window.
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPainter;
class QProxyStyle;
class QRect;
class QStyleOptionMenuItem;
class QWidget;

namespace ui {

class nvo_supermenu_class {
public:
    nvo_supermenu_class();
    ~nvo_supermenu_class();

    int draw_style = 1;

    // Walks the window's menu bar once: every item at every depth is
    // registered, and the drop-down menus paint their items through the
    // service.
    void of_attach_window(QWidget* window);
    // Mode "BYID" or "ID" (any case) finds the item by its name, any other
    // mode by its text; an unknown item or a file that does not load
    // changes nothing.
    void of_set_item_icon(const QString& mode, const QString& item, const QString& iconFile);

    // Lookups answer a 1-based index, 0 when nothing matches.
    int of_find_item_by_name(const QString& name) const;
    int of_find_item_by_text(const QString& text) const;
    int of_find_item_by_action(const QAction* action) const;

    struct menu_entry {
        QString text;
        QString icon_file;
        QPointer<QAction> menu_item;
        QPixmap icon;
        int level = 0;
    };
    int itemCount() const { return int(items_.size()); }
    const menu_entry& item(int index) const { return items_[index - 1]; }

    // Painting of one drop-down item; the menus' style calls these.
    void of_draw_item(QPainter& p, const QStyleOptionMenuItem& opt, const QAction* action) const;
    int of_measure_width(const QStyleOptionMenuItem& opt) const;
    static void of_draw_gradient(QPainter& p, const QRect& r, quint32 colour1, quint32 colour2);
    static void of_draw_selection_box(QPainter& p, const QRect& r);

private:
    void of_walk_menu(const QList<QAction*>& actions, int level);

    QList<menu_entry> items_;
    QList<QPointer<QMenu>> menus_;
    std::unique_ptr<QProxyStyle> style_;
};

} // namespace ui
