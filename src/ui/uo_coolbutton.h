#pragma once
// A command button that paints its own face: a skin strip from the skin
// folder or a two-colour gradient, an optional picture beside the caption, a
// frame, the caption and a focus rectangle, and a tip from its tag. Until
// ib_active is set (before constructor() or through of_reset) it is a plain
// push button. A click is posted on a mouse release inside, or a Space
// release; Enter clicks at once.
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

namespace ui {

class TooltipService;

class uo_coolbutton : public QPushButton {
    Q_OBJECT
public:
    explicit uo_coolbutton(QWidget* parent = nullptr);

    // Configuration, set by the placing window.
    bool ib_active = false;
    bool ib_show_focus = true;
    bool ib_show_border = false;
    long il_skin = 0;            // 0 to 9; 7 to 9 are skin strips
    QString is_picture;          // .ico/.bmp file, or a stock name ending in "!"
    QString is_hover_picture;    // shown while hot or pressed
    int ii_picture_size = 0;     // pixels; 0 or less: from the button's size
    int ii_picture_position = 0; // 0 left, 1 above, 2 right, 3 below the caption, 4 none
    int ii_tip_mode = 0;         // 1 plain tip, 2 balloon tip, other: none
    long il_border_color = 0;
    QString tag; // the tip's text

    // Sets up the face (call once, after placing and configuring it).
    void constructor();
    void of_redraw();
    void of_release_resources();
    void of_reset();
    // Rebuilds the pictures and the background, then redraws.
    void ue_refresh();

    int of_update_size();
    void of_set_skin();
    // 1 when the skin strip was loaded; -1 when it was not, and after a gradient.
    int of_build_skin();
    // Fills rect with the gradient of style on the painter.
    void of_paint_gradient(QPainter& p, QRect rect, long from, long to, int style) const;
    static void of_split_color(long color, int& red, int& green, int& blue);
    static void of_calc_layout(int position, const QRect& face, QRect& picture, QRect& caption, int size);
    QPoint of_offset_face(const QRect& picture) const;

    // Where skin strips are looked for: "<folder>/<resource>.bmp".
    static void setSkinFolder(const QString& folder);

    // State, for the placing window and tests.
    bool hover() const { return ib_hover; }
    bool pressedFace() const { return ib_pressed; }
    bool keyDown() const { return ib_key_down; }
    bool mouseDown() const { return ib_mouse_down; }
    bool skinBitmap() const { return ib_skin_bitmap; }
    int gradientStyle() const { return ii_gradient_style; }
    long colorFrom() const { return il_color_from; }
    long colorTo() const { return il_color_to; }
    QString skinResource() const { return is_skin_resource; }
    // The face as last composed.
    QImage face() const;
    QRect pictureRect() const { return pictureRect_; }
    // The button's tip window and tool (created by the first mouse move with tips on).
    TooltipService* tips() const { return tips_; }
    int toolId() const { return il_tool_id; }
    QRect captionRect() const { return captionRect_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void normalColors();
    void pressedColors();
    void pointerMoved(QPoint at);
    bool outside(QPoint at) const;
    void drawFace(QPainter& p);
    void drawSkin(QPainter& p) const;
    QPixmap loadPicture(const QString& name, int size) const;
    void postClicked();
    void createTip();

    bool ib_skin_bitmap = false;
    int ii_gradient_style = 1;
    long il_color_from = 0, il_color_to = 0;
    long il_base_color_from = 0, il_base_color_to = 0;
    QRect istr_face;
    QPixmap iul_icon, iul_hover_icon;
    int ii_icon_size = 0;
    QString is_skin_resource;
    int ii_skin_height = 0, ii_skin_frame_width = 0, ii_skin_margin = 0;
    QImage background_; // gradient, or the skin strip
    bool ib_hover = false;
    bool ib_pressed = false;
    bool ib_key_down = false;
    bool ib_mouse_down = false;
    bool ib_hot_drawn = false;
    bool ib_drawing = false;
    TooltipService* tips_ = nullptr;
    int il_tool_id = -1;
    QRect pictureRect_, captionRect_;
};

} // namespace ui
