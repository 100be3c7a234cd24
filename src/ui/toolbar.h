#pragma once
// The toolbar built from a menu: one flat picture button per item that
// carries a toolbar picture, separators where an item asks for toolbar space.
//
// A menu item is any QObject with these properties (a missing one takes the
// default in brackets): "text", "tag", "toolbarItemName" (""),
// "toolbarItemText" (""), "toolbarItemVisible" (true), "toolbarItemSpace" (0),
// "microHelp" (""), "enabled" (true), "checked" (false); its sub-items are its
// child objects that have a "text" property, in order. A click runs the
// item's invokable "clicked()".
//
// Geometry is kept in layout units, as the hosts and the layout rules use
// them; the widgets are placed from it.
#include "ui/toolbar_icon.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;

namespace ui {

class nvo_tooltips;
class uo_toolbar;

// The drop-down arrow: four short lines, black when enabled; the disabled
// colouring is white, black and two greys.
class uo_angle {
public:
    static constexpr int kWidth = 32; // layout units
    static constexpr int kHeight = 16;
    void of_set_enabled(bool enabled);
    // Line colours ln_1 … ln_4 as 0x00BBGGRR.
    quint32 lineColor(int line) const { return colors_[line - 1]; }
    void paint(QPainter& p, QPoint topLeftPixels) const;

private:
    quint32 colors_[4] = {0, 0, 0, 0};
};

// A vertical group separator: a grey and a white line over its height.
class uo_toolbar_menuseperator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 14; // layout units; never changes
    explicit uo_toolbar_menuseperator(QWidget* parent);
    int unitX = 0, unitY = 0, unitHeight = 0;
    void place();

protected:
    void paintEvent(QPaintEvent*) override;
};

class uo_toolbar_button : public QWidget {
    Q_OBJECT
public:
    explicit uo_toolbar_button(QWidget* parent = nullptr);
    ~uo_toolbar_button() override;

    // Written by the toolbar before it runs the constructor again.
    QString is_text, is_style = QStringLiteral("Normal"), is_tip, is_picture, is_caption_position;
    int ii_icon_size = 16;

    // The configuration pass; runs any number of times.
    void constructor();

    void of_set_text(const QString& text);
    void of_set_style(const QString& style);
    void of_set_tip(const QString& tip);
    void of_set_picture(const QString& picture);
    void of_set_icon_size(int size);
    void of_set_caption_position(const QString& position);
    void of_calc_size();
    void of_layout();
    void of_toggle_check();
    void of_draw_state(const QString& state);
    void of_set_enabled(bool enabled);
    void of_set_group(int group) { ii_group = group; }
    void of_set_menuitem(QObject* item) { im_menuitem = item; }
    void of_set_toolbar(uo_toolbar* toolbar) { iuo_toolbar = toolbar; }
    QObject* of_get_menuitem() const { return im_menuitem; }
    void of_set_dropdown(bool dropdown);
    void of_set_menuitem_enabled(bool enabled);
    void of_set_backcolor(const QColor& color);

    // Pointer events in layout units relative to the button.
    void ue_lbuttondown(int x, int y);
    void ue_mousemove(int x, int y);
    void ue_lbuttonup(int x, int y);
    // Runs the item's command, or pops up its sub-menu.
    void clicked();
    // A press and a release in the middle, as the pointer gives them.
    void click();

    QString text() const { return is_text; }
    bool isChecked() const { return ib_checked; }
    bool isDropdown() const { return ib_dropdown; }
    // The button's tool on the shared tip window, -1 before it has one.
    int tipId() const { return tipId_; }
    nvo_tooltips* tips() const { return tips_.get(); }
    int group() const { return ii_group; }
    // "Flat", "Up" or "Down": the look shown now.
    QString look() const { return look_; }
    // Geometry in layout units.
    int unitX = 0, unitY = 0, unitWidth = 0, unitHeight = 0;
    void place();
    // Inner positions in layout units (normal look).
    QPoint iconPos() const { return {ii_icon_x, ii_icon_y}; }
    QPoint textPos() const { return {ii_text_x, ii_text_y}; }
    QPoint arrowPos() const { return {ii_arrow_x, ii_arrow_y}; }
    QSize iconSize() const;
    int captionWidth() const { return captionWidth_; }
    bool captionVisible() const { return captionVisible_; }
    bool arrowVisible() const { return arrowVisible_; }
    const uo_toolbar_icon& icon() const { return ico_; }
    const uo_angle& arrow() const { return triangle_; }

