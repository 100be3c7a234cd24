#pragma once
// The accident register as an entry grid: it opens on one blank row, rows
// are appended (cb_插入) and saved (cb_保存) in the grid, the delete lists
// every stored row afterwards, and cb_1 and cb_查询 open the one-accident
// entry form. The export carries no heading row. The consumption register
// w_consumer_dengji_list is the same window over the consumption headers.
#include "grid/kit/controls.h"
#include "grid/kit/record_list_window.h"

class QPushButton;

namespace rt {
enum class Buffer;
}

namespace cards {

// What the two registers differ in.
struct EntryGridSettings {
    QString className, title, dataObject;
    QString key;         // given from the clock to a typed row
    QString entryWindow; // opened by cb_1 and cb_查询
    // Stored rows with an amount are paid consumptions: neither edited nor
    // deleted here.
    bool storedRowsFixed = false;
};
const EntryGridSettings& accidentRegister();
const EntryGridSettings& consumptionRegister();

// cb_插入 stands where the list's edit button stood.
#define W_SHIGU_DENGJI_VIEW_CONTROLS(X)                     \
    X(QPushButton, cb_保存, 2080, 170, 320, 100, "保存", 1) \
    X(QPushButton, cb_插入, 720, 170, 320, 100, "插入", 2)

class w_shigu_dengji_view : public kit::RecordListWindow {
    Q_OBJECT
public:
    explicit w_shigu_dengji_view(const EntryGridSettings& settings = accidentRegister());
    void open() override;

    Q_INVOKABLE void insertRow();
    // cb_保存: true when written and committed.
    Q_INVOKABLE bool saveRows();
    // Rows edited and not saved; Yes to the close question saves them.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return saveRows(); }

private:
    // A stored row changed or deleted while stored rows are fixed: the box
    // says so and true.
    bool refusesStoredChange();
    // A stored row with an amount: a consumption the check-out paid.
    bool paid(long row, rt::Buffer buffer) const;
    bool storedRowsFixed_ = false;
    KIT_CONTROL_MEMBERS(W_SHIGU_DENGJI_VIEW_CONTROLS)
};

} // namespace cards
