#pragma once
// The member pickers of the body-test and training-plan forms: a card
// chosen from the list of members is handed back to the form. cb_2, or Enter
// in sle_1, narrows the list to the cards whose number holds the text, and
// the list stays so until the next search; cb_save or a double-click take
// the list's current card.
#include "grid/kit/controls.h"
#include "grid/kit/picker_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace reports {

class MemberPicker : public kit::PickerWindow {
    Q_OBJECT
public:
    explicit MemberPicker(const QString& className);
    // cb_2 and Enter in sle_1: an empty text is refused with a box and
    // leaves the list as it was.
    Q_INVOKABLE bool search();
    // cb_save: the current card; nothing on an empty list.
    Q_INVOKABLE bool confirm();

private:
#define REPORTS_MEMBER_PICKER_CONTROLS(X)                   \
    X(QLabel, st_1, 40, 1540, 300, 80, "卡号：", 0)         \
    X(QLineEdit, sle_1, 360, 1530, 800, 92, "", 1)          \
    X(QPushButton, cb_2, 1180, 1530, 300, 92, "查找", 2)    \
    X(QPushButton, cb_save, 1520, 1530, 300, 92, "确定", 3) \
    X(QPushButton, cb_1, 1860, 1530, 300, 92, "关闭", 4)
    KIT_CONTROL_MEMBERS(REPORTS_MEMBER_PICKER_CONTROLS)
};

} // namespace reports
