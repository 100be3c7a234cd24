/*
 * Loads skin pictures and icons, shapes a window's outline, and paints its caption bar, title and
 * frame lines. The caption buttons and the frame borders both take their places from
 * of_get_part_rect, which works from the metrics field. The caption is built in two steps on one
 * shared pixmap: of_draw_caption_bar sizes and fills it, then of_draw_caption_buttons paints over
 * it, so the bar must come first. The key-colour helpers at the end work on their own image
 * copies.
 */
#include "ui/n_cst_gdi32.h"

#include "ui/colors.h"

#include "runtime/files.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace ui {

namespace {

// Packs red into the low byte and drops the alpha: qRgb(255, 128, 0) becomes 0x000080FF.
constexpr quint32 colorRef(QRgb c) { return quint32(qRed(c)) | (quint32(qGreen(c)) << 8) | (quint32(qBlue(c)) << 16); }

// A Windows rectangle (right and bottom exclusive) as a QRect.
QRect winRect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }

} // namespace

QPixmap n_cst_gdi32::of_load_bitmap(const QString& file) { return rt::loadPicture(rt::localPath(file)); }

QPixmap n_cst_gdi32::of_load_bitmap_sized(const QString& file, int width, int height)
{
    QPixmap pm = of_load_bitmap(file);
    if (pm.isNull() || (width == 0 && height == 0)) return pm;
    // A zero side keeps the picture's own size: 0 by 30 on a 100 by 20 picture gives 100 by 30,
    // without keeping the proportions.
    return pm.scaled(width ? width : pm.width(), height ? height : pm.height(), Qt::IgnoreAspectRatio,
                     Qt::SmoothTransformation);
}

QRegion n_cst_gdi32::windowRegion(const QSize& window)
{
    // Reaching 10 pixels below the window leaves the bottom corners square.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, window.width(), window.height() + 10), 10, 10);
    return QRegion(path.toFillPolygon().toPolygon()) & QRegion(0, 0, window.width(), window.height());
}

QRect n_cst_gdi32::of_set_window_region(QWidget* window)
{
    if (!window) return {};
    // This size includes the window's frame. A mask does not follow a later resize, so the call
    // has to be repeated for a new size.
    const QSize size = window->frameGeometry().size();
    window->setMask(windowRegion(size));
    return QRect(QPoint(0, 0), size);
}

QRect n_cst_gdi32::of_get_window_rect(const QSize& window) const
{
    return winRect(0, 0, window.width(), metrics.caption + 9);
}

// Starts from the whole window and moves only the edges the part needs, so an unknown code answers
// the full window. In a window 800 wide Close spans columns 772 to 792, Maximize 749 to 769 and
// Minimize 726 to 746, all on rows 5 to 25.
QRect n_cst_gdi32::of_get_part_rect(const QSize& window, int code) const
{
    int left = 0, top = 0, right = window.width(), bottom = window.height();
    switch (code) {
    case Left: right = left + metrics.cx; break;
    case Right: left = right - metrics.cx; break;
    case Bottom: top = bottom - metrics.cy; break;
    case BottomLeft: right = left + metrics.cx, top = bottom - metrics.cy; break;
    case BottomRight: left = right - metrics.cx, top = bottom - metrics.cy; break;
    case Minimize:
    case Maximize:
    case Close:
        left = right - (code == Minimize ? 74 : code == Maximize ? 51 : 28);
        top += 5;
        right = left + 21;
        bottom = top + 21;
        break;
    default: break;
    }
    return winRect(left, top, right, bottom);
}

bool n_cst_gdi32::of_draw_icon(const QString& file, QPainter& p, int x, int y)
{
    const QPixmap icon = rt::loadIcon(rt::localPath(file)).pixmap(16, 16);
    if (icon.isNull()) return false;
    // QIcon may answer a pixmap smaller than asked; the target rectangle stretches it to 16 by 16.
    p.drawPixmap(QRect(x, y, 16, 16), icon);
    return true;
}

void n_cst_gdi32::of_draw_text(QPainter& p, const QString& text, quint32 color, int alignment, QRect rect)
{
    if (text.trimmed().isEmpty()) return;
    Qt::Alignment flags = Qt::AlignTop | Qt::AlignLeft;
    if (alignment == 1 || alignment == 3) flags = Qt::AlignTop | Qt::AlignHCenter;
    if (alignment == 2) {
        flags = Qt::AlignTop | Qt::AlignRight;
        // Leaves room for the caption buttons, the leftmost of which starts 74 pixels from the
        // window's right edge. The rectangle is a copy, so the caller's stays as it was.
        rect.setRight(rect.right() - 94);
    }
    p.save();
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(toQColor(color));
    p.drawText(rect, int(flags), text);
    p.restore();
}

