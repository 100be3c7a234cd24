#pragma once
// The data-clearing windows: one box per kind of stored data. While the
// goods box is ticked, the stock box is unticked and locked. What each box
// would clear is not settled, so OK clears nothing and says so.
#include "admin/maintenance_dialog.h"
#include "grid/kit/controls.h"

class QCheckBox;
class QPushButton;

namespace admin {

// The sixteen boxes, four to a row; both windows list them.
#define DATA_CLEARING_CHOICES(X)                               \
    X(QCheckBox, cbx_kcs, 80, 80, 500, 90, "库存数", 1)        \
    X(QCheckBox, cbx_czk, 600, 80, 500, 90, "储值卡", 2)       \
    X(QCheckBox, cbx_hyk, 1120, 80, 500, 90, "会员卡", 3)      \
    X(QCheckBox, cbx_srlb, 1640, 80, 500, 90, "收入类别", 4)   \
    X(QCheckBox, cbx_fylb, 80, 190, 500, 90, "费用类别", 5)    \
    X(QCheckBox, cbx_jbr, 600, 190, 500, 90, "经办人", 6)      \
    X(QCheckBox, cbx_spfl, 1120, 190, 500, 90, "商品分类", 7)  \
    X(QCheckBox, cbx_khfl, 1640, 190, 500, 90, "客户分类", 8)  \
    X(QCheckBox, cbx_gysfl, 80, 300, 500, 90, "供应商分类", 9) \
    X(QCheckBox, cbx_ck, 600, 300, 500, 90, "仓库", 10)        \
    X(QCheckBox, cbx_bm, 1120, 300, 500, 90, "部门", 11)       \
    X(QCheckBox, cbx_zh, 1640, 300, 500, 90, "账户", 12)       \
    X(QCheckBox, cbx_gys, 80, 410, 500, 90, "供应商", 13)      \
    X(QCheckBox, cbx_kh, 600, 410, 500, 90, "客户", 14)        \
    X(QCheckBox, cbx_hp, 1120, 410, 500, 90, "货品", 15)       \
    X(QCheckBox, cbx_1, 1640, 410, 500, 90, "全部业务单据", 16)

// While goods is ticked, stock is unticked and locked.
void linkClearingChoices(QCheckBox* goods, QCheckBox* stock);
// What OK answers.
void clearingNotAvailable();

#define W_DATA_DELE_ALL_CONTROLS(X)                        \
    DATA_CLEARING_CHOICES(X)                               \
    X(QPushButton, cb_ok, 1300, 700, 360, 110, "确定", 17) \
    X(QPushButton, cb_cancel, 1720, 700, 360, 110, "取消", 18)

// The plain window, with its own OK and cancel buttons.
class w_data_dele_all : public rt::Window {
    Q_OBJECT
public:
    w_data_dele_all();

private:
    KIT_CONTROL_MEMBERS(W_DATA_DELE_ALL_CONTROLS)
};

// The dialog form: cb_3 (F5) is OK, cb_2 (Esc) cancels.
class w_data_dele_all_asa : public MaintenanceDialog {
    Q_OBJECT
public:
    w_data_dele_all_asa();

protected:
    void action() override;

private:
    KIT_CONTROL_MEMBERS(DATA_CLEARING_CHOICES)
};

} // namespace admin
