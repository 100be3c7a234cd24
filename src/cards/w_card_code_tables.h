#pragma once
// The card code tables: types, states, levels, goods units, vehicle
// categories.
#include "grid/kit/code_name_table_window.h"

namespace cards {

class w_card_type_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_card_type_weihu();
};

class w_card_state_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_card_state_weihu();
    // The states the desks need (启用, 禁用, 挂失, 退卡) stay as they are:
    // neither deleted nor renamed.
    bool saveRows() override;
    bool deleteRow() override;

private:
    // Refused with its box when the row renames a state the desks need.
    bool deskStateTouched(long row);
    static QString deskStateRefusal(const QString& state);
};

class w_card_level_weihu : public kit::CodeNameTableWindow {
    Q_OBJECT
public:
    w_card_level_weihu();
};

class w_goods_unit : public kit::CodeNameTableWindow {
    Q_OBJECT
public:
    w_goods_unit();
};

// One vehicle category at a time, paged with cb_2 (previous) and cb_3
// (next, also F5); Esc closes.
class w_cheliangfeilei_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_cheliangfeilei_weihu();
    Q_INVOKABLE bool previousRecord();
    Q_INVOKABLE bool nextRecord();
};

} // namespace cards