void n_cst_gdi32::of_draw_caption_bar(bool active, const QPixmap& skin, const QRect& bar)
{
    // The inactive look sits 240 pixels further right in the skin picture.
    const int s = active ? 0 : 240;
    const int w = bar.width(), h = bar.height();
    // One back buffer, made again only when the bar changes its size.
    if (caption_.size() != QSize(w, h)) caption_ = QPixmap(qMax(w, 1), qMax(h, 1));
    QPainter p(&caption_);
    p.drawPixmap(0, 0, skin, s + 1, 0, 240, h);
    // The tiles cover the left piece from column 140 on, and the right end covers the last tiles.
    // A bar 500 wide gets tiles at 140, 220, 300, 380 and 460, then the end piece at 400.
    for (int x = 140; x < w; x += 80) p.drawPixmap(x, 0, skin, s + 80, 0, 80, h);
    p.drawPixmap(w - 100, 0, skin, s + 140, 0, 100, h);
}

void n_cst_gdi32::of_draw_caption_buttons(bool active, const QPixmap& skin, std::array<QRect, 4>& parts, const QSize& window,
                                          bool responseWindow, bool maximized)
{
    const int g = active ? 0 : 200;
    QPainter p(&caption_);
    parts[3] = of_get_part_rect(window, Close);
    p.drawPixmap(parts[3].left(), 0, skin, 480 + g, 0, 22, 30);
    // Entries 1 and 2 of the array keep their earlier contents here, so they mean nothing for a
    // response window.
    if (responseWindow) return;
    parts[1] = of_get_part_rect(window, Minimize);
    p.drawPixmap(parts[1].left(), 0, skin, 630 + g, 0, 22, 30);
    parts[2] = of_get_part_rect(window, Maximize);
    p.drawPixmap(parts[2].left(), 0, skin, (maximized ? 530 : 580) + g, 0, 22, 30);
}

void n_cst_gdi32::of_draw_frame_borders(QPainter& p, const QSize& window, const std::array<quint32, 4>& colors) const
{
    const int t = metrics.caption + 9;
    // Bottom has to go last: each of its lines starts and ends one pixel further in than the one
    // before, so painting over the lower ends of the side lines gives mitred corners.
    for (int code : {int(Left), int(Right), int(Bottom)}) {
        const QRect r = of_get_part_rect(window, code);
        const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
        // With a 4-pixel frame each line is one pixel thick: on the left, the first colour fills
        // column 0 and the last column 3. A narrower frame makes these rectangles empty, and the
        // validity check drops them.
        for (int k = 0; k < 4; ++k) {
            QRect rk;
            if (code == Left) rk = winRect(L + k, T + t, R - 3 + k, B);
            // The right strip mirrors the left: colour 1 outermost.
            else if (code == Right)
                rk = winRect(L + 3 - k, T + t, R - k, B);
            else
                rk = winRect(L + k, T + 3 - k, R - k, B - k);
            if (rk.isValid()) p.fillRect(rk, toQColor(colors[size_t(k)]));
        }
    }
}

void n_cst_gdi32::of_draw_transparent(QPainter& p, const QImage& source, const QRect& sourceRect, int x, int y,
                                      quint32 transparent)
{
    // The copy leaves the source untouched. ARGB32 gives each pixel an alpha byte to clear and the
    // QRgb layout that the loop reads.
    QImage piece = source.copy(sourceRect).convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < piece.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(piece.scanLine(row));
        for (int col = 0; col < piece.width(); ++col)
            if (colorRef(line[col]) == (transparent & 0xFFFFFF)) line[col] = qRgba(0, 0, 0, 0);
    }
    p.drawImage(x, y, piece);
}

int n_cst_gdi32::greyOf(quint32 c)
{
    // The quotients keep their fractions: the lower bytes lift the sum a
    // little before it is cut, as the grey copies always had it.
    const double v = double(c) / 65536.0 * 0.11 + double(c % 65536) / 256.0 * 0.59 + double(c % 256) * 0.3;
    // White gives 28.16 + 151.04 + 76.5 = 255.7, cut to 255, so a three-byte colour stays within
    // one byte.
    return int(v);
}

QImage n_cst_gdi32::of_create_gray_bitmap(const QImage& bitmap, quint32 key)
{
    // RGB32 holds colours instead of palette indexes, which setPixel needs to take a colour.
    QImage out = bitmap.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < out.width(); ++x)
        for (int y = 0; y < out.height(); ++y) {
            const quint32 c = colorRef(out.pixel(x, y));
            if (c == (key & 0xFFFFFF)) continue;
            const int g = greyOf(c);
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

} // namespace ui
