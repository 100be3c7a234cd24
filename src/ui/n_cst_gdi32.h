#pragma once
// Drawing helpers of the skinned windows: skin pictures, the rounded window
// outline, the caption bar composed from the skin picture with its buttons,
// icon and title, the frame borders, and two key-colour helpers (drawing
// with a transparent colour, grey copies that keep a key colour).
//
// Rectangles are in window coordinates: the origin is the window's outer
// top-left corner, caption and frame included. Colours are 0x00BBGGRR.
#include <QPixmap>
#include <QRect>
#include <QString>
#include <array>

class QColor;
class QImage;
class QPainter;
class QRegion;
class QWidget;

namespace ui {

class n_cst_gdi32 {
public:
    // The frame sizes and the caption height the painting works with.
    struct Metrics {
        int cx = 4;       // frame width
        int cy = 4;       // frame height
        int caption = 19; // caption height; the bar is 9 more
    };
    // Part codes of of_get_part_rect.
    enum Part { Left = 1, Right = 2, Bottom = 4, BottomLeft = 7, BottomRight = 8, Minimize = 9, Maximize = 10, Close = 11 };

    Metrics metrics;

    // A bitmap file at its own size (or stretched to a non-zero width or
    // height); a null pixmap when it does not load.
    static QPixmap of_load_bitmap(const QString& file);
    static QPixmap of_load_bitmap_sized(const QString& file, int width, int height);
    static QSize of_get_bitmap_size(const QPixmap& bitmap) { return bitmap.size(); }

    // Gives the window an outline with rounded top corners and square bottom
    // corners; answers (0, 0, width, height).
    static QRect of_set_window_region(QWidget* window);
    static QRegion windowRegion(const QSize& window);

    // The caption bar: (0, 0, width, caption + 9).
    QRect of_get_window_rect(const QSize& window) const;
    QRect of_get_part_rect(const QSize& window, int code) const;

    // The icon file at 16 × 16; false when it does not load.
    static bool of_draw_icon(const QString& file, QPainter& p, int x, int y);
    // The title in bold 12-pixel 宋体 from the rectangle's top: alignment 0
    // left, 1 or 3 centred, 2 right (94 pixels short of the right edge),
    // anything else at the top-left corner. A blank title draws nothing.
    static void of_draw_text(QPainter& p, const QString& text, quint32 color, int alignment, QRect rect);

    // Composes the caption bar from the skin picture into the back buffer,
    // which is kept and reused while the bar keeps its size.
    void of_draw_caption_bar(bool active, const QPixmap& skin, const QRect& captionBar);
    // Stores the close, minimise and maximise rectangles (parts 4, 2, 3 of
    // the array, numbered from 1) and draws their glyphs over the composed
    // bar. A response window has only the close button.
    void of_draw_caption_buttons(bool active, const QPixmap& skin, std::array<QRect, 4>& parts, const QSize& window,
                                 bool responseWindow, bool maximized);
    const QPixmap& captionBuffer() const { return caption_; }

    // Four nested lines in four colours (the first outermost) on the left,
    // right and bottom frame strips, the side strips below the caption bar.
    void of_draw_frame_borders(QPainter& p, const QSize& window, const std::array<quint32, 4>& colors) const;

    // Copies a rectangle of the source onto p at (x, y), leaving out every
    // pixel of the transparent colour.
    static void of_draw_transparent(QPainter& p, const QImage& source, const QRect& sourceRect, int x, int y,
                                    quint32 transparent);
    // A copy in greys; pixels of the key colour keep it exactly.
    static QImage of_create_gray_bitmap(const QImage& bitmap, quint32 key);
    static int greyOf(quint32 color);

private:
    QPixmap caption_;
};

} // namespace ui