    static constexpr int kCaptionHeight = 48;
    static constexpr int ii_char_width = 28;
    static constexpr int ii_min_width = 110;
    static constexpr int ii_min_height = 100;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    bool outside(int x, int y) const;
    void popupSubmenu();

    uo_toolbar_icon ico_;
    uo_angle triangle_;
    int ii_group = 0;
    bool ib_checked = false, ib_captured = false, ib_pressed = false, ib_dropdown = false, ib_over = false;
    QPointer<QObject> im_menuitem;
    QPointer<uo_toolbar> iuo_toolbar;
    int ii_icon_x = 0, ii_icon_y = 0, ii_text_x = 0, ii_text_y = 0, ii_arrow_x = 0, ii_arrow_y = 0;
    int ii_icon_down_x = 0, ii_icon_down_y = 0, ii_text_down_x = 0, ii_text_down_y = 0;
    int ii_arrow_down_x = 0, ii_arrow_down_y = 0;
    int captionWidth_ = 0;
    bool captionVisible_ = true, arrowVisible_ = false;
    // Where the three inner parts stand now (normal or pressed positions).
    QPoint iconAt_, textAt_, arrowAt_;
    QColor topLeft_, bottomRight_, back_;
    QString look_;
    QColor textColor_ = Qt::black;
    QPointer<QMenu> popup_;
    std::shared_ptr<nvo_tooltips> tips_;
    int tipId_ = -1;
};

class uo_toolbar : public QWidget {
    Q_OBJECT
public:
    explicit uo_toolbar(QWidget* parent = nullptr);

    void of_set_menu(QObject* menu);
    void of_set_button_enabled(int index, bool enabled);
    void of_set_item_enabled(QObject* item, bool enabled);
    // Gives every button the enabled state its item has now; the build is
    // the only other place that reads it.
    void of_sync_enabled();

    void of_set_caption_position(const QString& position);
    void of_set_icon_size(int size);
    void of_arrange();
    void of_place_bottom_line();
    void of_refresh();
    void of_show_bottom_line();
    void of_hide_bottom_line();
    void of_fit_width();
    // After the host changed the toolbar's width.
    void of_resize();
    void ue_repaint_disabled();

    // The host sets the bar's width in layout units; the bar never gets
    // narrower than its row of buttons through of_arrange / of_resize.
    void setUnitWidth(int units);
    int unitWidth() const { return width_; }
    int unitHeight() const { return height_; }

    QString captionPosition() const { return is_caption_position; }
    int iconSize() const { return ii_icon_size; }
    const QList<uo_toolbar_button*>& buttons() const { return iuo_buttons; }
    const QList<uo_toolbar_menuseperator*>& separators() const { return iuo_separators; }
    bool bottomLineVisible() const { return bottomLineVisible_; }
    int bottomLineY() const { return bottomLineY_; }
    int contentWidth() const { return il_content_width; }

    static constexpr int il_gap = 8;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void addSeparator(int& x);
    void addButton(QObject* item, const QString& picture, int y, int& x, int& height);
    // Width, height, bottom line and the grip's lower end from the row.
    void fitBar(int lineEndOffset);
    void applySize();

    QString is_caption_position = QStringLiteral("Bottom");
    int ii_icon_size = 16;
    QList<uo_toolbar_button*> iuo_buttons;
    QList<uo_toolbar_menuseperator*> iuo_separators;
    int il_bar_height = 0, il_content_width = 0;
    int width_ = 0, height_ = 20;
    int lineEndY_ = 0;
    int bottomLineY_ = 10;
    bool bottomLineVisible_ = true;
};

// A menu item made in code, for a window whose toolbar is not built from a
// menu it shows: the properties above, and a click runs onClicked.
class ToolbarMenuItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString tag MEMBER tag)
    Q_PROPERTY(QString toolbarItemName MEMBER toolbarItemName)
    Q_PROPERTY(QString toolbarItemText MEMBER toolbarItemText)
    Q_PROPERTY(bool toolbarItemVisible MEMBER toolbarItemVisible)
    Q_PROPERTY(int toolbarItemSpace MEMBER toolbarItemSpace)
    Q_PROPERTY(QString microHelp MEMBER microHelp)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool checked MEMBER checked)
public:
    ToolbarMenuItem(const QString& name, const QString& text, QObject* parent = nullptr);
    QString text, tag, toolbarItemName, toolbarItemText, microHelp;
    bool toolbarItemVisible = true, enabled = true, checked = false;
    int toolbarItemSpace = 0;
    std::function<void()> onClicked;
    Q_INVOKABLE void clicked();
};

// A menu item's sub-items, in order.
QList<QObject*> menuItems(const QObject* item);

} // namespace ui
