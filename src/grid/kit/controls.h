#pragma once
// Controls from a table. A window lists its controls once, in its header:
//
//     #define W_EXAMPLE_CONTROLS(X)
//         X(QLabel,      st_1, 100, 100, 300, 80, "名称：", 0)
//         X(QLineEdit,   sle_1, 420, 90, 800, 92, "", 1)
//         X(QPushButton, cb_1, 420, 300, 330, 104, "确定", 2)
//
// (each line but the last ending in a backslash)
//
// with kind, name, geometry in layout units (x, y, width, height), text and
// tab order (0: reached by click only). KIT_CONTROL_MEMBERS(W_EXAMPLE_CONTROLS)
// in the class declares the members, KIT_CREATE_CONTROLS(W_EXAMPLE_CONTROLS)
// in the constructor creates them, named after their members, placed, with
// their texts and in their tab order.
#include "runtime/dialogs.h"

#include <QRect>
#include <QString>
#include <vector>

class QLineEdit;

class QAbstractButton;
class QWidget;

namespace kit {

// The creation side of a control table.
class ControlBuilder {
public:
    explicit ControlBuilder(QWidget* window) : window_(window) { }
    template <class Kind> Kind* add(const char* name, QRect units, const char* text, int tab)
    {
        auto* c = new Kind(window_);
        setUp(c, name, units, text, tab);
        return c;
    }
    // Links the controls with a tab order into one chain, lowest first.
    void finish();

private:
    void setUp(QWidget* c, const char* name, QRect units, const char* text, int tab);
    QWidget* window_;
    std::vector<std::pair<int, QWidget*>> tabbed_;
};

// A control's text as its kind shows it: a label's or a button's text, an
// edit's contents, a group box's title.
void setControlText(QWidget* control, const QString& text);

// Return or Enter in window presses the focused button, else button. Esc
// and other keys can be bound the same way; a disabled button is not pressed.
void setDefaultButton(QWidget* window, QAbstractButton* button);
void bindKey(QWidget* window, int key, QAbstractButton* button);

// A dialog whose controls are laid out by fixed geometries keeps its size:
// it cannot be maximised or resized.
void fixSize(QWidget* window);

// Why a typed text is refused, as its box says it.
struct Refusal {
    QString title;
    QString text;
    rt::Icon icon = rt::Icon::Information;
};

// Every refusal of a typed field: the box says why, and once it is answered
// the keyboard is back in field with its text selected, so what is typed
// next replaces the refused text instead of joining it, wherever the
// keyboard was when the refusal came (a button that was pressed, the field
// itself, nowhere).
void refuse(QLineEdit* field, const Refusal& why);

// The keyboard back in field with its text selected, with no box: a number
// kept for the next read to replace, a refusal the box of which has been
// answered elsewhere.
void refusedIn(QLineEdit* field);

// What the operator can change in the controls under a widget (edits,
// check and radio boxes, combo and spin boxes; not a grid's editors), kept
// while they show what is stored: a settings window without a grid tells
// from it whether it holds changes not yet saved.
class ShownValues {
public:
    explicit ShownValues(const QWidget* controls) : controls_(controls) { }
    // The controls show what is stored (just read, or just saved).
    void keep();
    bool changed() const;

private:
    QString now() const;
    const QWidget* controls_;
    QString kept_;
};

} // namespace kit

#define KIT_CONTROL_MEMBER_(kind, name, x, y, w, h, text, tab) kind* name = nullptr;
#define KIT_CONTROL_CREATE_(kind, name, x, y, w, h, text, tab) \
    name = kitControls_.add<kind>(#name, QRect(x, y, w, h), text, tab);
#define KIT_CONTROL_MEMBERS(LIST) LIST(KIT_CONTROL_MEMBER_)
#define KIT_CREATE_CONTROLS(LIST)               \
    do {                                        \
        kit::ControlBuilder kitControls_(this); \
        LIST(KIT_CONTROL_CREATE_)               \
        kitControls_.finish();                  \
    } while (false)
