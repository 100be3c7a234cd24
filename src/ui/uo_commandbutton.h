#pragma once
// A command button that paints itself: background per look (or a background
// picture), picture, frame, edge, caption with an optional stepped shadow and
// focus rectangle, in three looks: normal (0), hover (1) and pressed (2). A
// click is a release over the button, as for any push button. The owning
// window gives it its design-time settings right after creating it; they are
// taken (pictures loaded, layout made, tip registered) when the button is
// first polished, and again by of_refresh.
#include "ui/n_tooltip.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

namespace ui {

struct CommandButtonSettings {
    int ii_text_align = 2;     // 0 left, 1 right, 2 centre; others left
    bool ib_multiline = false; // "~n" breaks the caption
    int ii_show_picture = 0;   // 1: picture area and icons
    QString is_picture;        // ".ico" files
    QString is_picture_hot;
    QString is_back_picture; // ".bmp": replaces the colour fills
    int ii_icon_width = 16;
    int ii_icon_height = 16;
    int ii_picture_pos = 0; // 0 left, 1 top, 2 right, 3 bottom, 4 whole button
    int ii_show_frame = 1;
    int ii_hot_edge = 0;
    qint64 il_frame_color = 0x808080, il_frame_color_hot = 0xC07830, il_frame_color_down = 0xC07830;
    qint64 il_back_color = 67108864, il_back_color_hot = 0xFCF0E8, il_back_color_down = 0xF0DCC8;
    qint64 il_pic_back_color = 67108864, il_pic_back_color_hot = 0xFCF0E8, il_pic_back_color_down = 0xF0DCC8;
    qint64 il_text_color = 0, il_text_color_hot = 0, il_text_color_down = 0; // plain colours
    int ii_shadow = 0;
    qint64 il_shadow_color = 0xC0C0C0;
    int ii_shadow_depth = 0;
    bool ib_show_focus = true;
    TipSettings tip;
};

class uo_commandbutton : public QPushButton {
    Q_OBJECT
public:
    explicit uo_commandbutton(QWidget* parent = nullptr);
    ~uo_commandbutton() override;

    CommandButtonSettings s;
    QString tag; // the tip text

    // Splits the client rectangle into picture and caption rectangles.
    void of_calc_rects();
    // The caption's alignment flags; in multi-line mode it turns "~n" in the
    // text into line breaks.
    int of_get_text_format();
    void of_load_pictures();
    void of_free_handles();
    void of_prepare();
    void of_refresh();
    // Shows a look now: 0 normal, 1 hover, 2 pressed.
    void of_draw_button(int state);
    // Paints a look onto any device (the button's paint event uses it).
    void paintLook(QPainter& p, int state);

    int look() const { return look_; }
    QRect clientRect() const { return istr_client_rect; }
    QRect pictureRect() const { return istr_picture_rect; }
    QRect textRect() const { return istr_text_rect; }
    bool hasIcon() const { return !il_icon.isNull(); }
    bool hasHotIcon() const { return !il_icon_hot.isNull(); }
    bool hasBackPicture() const { return !il_back_brush.isNull(); }
    n_tooltip& tooltip() { return inv_tooltip; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void drawCaption(QPainter& p, int state);

    QIcon il_icon, il_icon_hot;
    QPixmap il_back_brush;
    QRect istr_client_rect, istr_picture_rect, istr_text_rect;
    n_tooltip inv_tooltip;
    int look_ = 0;
    bool constructed_ = false;
};

} // namespace ui
