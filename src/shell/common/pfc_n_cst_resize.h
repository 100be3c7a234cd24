#pragma once
// The resize service: a window registers its controls with the way each one
// follows the window's size and hands every new size to the service, which
// moves and sizes the controls. Windows of other modules create it by class
// name ("pfc_n_cst_resize") and call its functions by name.
//
// Objects it can lay out:
//  - any QWidget control ("dragobject!");
//  - a drawing shape: a QWidget whose property "geometryKind" is "oval!",
//    "rectangle!" or "roundrectangle!";
//  - a line: any QObject whose property "geometryKind" is "line!" and which
//    has the int properties beginX, beginY, endX, endY in layout units.
// A frame's MDI area is "mdiclient!" and cannot be registered.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace shell {

struct str_resize_entry {
    QPointer<QObject> control; // empty in a free entry, or once the control is gone
    QString class_name;
    QString kind;
    bool scale = false;
    bool move_x = false;
    bool move_y = false;
    bool scale_width = false;
    bool scale_height = false;
    float x = 0; // for a line: begin x, begin y, end x, end y
    float y = 0;
    float width = 0;
    float height = 0;
    qint16 taken_width = 0; // size the control took itself when larger than asked
    qint16 taken_height = 0;
    qint16 move_x_percent = 0;
    qint16 move_y_percent = 0;
    qint16 scale_width_percent = 0;
    qint16 scale_height_percent = 0;
};

class pfc_n_cst_resize : public QObject {
    Q_OBJECT
public:
    explicit pfc_n_cst_resize(QObject* parent = nullptr);

    // 1 on success, -1 when refused; every refusal leaves the service as it was.
    Q_INVOKABLE int of_apply_resize(uint sizeType, int newWidth, int newHeight);
    Q_INVOKABLE int of_remove_control(QObject* control);
    Q_INVOKABLE QString of_geometry_kind(QObject* object) const;
    Q_INVOKABLE int of_register_method(QObject* control, const QString& method);
    Q_INVOKABLE int of_set_least_size(int width, int height);
    Q_INVOKABLE int of_set_base_size(int width, int height);
    int of_get_bounds(const QList<QObject*>& objects, int& left, int& top, int& right, int& bottom) const;
    Q_INVOKABLE int of_resize_registered(int newWidth, int newHeight);
    Q_INVOKABLE int of_register_entry(QObject* control, bool scale, int moveXPercent, int moveYPercent,
                                      int scaleWidthPercent, int scaleHeightPercent);
    Q_INVOKABLE int of_register_percent(QObject* control, int moveXPercent, int moveYPercent, int scaleWidthPercent,
                                        int scaleHeightPercent);

    // The service's state. -1, -1 as base size means "no base size yet".
    long il_least_width = 0;
    long il_least_height = 0;
    long il_base_width = -1;
    long il_base_height = -1;
    // A stored coordinate within this many units of the control's actual one
    // still counts as the same place, so fractions carry over between passes.
    qint16 ii_tolerance = 1;
    QList<str_resize_entry> istr_entries;

private:
    bool hasBaseSize() const { return il_base_width != -1 || il_base_height != -1; }
};

// Places a control in layout units and remembers the exact units, so that the
// resize service reads back what was set rather than a value rounded through
// pixels.
void placeUnits(QWidget* control, int x, int y, int width, int height);

} // namespace shell
