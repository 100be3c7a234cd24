/*
 * Declares the about box and lays out its controls in one macro list. The same list creates the
 * controls in the constructor and declares their members in the class, so the two cannot drift
 * apart.
 */
#pragma once
// The about box.
#include "grid/kit/controls.h"
#include "runtime/window.h"

// The members are used as pointers, so these declarations are enough here; the source file
// includes the full types.
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace admin {

// Each entry gives type, member name, x, y, width, height, text and a final number. Positions
// share the units of the window's 2100 by 1500 size: cb_1 ends at 1680 + 360 = 2040, in line with
// gb_1 at 60 + 1980. A name changed here must also change in the constructor and in open.
#define W_ABOUT_CONTROLS(X)                                                                          \
    X(QFrame, r_1, 0, 0, 2100, 240, "", 0)                                                           \
    X(QLabel, p_2, 60, 20, 300, 200, "", 0)                                                          \
    X(QLabel, st_1, 400, 40, 1600, 110, "健身俱乐部会员管理系统", 0)                                 \
    X(QLabel, st_2, 400, 150, 800, 70, "版本 1.0", 0)                                                \
    X(QGroupBox, gb_1, 60, 280, 1980, 640, "", 0)                                                    \
    X(QLabel, st_3, 120, 330, 1800, 80, "会员卡、消费、商品、提醒、报表与系统管理", 0)               \
    X(QLabel, st_4, 120, 420, 1800, 80, "软件开发及技术支持：Korvan软件", 0)                         \
    X(QLabel, st_5, 120, 510, 1800, 80, "版权所有 © Korvan软件", 0)                                  \
    X(QLabel, st_7, 120, 600, 400, 80, "系统管理员：", 0)                                            \
    X(QLabel, st_8, 520, 600, 1400, 80, "", 0)                                                       \
    X(QLabel, st_9, 120, 690, 400, 80, "公司网站：", 0)                                              \
    X(QLabel, shl_1, 520, 690, 1200, 80, "", 0)                                                      \
    X(QLabel, phl_1, 1800, 660, 160, 140, "", 0)                                                     \
    X(QLabel, st_10, 120, 780, 1800, 80, "运行环境：Linux 桌面，Qt 与 SQLite", 0)                    \
    X(QGroupBox, gb_2, 60, 950, 1980, 300, "", 0)                                                    \
    X(QLabel, st_6, 120, 1010, 1860, 160, "警告：本软件受著作权法保护，未经授权不得复制或传播。", 0) \
    X(QPushButton, cb_1, 1680, 1300, 360, 110, "确定", 1)

class w_about : public rt::Window {
    Q_OBJECT
public:
    w_about();
    void open() override;

protected:
    // Sees the events of phl_1, a plain label that has no click signal of its own.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    KIT_CONTROL_MEMBERS(W_ABOUT_CONTROLS)
};

} // namespace admin
