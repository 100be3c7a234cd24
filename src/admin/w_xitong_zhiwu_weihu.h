#pragma once
// The staff job titles: a code table whose save first checks every changed
// row for a code and a name, neither held by another job title.
#include "grid/kit/code_table_window.h"

#include <optional>

namespace admin {

class w_xitong_zhiwu_weihu : public kit::CodeTableWindow {
    Q_OBJECT
public:
    w_xitong_zhiwu_weihu();
    // In place of the form's plain save and its delete-then-save.
    Q_INVOKABLE bool saveRows();
    Q_INVOKABLE bool deleteRow();

private:
    struct Refusal {
        long row;
        QString column;
        QString message;
    };
    // Every changed row needs a code and a name that no other job title
    // holds once the save is done; the first row that fails, if any.
    std::optional<Refusal> firstRefusal() const;
};

} // namespace admin
