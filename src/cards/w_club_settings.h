#pragma once
// The settings windows: the points rules (on one page, or as the first page
// of a tab), the reminder entries, the receipt headings. Each save writes
// all its rows in one unit or none, and says so when it fails.
#include "grid/kit/controls.h"
#include "grid/w_autosize_other.h"

#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace rt {
class Money;
}
namespace ui {
class uo_commandbutton;
}
namespace grid {
class wfc_u_dw;
}

namespace cards {

// The points rules' controls, shown from and saved to the stored rows.
class PointsRulesPage : public QWidget {
    Q_OBJECT
public:
    explicit PointsRulesPage(QWidget* parent);
    // Loads the settings and shows exactly what is stored.
    void wf_show_points_settings();
    // True when saved; a failure has shown its box.
    bool save(bool reportSuccess);
    // Changed since shown or saved.
    bool changed() const { return shown_.changed(); }

#define POINTS_RULES_CONTROLS(X)                            \
    X(QRadioButton, rb_2, 1300, 760, 400, 80, "消费", 7)    \
    X(QRadioButton, rb_1, 800, 760, 400, 80, "储值", 6)     \
    X(QLabel, st_4, 200, 770, 560, 80, "积分依据：", 0)     \
    X(QLineEdit, em_3, 800, 600, 500, 92, "", 5)            \
    X(QLabel, st_3, 200, 610, 560, 80, "积分值三：", 0)     \
    X(QLineEdit, em_2, 800, 440, 500, 92, "", 4)            \
    X(QLabel, st_2, 200, 450, 560, 80, "每积一分金额：", 0) \
    X(QCheckBox, cbx_2, 1400, 440, 400, 80, "启用", 3)      \
    X(QLineEdit, em_1, 800, 280, 500, 92, "", 2)            \
    X(QLabel, st_1, 200, 290, 560, 80, "最低积分金额：", 0) \
    X(QCheckBox, cbx_1, 1400, 280, 400, 80, "消费积分", 1)  \
    X(QGroupBox, gb_1, 100, 160, 1900, 800, "", 0)
    KIT_CONTROL_MEMBERS(POINTS_RULES_CONTROLS)

private:
    kit::ShownValues shown_{this};
};

class w_card_jifen_setup : public grid::w_autosize_other {
    Q_OBJECT
public:
    w_card_jifen_setup();
    void open() override;
    Q_INVOKABLE bool saveSettings(); // cb_save
    // cb_more: the full points window.
    Q_INVOKABLE void openFullSettings();
    // Rules changed and not saved: leaving the program asks about them, and
    // Yes saves them.
    bool hasUnsavedWork() override { return rules->changed(); }
    bool saveUnsavedWork() override { return saveSettings(); }

#define W_CARD_JIFEN_SETUP_CONTROLS(X)                      \
    X(PointsRulesPage, rules, 0, 0, 2100, 1050, "", 0)      \
    X(QPushButton, cb_2, 1300, 1100, 360, 110, "关闭", 9)   \
    X(QPushButton, cb_save, 800, 1100, 360, 110, "保存", 8) \
    X(QPushButton, cb_more, 200, 1100, 480, 110, "完整设置…", 10)
    KIT_CONTROL_MEMBERS(W_CARD_JIFEN_SETUP_CONTROLS)
};

// The points of single goods, of the kind rb_3 and rb_4 choose: what a
// unit of a goods earns at the consumption check-out (rb_3), or what a
// redeemable goods item takes (rb_4). dw_2 lists the goods without points,
// dw_3 those with; cb_1 gives the current goods of dw_2 the points typed in
// em_4, cb_2 takes the points of the current goods of dw_3 away. Each change
// is committed at once and both lists are read again.
class GoodsPointsPage : public QWidget {
    Q_OBJECT
public:
    explicit GoodsPointsPage(QWidget* parent);
    void readLists();
    Q_INVOKABLE bool setPoints();     // cb_1
    Q_INVOKABLE bool releasePoints(); // cb_2

#define GOODS_POINTS_CONTROLS(X)                                    \
    X(QLineEdit, em_4, 300, 40, 300, 92, "", 1)                     \
    X(QLabel, st_5, 40, 50, 240, 80, "积分：", 0)                   \
    X(ui::uo_commandbutton, cb_2, 1000, 40, 300, 92, "取消积分", 3) \
    X(ui::uo_commandbutton, cb_1, 650, 40, 300, 92, "设置积分", 2)  \
    X(QRadioButton, rb_3, 1400, 46, 340, 80, "消费商品", 6)         \
    X(QRadioButton, rb_4, 1760, 46, 340, 80, "兑换商品", 7)         \
    X(QGroupBox, gb_2, 20, 150, 1080, 860, "未设积分的商品", 0)     \
    X(QGroupBox, gb_3, 1120, 150, 1080, 860, "已设积分的商品", 0)   \
    X(grid::wfc_u_dw, dw_3, 1140, 210, 1040, 780, "", 4)            \
    X(grid::wfc_u_dw, dw_2, 40, 210, 1040, 780, "", 5)
    KIT_CONTROL_MEMBERS(GOODS_POINTS_CONTROLS)

private:
    // Both grids list the goods of the chosen kind.
    void useKind();
    // The goods' points (none: taken away), committed; false when nothing
    // was written.
    bool writePoints(grid::wfc_u_dw* list, std::optional<rt::Money> points);
};

// The full points window: the rules on the first page of tab_1, the goods'
// points on the second. Saving acts only while the rules page is selected;
// turning back to it reloads it, turning to the goods reads their lists.
class w_b_jf_setup : public grid::w_autosize_other {
    Q_OBJECT
public:
    w_b_jf_setup();
    void open() override;
    // The tab control keeps the right and bottom margins it opened with;
    // the goods page's grids follow it.
    void onResize(int newWidth, int newHeight) override;
    Q_INVOKABLE bool saveSettings(); // cb_save
    // Rules changed and not saved, whichever page shows: leaving the
    // program asks about them, and Yes saves them.
    bool hasUnsavedWork() override { return rules->changed(); }
    bool saveUnsavedWork() override;
    PointsRulesPage* rules = nullptr;
    GoodsPointsPage* goods = nullptr;
    QTabWidget* tab_1 = nullptr;

#define W_B_JF_SETUP_CONTROLS(X)                                        \
    X(ui::uo_commandbutton, cb_export, 1300, 1300, 360, 110, "导出", 0) \
    X(ui::uo_commandbutton, cb_save, 800, 1300, 360, 110, "保存", 8)    \
    X(ui::uo_commandbutton, cb_close, 1800, 1300, 360, 110, "关闭", 9)  \
    X(QLabel, st_title, 100, 40, 1200, 100, "积分设置", 0)              \
    X(QGroupBox, gb_op, 40, 1270, 2300, 180, "", 0)                     \
    X(QGroupBox, gb_op_2, 40, 150, 2300, 1095, "", 0)                   \
    X(QFrame, ln_1, 40, 140, 2300, 6, "", 0)
    KIT_CONTROL_MEMBERS(W_B_JF_SETUP_CONTROLS)

private:
    void pageChanged(int index);

