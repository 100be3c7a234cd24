#pragma once
// The accident register entry: one new accident per form. The plate is
// required; a registration number, when given, must not be stored yet
// (compared without surrounding blanks).
#include "grid/kit/controls.h"
#include "grid/kit/forms.h"

class QLabel;

namespace cards {

class w_shigu_dengji : public kit::RecordEntryWindow {
    Q_OBJECT
public:
    w_shigu_dengji();
    void open() override;

protected:
    bool checkRecord() override;

#define W_SHIGU_DENGJI_CONTROLS(X) X(QLabel, st_3, 60, 40, 1600, 110, "事故登记", 0)
    KIT_CONTROL_MEMBERS(W_SHIGU_DENGJI_CONTROLS)
};

} // namespace cards
