#pragma once
// The goods catalogue with its add dialog, and the redeemable goods list.
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"
#include "grid/kit/record_list_window.h"

namespace goods {

// cb_保存 stands where the list's edit button stood.
#define W_GOODS_BASIC_CONTROLS(X) X(QPushButton, cb_保存, 720, 170, 320, 100, "保存", 1)

// The catalogue: stored goods edited in the grid and saved with cb_保存;
// new goods come from the add dialog (cb_插入), after which the list is
// read again.
class w_goods_basic : public kit::RecordListWindow {
    Q_OBJECT
public:
    w_goods_basic();
    Q_INVOKABLE bool save();
    // Rows edited and not saved; Yes to the close question saves them.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return save(); }

private:
    KIT_CONTROL_MEMBERS(W_GOODS_BASIC_CONTROLS)
};

#define W_GOODS_BASIC_ADD_CONTROLS(X)                       \
    X(grid::wfc_u_dw, dw_1, 60, 280, 1400, 1100, "", 1)     \
    X(QPushButton, cb_插入, 1580, 580, 340, 110, "关闭", 3) \
    X(QPushButton, cb_1, 1580, 400, 340, 110, "保存", 2)

// One new goods row at a time: code and name required, neither held by
// stored goods; after a save a fresh row is offered. Closing reads the
// catalogue again when it is open.
class w_goods_basic_add : public kit::DialogFrame {
    Q_OBJECT
public:
    w_goods_basic_add();
    void open() override;
    void onClose() override;
    Q_INVOKABLE bool save();
    // The new goods typed and not saved; Yes to the close question saves
    // them as cb_1 does.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return save(); }

private:
    void prepareRow();
    QString offered_;

    KIT_CONTROL_MEMBERS(W_GOODS_BASIC_ADD_CONTROLS)
};

#define W_GOODS_BASIC_DUIHUAN_CONTROLS(X) X(QPushButton, cb_保存, 720, 170, 320, 100, "保存", 1)

// Redeemable goods: rows added (cb_插入, with their id) and edited in the
// grid, saved with the code-and-name save.
class w_goods_basic_duihuan : public kit::RecordListWindow {
    Q_OBJECT
public:
    w_goods_basic_duihuan();
    Q_INVOKABLE void insertRow();
    Q_INVOKABLE bool save();
    // Rows edited and not saved; Yes to the close question saves them.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return save(); }

private:
    KIT_CONTROL_MEMBERS(W_GOODS_BASIC_DUIHUAN_CONTROLS)
};

} // namespace goods
