#pragma once
// A push button with a picture at the left of its face and the caption moved
// right by three blanks. While the button is held (mouse or Space) the
// picture sits 3 units lower and to the right. The arrow keys move the
// focus on (down, right) or back (up, left); Enter clicks. Every click runs
// ue_click at once and then, queued, the object's clicked().
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {

class pfc_picture_command_button : public QWidget {
    Q_OBJECT
public:
    explicit pfc_picture_command_button(QWidget* parent = nullptr);

    QLabel* uo_bitmap = nullptr;
    QPushButton* command_button = nullptr;

    // Applied by constructor(); later changes by of_set_face / of_resize_button.
    QString is_text;
    QString is_picture; // a .gif/.bmp/.jpg file or a stock name ending in "!"
    bool ib_default = false;
    bool ib_cancel = false;
    int ii_width = 0; // pixels; 0 takes the object's own size
    int ii_height = 0;

    // Lays the object out and applies its face. Call once, after placing it.
    void constructor();
    void of_resize_button(int widthPixels, int heightPixels);
    void of_set_face();
    void of_set_enabled(bool enabled);

    // The picture's home position in layout units; pressed is 3 units further.
    QPoint homePosition() const { return {int(il_picture_x), int(il_picture_y)}; }
    // Where the picture is now, in layout units.
    QPoint picturePosition() const { return at_; }
    // Whether is_picture names a picture the face shows.
    static bool acceptedPicture(const QString& picture);

    bool mousePressed() const { return ib_mouse_pressed; }
    bool keyPressed() const { return ib_key_pressed; }

signals:
    void clicked();

protected:
    virtual void ue_click() { }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ue_size(int widthUnits, int heightUnits);
    void placePicture(bool pressed);
    void buttonClicked();

    long il_picture_x = 0;
    long il_picture_y = 0;
    bool ib_mouse_pressed = false;
    bool ib_key_pressed = false;
    QPoint at_;
};

} // namespace ui
