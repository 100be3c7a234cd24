#pragma once
// The skinned window ancestor: without a system frame, the window paints its
// own caption bar cut from the skin's caption picture (background, icon,
// title, minimise, maximise/restore and close buttons with hover pictures),
// four border lines on its left, right and bottom edges and rounded top
// corners. The skin is a section of "content.ini" named by skin_name; every
// load records the section as [General] skin. Without a loadable caption
// picture the window keeps the system frame.
//
// Descendants put their controls on workspace(), which lies inside the
// caption and the borders.
#include "runtime/window.h"
#include "ui/n_cst_gdi32.h"

#include <QPixmap>
#include <QRect>
#include <array>

namespace ui {

class w_anc_xe : public rt::Window {
    Q_OBJECT
public:
    // Caption parts: 1 band, 2 minimise, 3 maximise/restore, 4 close.
    enum Part { None = 0, Band = 1, MinButton = 2, MaxButton = 3, CloseButton = 4 };
    static constexpr int kCaptionMetric = 19;        // the caption height metric
    static constexpr int kBand = kCaptionMetric + 9; // height of the caption band
    static constexpr int kBorder = 4;                // the sizing frame

    explicit w_anc_xe(const QString& className, rt::WindowType type = rt::WindowType::Popup, QWidget* parent = nullptr);

    void open() override;
    void onClose() override;

    void of_load_skin(const QString& ini, const QString& section);
    void of_init_skin();
    void of_release_skin();
    void of_paint_caption(bool active);
    void of_set_window_state(Qt::WindowState state);

    bool skinned() const { return !il_caption_bitmap.isNull(); }
    QWidget* workspace() const { return workspace_; }
    // The caption part's rectangle (window pixels, edges included); empty when unset.
    QRect part(int index) const { return istr_part[index]; }
    int hitTest(QPoint windowPos) const; // 0 none or a Part
    int hotPart() const { return il_hot_part; }
    int titleAlign() const { return ii_title_align; }
    std::array<quint32, 4> borders() const { return {il_border1, il_border2, il_border3, il_border4}; }
    // The composed caption band, for painting checks.
    const QPixmap& captionBuffer() const { return il_buffer; }

    bool minBox = true;
    bool maxBox = true;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void applyFrame(bool frameless);
    void placeWorkspace();
    Qt::Edges edgesAt(QPoint p) const;

    int ii_title_align = 0;
    QString is_caption_picture;
    QPixmap il_caption_bitmap;
    n_cst_gdi32 gdi_; // draws the caption band and the frame
    QPixmap il_buffer;
    quint32 il_border1 = 0, il_border2 = 0, il_border3 = 0, il_border4 = 0;
    std::array<QRect, 5> istr_part{};
    static constexpr std::array<int, 4> il_hover_x{480, 530, 580, 630}; // close, restore, maximise, minimise
    int il_hot_part = 0;
    int pressedPart_ = 0;
    QWidget* workspace_;
    // Moving and sizing by hand where no window manager does it.
    QPoint dragFrom_;
    QRect dragGeometry_;
    Qt::Edges dragEdges_;
    bool dragging_ = false;
};

} // namespace ui
