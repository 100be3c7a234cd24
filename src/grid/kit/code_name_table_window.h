#pragma once
// A code table whose rows carry a code and a name, both required and both
// unique: the save checks every changed row, the current one first (code,
// then name, each filled in and not carried by another stored row; the
// row's own stored values do not count against it), then writes every
// pending change in one unit. The
// delete asks, stores the deletion at once and lists the table again.
#include "grid/kit/code_table_window.h"

namespace kit {

struct CodeNameTable {
    QString table;          // identifiers from the window's own constants
    QString codeColumn;
    QString nameColumn;
    QString codeMissing;    // the "提示" texts of the save
    QString nameMissing;
    QString codeTaken;
    QString nameTaken;
};

class CodeNameTableWindow : public CodeTableWindow {
    Q_OBJECT
public:
    CodeNameTableWindow(const QString& className, const QString& title, const QString& dataObject,
                        CodeNameTable table);

    Q_INVOKABLE bool saveCodeAndName();   // cb_4
    Q_INVOKABLE bool deleteAndStore();    // cb_5

private:
    // How many stored rows other than the one stored under ownKey carry value.
    long countOthers(const QString& column, const QString& value, const QString& ownKey) const;
    CodeNameTable t_;
};

} // namespace kit
