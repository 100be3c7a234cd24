#pragma once
// The numbers a settings grid keeps (a level's discount, an operator's
// switch, a card type's factor): each column is read as every typed number
// is and refused where it is typed, in words that name the fault, unless it
// is a value the rule that reads the setting takes. The save refuses a
// changed row that holds one it would not take, however it got there.
#include "club/amounts.h"

#include <QString>
#include <vector>

namespace rt {
class DataWindow;
}

namespace kit {

struct SettingColumn {
    QString column;
    QString label; // as the refusal names the field
    club::NumberRule rule;
    bool required = false; // an empty item refused too
};

// Refuses a typed number of the columns the rules refuse (with the box
// club::kRangeTitle, club::typedSettingRefusal); a text column keeps the
// number as settingNumberText writes it ("１" is kept as "1").
void refuseSettingsTyped(rt::DataWindow* dw, std::vector<SettingColumn> columns);
// The first row changed since the read that holds a setting the rules
// refuse, refused with its box and the keyboard in the item; 0 when none.
long refuseChangedSettings(rt::DataWindow* dw, const std::vector<SettingColumn>& columns);

} // namespace kit
