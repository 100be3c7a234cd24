#pragma once
// A code table whose rows carry a code and a name, both required and both
// unique: saved by the code-and-name save; the delete asks, stores the
// deletion at once and lists the table again.
#include "grid/kit/code_name_save.h"
#include "grid/kit/code_table_window.h"

namespace kit {

class CodeNameTableWindow : public CodeTableWindow {
    Q_OBJECT
public:
    CodeNameTableWindow(const QString& className, const QString& title, const QString& dataObject, CodeNameTable table,
                        CodeNameTexts texts);
    bool saveRows() override;
    bool deleteRow() override;

private:
    CodeNameTable table_;
    CodeNameTexts texts_;
};

} // namespace kit
