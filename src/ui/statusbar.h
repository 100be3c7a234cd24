#pragma once
// The status bar: a row of panels, each a small picture and a text in a
// sunken frame, with a size grip at the right end while the window is not
// maximised. Panels are registered once and count from 1; a rebuild lays
// them all out again and repaints the bar once.
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

namespace ui {

struct us_font_statusbar {
    QString face;      // "宋体" when empty
    int alignment = 0; // 0 left, 1 right, 2 centre
    int size = 0;      // points; 9 when 0
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;
    bool underline = false;
    quint32 color = 0; // colour code; the window-text colour when 0
};

struct us_statusbar_panel {
    QString text;
    int width_mode = 0; // 0: width in pixels; otherwise a share of the bar
    double width = 0;
    int extra_width = 0;      // pixels; 19 when 0
    bool has_picture = false; // worked out from picture on registration
    QString picture;          // a file, relative to the program's folder
    us_font_statusbar font;
    QString pointer; // "HyperLink!", "Hand!", "Cross!", … or empty
};

class uo_pfc_statusbar : public QWidget {
    Q_OBJECT
public:
    explicit uo_pfc_statusbar(QWidget* parent = nullptr);

    int dock_mode = 1;
    // The bar's and its frames' background, as a colour code.
    quint32 bar_color = 0x04000000;

    // Appends the panels; answers how many were given.
    int of_set_panels(const QList<us_statusbar_panel>& panels);
    // Appends one panel; answers the new panel count.
    int of_add_panel(const us_statusbar_panel& panel);
    // 1 when the panel exists and shows the text, -1 otherwise.
    int of_set_panel_text(int panel, const QString& text);
    void of_resize();
    // 1 when the bar was moved or sized (or the mode is not 1), 0 otherwise.
    int of_dock(int mode);
    int of_build_panels();

    int panelCount() const { return int(panels_.size()); }
    const us_statusbar_panel& panel(int n) const { return panels_[n - 1]; }
    bool parentMaximized() const { return parent_maximized; }

    // The laid-out pieces of panel n, in layout units.
    struct Geometry {
        int left = 0, right = 0, indent = 0;
        QRect picture; // empty without a picture
        QRect text;
        bool gripRoom = false;
    };
    Geometry panelGeometry(int n) const { return geometry_[n - 1]; }
    bool hasSizeGrip() const { return grip_; }
    int rebuilds() const { return rebuilds_; }
    // The panel whose picture or text is at a point (pixels), or 0.
    int panelAt(const QPoint& pixels) const;

signals:
    void ue_panel_clicked(int panel);
    void ue_panel_doubleclicked(int panel);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void of_normalize_panels(int first, int last);
    int panelWidth(int i, int avail) const;

    QList<us_statusbar_panel> panels_;
    QList<Geometry> geometry_;
    QList<QPixmap> pictures_;
    bool parent_maximized = false;
    bool grip_ = false;
    int builtWidth_ = -1, builtY_ = -1;
    int rebuilds_ = 0;
};

} // namespace ui
