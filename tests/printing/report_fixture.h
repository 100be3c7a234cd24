#pragma once
// A report on 800 x 1000 pixel paper, ten rows of 70 a page (25 rows make
// three pages), its page number printed in the footer as "page N".
#include <QString>

namespace printing_tests {

inline QString pagedReport(const char* name)
{
    return QStringLiteral(R"json({
  "name": "%1",
  "datawindow": {"processing": "0", "units": "1",
                 "print.paper.size": "256", "print.paper.width": "800", "print.paper.height": "1000",
                 "print.margin.top": "50", "print.margin.bottom": "50", "print.documentname": "会员名单",
                 "header.height": "100", "detail.height": "70", "footer.height": "100"},
  "table": {"columns": [{"name": "name", "type": "char(20)"}]},
  "objects": [
    {"type": "column", "name": "name", "band": "detail", "x": "0", "y": "15", "width": "300", "height": "40"},
    {"type": "compute", "name": "page_c", "band": "footer", "x": "0", "y": "30", "width": "300", "height": "40",
     "expression": "'page ' + string(page())"}
  ]
})json")
        .arg(QString::fromLatin1(name));
}

} // namespace printing_tests
