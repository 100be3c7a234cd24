#pragma once
// The code table window: the rows of one code table edited in the grid
// dw_1, with insert (cb_1), save (cb_4), delete after a confirmation with
// the deletion saved at once (cb_5; the last row is never deleted) and
// close (cb_6). A window of the form states only its grid's definition.
#include "grid/kit/dialog_frame.h"
#include "grid/kit/setting_columns.h"

#include <vector>

class QGroupBox;

namespace kit {

class CodeTableWindow : public DialogFrame {
    Q_OBJECT
public:
    CodeTableWindow(const QString& className, const QString& title, const QString& dataObject);
    ~CodeTableWindow() override;

    void open() override;
    Q_INVOKABLE void insertRow();
    // Every pending change in one unit; true when committed.
    Q_INVOKABLE virtual bool saveRows();
    Q_INVOKABLE virtual bool deleteRow();
    // Rows edited, added or deleted and not saved; Yes to the close
    // question saves them as cb_4 does.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return saveRows(); }

protected:
    // The numbers of the table that are settings: refused where typed and
    // at the save (setting_columns.h).
    void takeSettings(std::vector<SettingColumn> settings);
    // The pending edit taken and every changed row's settings admissible;
    // false after the refusal's box.
    bool settingsAdmissible();

    grid::wfc_u_dw* dw_1;
    QPushButton* cb_1;
    QPushButton* cb_4;
    QPushButton* cb_5;
    QPushButton* cb_6;
    QGroupBox* gb_4;

private:
    std::vector<SettingColumn> settings_;
};

} // namespace kit
