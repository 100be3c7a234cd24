#pragma once
// The goods category and goods discount code tables: the code table form
// saved by the code-and-name save, its delete the grid delete button.
#include "grid/kit/code_name_save.h"
#include "grid/kit/code_table_window.h"

namespace goods {

using kit::checkCodesAndNames;
using kit::CodeNameCheck;
using kit::CodeNameProblem;
using kit::CodeNameTable;
using kit::CodeNameTexts;
using kit::saveCodesAndNames;

class GoodsCodeTable : public kit::CodeTableWindow {
    Q_OBJECT
public:
    GoodsCodeTable(const QString& className, const QString& title, const QString& dataObject, CodeNameTable table,
                   CodeNameTexts texts);
    bool saveRows() override;
    bool deleteRow() override;

private:
    CodeNameTable table_;
    CodeNameTexts texts_;
};

class w_goods_basic_type : public GoodsCodeTable {
    Q_OBJECT
public:
    w_goods_basic_type();
};

class w_goods_sales_zhekou : public GoodsCodeTable {
    Q_OBJECT
public:
    w_goods_sales_zhekou();
};

} // namespace goods
