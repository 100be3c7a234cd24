#pragma once
// The goods category and goods discount code tables.
#include "grid/kit/code_name_table_window.h"

#include <optional>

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
    bool deleteRow() override;

private:
    // The rate refused last, in its row: leaving the field with it still
    // there, or deleting its row, does not refuse it again; a save does.
    struct Refused {
        long row = 0;
        QString text;
    };
    std::optional<Refused> refused_;
};

} // namespace goods
