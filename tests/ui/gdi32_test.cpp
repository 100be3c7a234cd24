/*
 * Checks the drawing helpers for a skinned window: where its parts lie, how the caption bar and
 * its buttons are put together from a skin picture, and how borders, grey copies and keyed
 * pictures are painted. The skin used here encodes the column number in each pixel's colour, so a
 * pixel of the result tells which skin column it came from. Caption drawing goes into a buffer
 * kept by the object, and the button calls draw over what the bar call left there. The remaining
 * drawing goes through a painter on an image made by the test.
 */
#include "ui/n_cst_gdi32.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <gtest/gtest.h>

using ui::n_cst_gdi32;

namespace {

const QSize kWindow(400, 300);

// A skin picture whose every column has its own colour: red = x % 256,
// green = x / 256.
QPixmap columnSkin()
{
    QImage img(900, 30, QImage::Format_RGB32);
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y) img.setPixel(x, y, qRgb(x % 256, x / 256, 0));
    return QPixmap::fromImage(img);
}

// Reverses the coding of columnSkin.
int columnAt(const QImage& img, int x, int y = 10)
{
    const QRgb c = img.pixel(x, y);
    return qRed(c) + 256 * qGreen(c);
}

} // namespace

TEST(Gdi32, PartRectanglesInWindowCoordinates)
{
    n_cst_gdi32 g;
    for (int code : {0, 3, 5, 6, 12}) EXPECT_EQ(g.of_get_part_rect(kWindow, code), QRect(0, 0, 400, 300)) << code;
    // A 4 by 4 corner at the bottom left, as QRect's two points are both included.
    EXPECT_EQ(g.of_get_part_rect(kWindow, 7), QRect(QPoint(0, 296), QPoint(3, 299)));
    // Caption buttons are placed from the right edge: 400 - 28 = 372 here, and 380 - 28 = 352 for
    // the narrower window in the next test.
    EXPECT_EQ(g.of_get_part_rect(kWindow, 11), QRect(372, 5, 21, 21));
    EXPECT_EQ(g.of_get_part_rect(kWindow, 9), QRect(326, 5, 21, 21));
    EXPECT_EQ(g.of_get_window_rect(kWindow), QRect(0, 0, 400, 28));
    const QRegion region = n_cst_gdi32::windowRegion(kWindow);
    // Only the top corners are checked for rounding by contrast: the top left pixel is cut away,
    // while both bottom corners belong to the window.
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 299)));
    EXPECT_TRUE(region.contains(QPoint(399, 299)));
    EXPECT_TRUE(region.contains(QPoint(200, 0)));
}

TEST(Gdi32, CaptionBarIsComposedFromTheSkinColumns)
{
    n_cst_gdi32 g;
    const QPixmap skin = columnSkin();
    const QRect bar(0, 0, 380, 28);
    g.of_draw_caption_bar(true, skin, bar);
    QImage img = g.captionBuffer().toImage();
    EXPECT_EQ(columnAt(img, 0), 1); // the left piece starts one column in
    EXPECT_EQ(columnAt(img, 139), 140);
    // These columns fit a tile of 80 starting at skin column 80: x = 150 is 10 into the run and
    // gives 90, while x = 225 is 85 into it, wraps to 5 and gives 85.
    EXPECT_EQ(columnAt(img, 150), 90); // tiles from 140 on
    EXPECT_EQ(columnAt(img, 225), 85);
    // The right piece takes skin columns 140 to 239, so x = 300, which is 20 into it, shows 160.
    EXPECT_EQ(columnAt(img, 300), 160); // the right piece covers 280 … 379
    EXPECT_EQ(columnAt(img, 379), 239);

    // An inactive window reads 240 further right.
    g.of_draw_caption_bar(false, skin, bar);
    // toImage() returns a copy, so the buffer has to be fetched again after each drawing call.
    img = g.captionBuffer().toImage();
    EXPECT_EQ(columnAt(img, 0), 241);
    EXPECT_EQ(columnAt(img, 379), 479);
    EXPECT_EQ(g.captionBuffer().size(), QSize(380, 28));

    // Buttons: rectangles in the array and glyphs from the window's top.
    std::array<QRect, 4> parts;
    // A marker value shows whether the call writes an entry. The first call draws just the close
    // button and must leave the marker in place.
    const QRect untouched(1, 2, 3, 4);
    parts[1] = parts[2] = untouched;
    const QSize window(380, 200);
    g.of_draw_caption_buttons(true, skin, parts, window, true, false);
    EXPECT_EQ(parts[3], QRect(352, 5, 21, 21));
    EXPECT_EQ(parts[1], untouched);
    // Row 1 lies above the button's rectangle, which starts at 5, yet already shows the glyph.
    EXPECT_EQ(columnAt(g.captionBuffer().toImage(), 352, 1), 480);
    g.of_draw_caption_buttons(false, skin, parts, window, false, true);
    img = g.captionBuffer().toImage();
    EXPECT_EQ(parts[1], QRect(306, 5, 21, 21));
    EXPECT_EQ(columnAt(img, 306), 830); // minimise, inactive
    EXPECT_EQ(columnAt(img, 329), 730); // restore, inactive, for a maximised window
    g.of_draw_caption_buttons(true, skin, parts, window, false, false);
    EXPECT_EQ(columnAt(g.captionBuffer().toImage(), 329), 580);
}

