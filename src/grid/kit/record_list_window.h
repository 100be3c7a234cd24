#pragma once
// The record list window: the rows of one table in the grid dw_1, narrowed
// through the condition window, opened in a record-entry window for a new
// record (cb_1) or the current one (cb_修改, double-click), deleted after a
// question (cb_删除), exported (cb_导入excel) and closed (cb_退出). The list
// is read again when an entry window it opened closes, and when its command
// brings it forward. A window of the form
// states its grid, its entry window and its key column.
#include "runtime/window.h"

class QLabel;
class QPushButton;

namespace grid {
class wfc_u_dw;
}

namespace kit {

class RecordListWindow : public rt::Window {
    Q_OBJECT
public:
    RecordListWindow(const QString& className, const QString& title, const QString& dataObject);
    void open() override;
    // The list grid follows the window's size, keeping its margins: a sheet
    // made smaller than the form (a small screen) shows the whole grid, its
    // scroll bars too.
    void onResize(int newWidth, int newHeight) override;

    Q_INVOKABLE void find();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void deleteRow();
    Q_INVOKABLE bool exportList();
    // Brought forward by its command while open: the list is read again as
    // at its opening and stays on the record it stood on. Edits not yet
    // saved are kept, unread.
    Q_INVOKABLE void ue_brought_forward();

protected:
    QString entryWindow; // the record-entry window's class
    QString keyColumn;   // what the edit hands it
    bool exportHeadings = true;

    void openEntry(const QVariant& key);
    void reload();

    grid::wfc_u_dw* dw_1;
    QLabel* st_3;
    QPushButton* cb_查询;
    QPushButton* cb_1;
    QPushButton* cb_修改;
    QPushButton* cb_删除;
    QPushButton* cb_导入excel;
    QPushButton* cb_退出;
};

} // namespace kit
