#pragma once
// The ancestor of the dialogs that keep their controls in proportion: on
// open it centres the window on the screen and records each control's place
// and size as fractions of the workspace; every resize re-places the
// controls from those fractions alone, so the layout depends only on the
// last size.
#include "runtime/window.h"

#include <QPointer>
#include <optional>

namespace grid {

// The property that keeps a control's fractions, away from anything the
// operator sees or edits.
inline constexpr const char* kRelativeGeometry = "autosizeGeometry";

// The kind of a control as the ancestor handles it ("CheckBox", "Line",
// "Oval" …): a "controlKind" property names it, otherwise its Qt class
// decides; "" for objects that are not controls.
QString controlKind(const QObject* control);
// Four fractions rounded to three decimals, joined by "/".
QString relativeGeometryText(int a, int b, int c, int d, int workWidth, int workHeight);
// A fraction scaled by a dimension in single precision, cut toward zero.
int scaledValue(float part, int dimension);
// Splits text at "/" into up to four parts; an empty text leaves them as
// they are, missing parts become nullopt, a blank last piece is dropped.
void splitGeometry(const QString& text, std::optional<QString>& p1, std::optional<QString>& p2, std::optional<QString>& p3,
                   std::optional<QString>& p4);

// A line's end points in units: properties beginX, beginY, endX, endY, or
// for a line drawn as a widget its middle line.
struct LinePoints {
    int beginX = 0, beginY = 0, endX = 0, endY = 0;
};
LinePoints linePoints(const QObject* line);
void setLinePoints(QObject* line, const LinePoints& p);

class w_autosize_other : public rt::Window {
    Q_OBJECT
public:
    explicit w_autosize_other(const QString& className, rt::WindowType type = rt::WindowType::Response,
                              QWidget* parent = nullptr);

    void open() override;
    void onResize(int newWidth, int newHeight) override;

    Q_INVOKABLE void ue_position();
    int of_noop() { return 1; }
    int of_center_on_screen();

    // The controls the window places itself (its Control array), in creation order.
    QList<QObject*> controlArray() const;

    QPointer<QWidget> i_checkbox, i_radiobutton, i_commandbutton, i_datawindow, i_dropdownlistbox, i_dropdownpicturelistbox,
        i_editmask, i_groupbox, i_hscrollbar, i_listbox, i_listview, i_multilineedit, i_picture, i_picturebutton,
        i_picturelistbox, i_singlelineedit, i_tab, i_treeview, i_userobject, i_vscrollbar, i_graph, i_olecontrol,
        i_richtextedit, i_statictext;
    QPointer<QObject> i_line;

    // Sets the working reference of the kind to the control.
    void remember(const QString& kind, QObject* control);
};

// Gives an existing window the same behaviour (for windows of modules that
// cannot derive from the ancestor): centres and records now, re-places on
// every resize.
void attachAutosize(rt::Window* window);

} // namespace grid
