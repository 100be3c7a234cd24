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

// An edit whose text was just refused: the keyboard back in it and the text
// selected, so what is typed next replaces the refused text instead of
// joining it. Every refusal of a typed field ends with it.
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
