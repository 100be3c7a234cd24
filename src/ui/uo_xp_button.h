#pragma once
// A push button made of three pictures side by side (left end, a middle
// piece stretched to the width, right end) with a caption over the middle.
// Five looks swap all three pictures at once: "pics\xp\xp_button_" + state +
// "_1.bmp" / "_2.bmp" / "_3.bmp" for the states 1 idle, 2 mouse over,
// 3 pressed, 4 disabled, 5 emphasised idle. The middle piece handles the
// mouse and raises ue_clicked on the left-button release; the mouse is given
// back before the click's action runs.
#include <QWidget>

class QLabel;

namespace ui {

class uo_xp_button : public QWidget {
    Q_OBJECT
public:
    explicit uo_xp_button(QWidget* parent = nullptr);

    void of_set_state(QChar state);
    void of_show_hover();
    void of_show_normal();
    void of_show_pressed();
    void of_set_caption(const QString& text);
    void of_set_enabled(bool enabled);
    void of_set_default_look(bool on);

    Q_INVOKABLE void ue_clicked() { emit clicked(); }
    // Lays the pieces out for the button's width (run once it is placed).
    void constructor();

    QChar state() const { return state_; }
    QString caption() const;
    QLabel* middle() const { return p_bkd; }
    bool hovering() const { return sb_hover; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QLabel* p_bkd;
    QLabel* p_right;
    QLabel* p_left;
    QLabel* st_1;
    bool ib_default_look = false;
    QChar state_;
    bool sb_hover = false; // each button its own, so one button never blocks another's hover look
};

} // namespace ui
