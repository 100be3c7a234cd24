#pragma once
// The goods category and goods discount code tables.
#include "grid/kit/code_name_table_window.h"

namespace goods {

class w_goods_basic_type : public kit::CodeNameTableWindow {
    Q_OBJECT
public:
    w_goods_basic_type();
};

// A rate outside (0, 100] is refused where it is typed and at the save.
class w_goods_sales_zhekou : public kit::CodeNameTableWindow {
    Q_OBJECT
public:
    w_goods_sales_zhekou();
    bool saveRows() override;
};

} // namespace goods
