#pragma once
// A push button that draws itself: caption in any colour (engraved when
// disabled), an optional picture per look, a one-pixel raised or sunken
// edge, flat if asked. Its looks: normal, hot (pointer over it), pressed.
// clicked() is posted, so a handler may close the window that holds it.
#include "grid/wfc_n_tooltip.h"

#include <QPixmap>
#include <QWidget>

namespace grid {

class pfc_button : public QWidget {
    Q_OBJECT
public:
    enum class Look { Normal, Hot, Pressed };
    explicit pfc_button(const QString& text = {}, QWidget* parent = nullptr);

    // Design-time settings; set before the button is shown.
    QString is_text;
    QString is_tip_text; // registered at construction when not empty
    QString is_picture, is_picture_hot, is_picture_disabled;
    bool ib_default = false; // Enter on the button clicks it
    bool ib_cancel = false;  // Esc on the button raises ue_cancel
    bool ib_flat = false;    // no edge at rest
    QColor il_text_color = Qt::black;

    // Applies the settings above (texts, pictures, tip).
    void of_setup();
    void of_set_enabled(bool enabled);
    bool of_is_enabled() const { return enabled_; }
    // Changes the text of a registered tip; no tip was registered, nothing.
    void of_set_tooltip(const QString& text);
    Look look() const { return look_; }
    int tipId() const { return ii_tip_id; }
    // The button's tips; every mouse move over it is relayed to them.
    wfc_n_tooltip inv_tooltip;
    bool captured() const { return captured_; }
    QSize sizeHint() const override;

signals:
    void clicked();
    void ue_cancel();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setLook(Look look);
    void postClicked();
    void release();
    QPixmap pictureFor(Look look) const;

    bool enabled_ = true;
    bool captured_ = false;
    int ii_tip_id = 0; // 0: no tip registered
    Look look_ = Look::Normal;
    QPixmap normal_, hot_, disabled_;
};

} // namespace grid
