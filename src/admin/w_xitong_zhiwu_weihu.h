#pragma once
// The staff job titles: a code table whose save first checks every changed
// row for a code and a name, neither held by another job title.
#include "grid/kit/code_table_window.h"

namespace admin {

class w_xitong_zhiwu_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_xitong_zhiwu_weihu();
    Q_INVOKABLE bool saveRows() override;
};

} // namespace admin
