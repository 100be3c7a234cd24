#pragma once
// The goods category and goods discount code tables.
#include "grid/kit/code_name_table_window.h"

namespace goods {

class w_goods_basic_type : public kit::CodeNameTableWindow {
    Q_OBJECT
public:
    w_goods_basic_type();
};

// The rate is a text as typed: nothing prices with this table. Its close
// drops unsaved rows without a question.
class w_goods_sales_zhekou : public kit::CodeNameTableWindow {
    Q_OBJECT
public:
    w_goods_sales_zhekou();
};

} // namespace goods
