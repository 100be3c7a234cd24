#pragma once
// The member pickers of the body-test and training-plan forms: a card
// chosen from the list of members is handed back to the form. Typing in
// sle_1 goes to the first card that begins with the text, else to the first
// that holds it; cb_save, Enter or a double-click in the list take it.
#include "grid/kit/controls.h"
#include "grid/kit/picker_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace rt { class DataCore; }

namespace reports {

// The first row whose column begins with typed, else, when anywhere, the
// first that holds it; 0 for none. Compared in code, never through an
// expression.
long findTyped(const rt::DataCore* dw, const QString& column, const QString& typed, bool anywhere);

class MemberPicker : public kit::PickerWindow {
    Q_OBJECT
public:
    explicit MemberPicker(const QString& className);
    // cb_2 and Enter in sle_1: an empty text is refused with a box.
    Q_INVOKABLE bool search();

private:
    // Highlights the card found for the text; none highlighted when none.
    bool goTo(const QString& typed);

#define REPORTS_MEMBER_PICKER_CONTROLS(X)                      \
    X(QLabel, st_1, 40, 1540, 300, 80, "卡号：", 0)            \
    X(QLineEdit, sle_1, 360, 1530, 800, 92, "", 1)             \
    X(QPushButton, cb_2, 1180, 1530, 300, 92, "查找", 2)       \
    X(QPushButton, cb_save, 1520, 1530, 300, 92, "确定", 3)    \
    X(QPushButton, cb_1, 1860, 1530, 300, 92, "关闭", 4)
    KIT_CONTROL_MEMBERS(REPORTS_MEMBER_PICKER_CONTROLS)
};

} // namespace reports
