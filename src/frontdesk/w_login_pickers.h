#pragma once
// The entry window's pick lists: members and hand tags, narrowed by a text
// that a row's number must contain (Enter in sle_1 or cb_2); a choice
// (cb_save, Enter or a double-click in the list) hands the number back.
#include "grid/kit/controls.h"
#include "grid/kit/picker_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class uo_commandbutton;
}
namespace frontdesk {

class SearchPicker : public kit::PickerWindow {
    Q_OBJECT
public:
    SearchPicker(const QString& className, const QString& title, const QString& dataObject, const QString& emptySearch);
    void open() override;
    Q_INVOKABLE bool search();
    // The search is a card's number: a card read into it is its whole text.
    SearchPicker* searchingCards();

private:
#define FRONTDESK_PICKER_CONTROLS(X)                              \
    X(ui::uo_commandbutton, cb_2, 1200, 1530, 300, 92, "查找", 2) \
    X(QLineEdit, sle_1, 400, 1530, 780, 92, "", 1)                \
    X(QLabel, st_1, 40, 1540, 340, 80, "查找：", 0)               \
    X(ui::uo_commandbutton, cb_1, 1880, 1530, 300, 92, "关闭", 4) \
    X(ui::uo_commandbutton, cb_save, 1540, 1530, 300, 92, "选择", 3)
    KIT_CONTROL_MEMBERS(FRONTDESK_PICKER_CONTROLS)
    QString emptySearch_;
};

} // namespace frontdesk
