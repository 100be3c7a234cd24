#pragma once
// The card code tables: types, states, levels, goods units, vehicle
// categories.
#include "grid/kit/code_name_table_window.h"

namespace cards {

class w_card_type_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_card_type_weihu() :
        CodeTableWindow(QStringLiteral("w_card_type_weihu"), QStringLiteral("卡类型维护"), QStringLiteral("d_card_type"))
    { }
};

class w_card_state_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_card_state_weihu() :
        CodeTableWindow(QStringLiteral("w_card_state_weihu"), QStringLiteral("卡状态维护"), QStringLiteral("d_card_state"))
    { }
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