    // Measured at open, in units; until then a resize only re-places.
    bool measured_ = false;
    int tabRightMargin_ = 0, tabBottomMargin_ = 0;
    int gridsBelowTab_ = 0;  // the tab's height less the grids'
    int gridsBesideTab_ = 0; // the tab's width less both grids' widths
};

class w_b_tx_setup : public grid::w_autosize_other {
    Q_OBJECT
public:
    w_b_tx_setup();
    void open() override;
    Q_INVOKABLE bool saveSettings(); // cb_3
    // Entries changed and not saved: leaving the program asks about them,
    // and Yes saves them.
    bool hasUnsavedWork() override { return shown_.changed(); }
    bool saveUnsavedWork() override { return saveSettings(); }

#define W_B_TX_SETUP_CONTROLS(X)                                      \
    X(QCheckBox, cbx_1, 200, 200, 800, 80, "会员生日提醒（天）", 1)   \
    X(QLineEdit, em_1, 1100, 190, 400, 92, "", 2)                     \
    X(QCheckBox, cbx_2, 200, 340, 800, 80, "会员卡到期提醒（天）", 3) \
    X(QLineEdit, em_2, 1100, 330, 400, 92, "", 4)                     \
    X(QCheckBox, cbx_3, 200, 480, 800, 80, "卡余额不足提醒（元）", 5) \
    X(QLineEdit, em_3, 1100, 470, 400, 92, "", 6)                     \
    X(QCheckBox, cbx_4, 200, 620, 800, 80, "提醒四", 7)               \
    X(QLineEdit, em_4, 1100, 610, 400, 92, "", 8)                     \
    X(QCheckBox, cbx_5, 200, 760, 800, 80, "库存不足提醒", 9)         \
    X(QLineEdit, em_5, 1100, 750, 400, 92, "", 10)                    \
    X(QPushButton, cb_3, 600, 950, 360, 110, "保存", 11)              \
    X(QPushButton, cb_2, 1100, 950, 360, 110, "关闭", 12)             \
    X(QGroupBox, gb_1, 100, 100, 1600, 800, "", 0)
    KIT_CONTROL_MEMBERS(W_B_TX_SETUP_CONTROLS)

private:
    kit::ShownValues shown_{this};
};

class w_b_print_setup : public grid::w_autosize_other {
    Q_OBJECT
public:
    w_b_print_setup();
    void open() override;
    // Stores the grid's changes and closes; a failed save keeps the window
    // open with the changes.
    Q_INVOKABLE bool saveSettings(); // cb_save
    // Headings edited and not saved: leaving the program asks about them,
    // and Yes saves them.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return saveSettings(); }

#define W_B_PRINT_SETUP_CONTROLS(X)                                    \
    X(grid::wfc_u_dw, dw_1, 80, 100, 2340, 800, "", 1)                 \
    X(ui::uo_commandbutton, cb_save, 800, 1000, 360, 110, "保存", 2)   \
    X(ui::uo_commandbutton, cb_close, 1300, 1000, 360, 110, "关闭", 3) \
    X(QGroupBox, gb_1, 40, 40, 2420, 900, "", 0)
    KIT_CONTROL_MEMBERS(W_B_PRINT_SETUP_CONTROLS)
};

} // namespace cards
