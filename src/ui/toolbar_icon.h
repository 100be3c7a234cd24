#pragma once
// The picture of a toolbar button: an icon file (a name ending in "ico", any
// case) or one of the program's stock pictures, painted normally or greyed.
// Held by value: the picture goes with its owner.
#include <QPixmap>
#include <QString>

class QPainter;
class QPoint;

namespace ui {

// The style's standard picture (a QStyle::StandardPixmap) at 16 × 16, drawn
// once per style and shared by every button that shows it.
QPixmap styleStockPicture(int standardPixmap);

class uo_toolbar_icon {
public:
    // The system's default icon size, at which icon files are loaded.
    static constexpr int kDefaultIconSize = 32;

    bool icon_enabled = true;
    int icon_size = 16; // pixels: the square a normal icon is painted into

    // A name that loads nothing (or an empty name) keeps the picture held;
    // an icon file that does not load leaves no picture.
    void of_set_picture(const QString& picture);
    // Draws at topLeft (pixels); nothing without a picture.
    void of_paint_icon(QPainter& painter, const QPoint& topLeft) const;

    bool hasIcon() const { return !icon_.isNull(); }
    const QPixmap& pixmap() const { return icon_; }

    // The stock picture of that name (16 × 16), or a null pixmap.
    static QPixmap stockPicture(const QString& name);

private:
    QPixmap icon_;
};

} // namespace ui
