/*
 * Declares a response dialog whose choices are held as a range type, a range text and a copy count
 * until they are joined into its return value. Two flags steer the checks: one limits range
 * warnings to text the user has edited, the other separates a button's answer from any other
 * close.
 */
#pragma once
// Which pages of a previewed report to print, and how many copies. Closes
// with "type&range&copies", or the number -1 when cancelled.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace printing {

// gb_1 is listed after em_copy, which it surrounds, so the constructor has to lower it.
#define W_PRINT_SETUP_CONTROLS(X)                                                \
    X(QGroupBox, gb_2, 60, 40, 1300, 560, "页码范围", 0)                         \
    X(QRadioButton, rb_all, 120, 130, 500, 80, "全部", 1)                        \
    X(QRadioButton, rb_range, 120, 330, 300, 80, "页码范围：", 3)                \
    X(QLineEdit, sle_page_range, 440, 320, 860, 92, "", 4)                       \
    X(QLabel, st_1, 120, 440, 1200, 70, "请输入页码或页码范围，用逗号分隔，", 0) \
    X(QLabel, st_2, 120, 510, 1200, 70, "例如：1,3,5-12", 0)                     \
    X(QLabel, st_3, 120, 700, 300, 80, "打印份数：", 0)                          \
    X(QLineEdit, em_copy, 440, 690, 300, 92, "1", 5)                             \
    X(QRadioButton, rb_curr, 120, 230, 500, 80, "当前页", 2)                     \
    X(QPushButton, cb_1, 1450, 100, 360, 110, "确定", 6)                         \
    X(QPushButton, cb_2, 1450, 260, 360, 110, "取消", 7)                         \
    X(QGroupBox, gb_1, 60, 630, 1300, 200, "份数", 0)

class w_print_setup : public rt::Window {
    Q_OBJECT
public:
    w_print_setup();
    void open() override;
    int closequery() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void checkRange();
    void checkCopies();
    void confirm();

    // 1 is all pages, 2 the typed range, 3 the current page.
    int ii_range_type = 1;
    // Written only by a successful confirm(); "0" goes with type 1.
    QString is_page_range;
    int ii_copies = 1;
    bool rangeModified_ = false;
    // Set by either button just before it closes the dialog.
    bool answered_ = false;

    KIT_CONTROL_MEMBERS(W_PRINT_SETUP_CONTROLS)
};

} // namespace printing
