#pragma once
// The member pickers of the body-test and training-plan forms: a card
// chosen from the list of members is handed back to the form.
#include "grid/kit/picker_window.h"

namespace reports {

class MemberPicker : public kit::PickerWindow {
    Q_OBJECT
public:
    explicit MemberPicker(const QString& className);
};

} // namespace reports