TEST(Gdi32, FrameBordersNestFourColoursOnBothSidesAndTheBottom)
{
    n_cst_gdi32 g;
    QImage img(kWindow, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Red sits in the low byte, so 0x0000FF is red; the list runs from the outermost line inwards.
    const std::array<quint32, 4> colors = {0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
    const QColor c[4] = {Qt::red, Qt::green, Qt::blue, Qt::black};
    g.of_draw_frame_borders(p, kWindow, colors);
    p.end();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(QColor(img.pixel(k, 100)), c[k]) << k;
        EXPECT_EQ(QColor(img.pixel(399 - k, 100)), c[k]) << k; // mirrored
        EXPECT_EQ(QColor(img.pixel(200, 299 - k)), c[k]) << k;
    }
    // Nothing above the caption bar's lower edge, nor on the top.
    EXPECT_EQ(QColor(img.pixel(0, 27)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(200, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(4, 100)), QColor(Qt::white));
}

TEST(Gdi32, KeyColourDrawingAndGreyCopies)
{
    struct Case {
        quint32 color;
        int grey;
    };
    // The three primaries add up to 255 (77 + 150 + 28), which agrees with white staying 255.
    for (const Case& c : {Case{0x0000FF, 77}, {0x00FF00, 150}, {0xFF0000, 28}, {0xFFFFFF, 255}, {0, 0}})
        EXPECT_EQ(n_cst_gdi32::greyOf(c.color), c.grey) << c.color;
    // 65793 is 0x010101, so the product repeats v in all three channels: 200 becomes 0xC8C8C8. A
    // grey must come out as itself.
    for (int v : {1, 64, 128, 200, 254}) EXPECT_EQ(n_cst_gdi32::greyOf(quint32(v) * 65793u), v);

    QImage src(4, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 255)); // the key colour
    src.setPixel(1, 0, qRgb(255, 0, 0));
    src.setPixel(2, 0, qRgb(0, 255, 0));
    src.setPixel(3, 0, qRgb(255, 0, 255));
    const QImage grey = n_cst_gdi32::of_create_gray_bitmap(src, 0xFF00FF);
    // The key colour is left as it is, so the grey copy can still be drawn with the same key.
    EXPECT_EQ(QColor(grey.pixel(0, 0)), QColor(255, 0, 255));
    EXPECT_EQ(QColor(grey.pixel(1, 0)), QColor(77, 77, 77));
    EXPECT_EQ(QColor(grey.pixel(2, 0)), QColor(150, 150, 150));
    EXPECT_EQ(QColor(src.pixel(1, 0)), QColor(255, 0, 0)); // the given one stays

    QImage dest(4, 1, QImage::Format_RGB32);
    dest.fill(Qt::white);
    QPainter p(&dest);
    n_cst_gdi32::of_draw_transparent(p, src, QRect(0, 0, 4, 1), 0, 0, 0xFF00FF);
    p.end();
    // Under key-coloured pixels the white of the destination survives.
    EXPECT_EQ(QColor(dest.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(dest.pixel(1, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(dest.pixel(3, 0)), QColor(Qt::white));
}

TEST(Gdi32, BlankTitlesDrawNothing)
{
    QImage img(200, 30, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    n_cst_gdi32::of_draw_text(p, QStringLiteral("   "), 0xFFFFFF, 0, QRect(0, 0, 200, 30));
    p.end();
    for (int x = 0; x < 200; x += 7) ASSERT_EQ(QColor(img.pixel(x, 6)), QColor(Qt::black));
    EXPECT_FALSE(n_cst_gdi32::of_draw_icon(QStringLiteral("pics\\missing.ico"), p, 0, 0));
}
