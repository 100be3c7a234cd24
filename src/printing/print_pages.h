#pragma once
// The behaviour the pages of both printer settings dialogs share: arrow
// pairs beside edits, the page-range buttons, the orientation pictures and
// the print-to-file switch with its file chooser.
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QString;
class QTabWidget;
class QWidget;

namespace rt {
class DataCore;
}

namespace printing {

// The four margin edits, filled from the report and written back to it.
struct MarginEdits {
    QLineEdit* left;
    QLineEdit* top;
    QLineEdit* right;
    QLineEdit* bottom;
};
void loadMargins(const rt::DataCore& grid, const MarginEdits& edits);
void applyMargins(rt::DataCore& grid, const MarginEdits& edits);
// Zoom and print scale from the scale edit; text that is no scale keeps both.
void applyScale(rt::DataCore& grid, const QLineEdit* sle_bili);
// The print file: the edit's path while the switch is on, none when it is off.
void applyPrintFile(rt::DataCore& grid, const QCheckBox* cbx, const QLineEdit* sle);
// A typed print file goes by the rules of every save (rt::chosenSaveFile: a
// PDF's ending, no name of dots and blanks) and is none of the program's
// own files; the edit then holds the file it gives. False, after the box,
// when it is refused.
bool checkPrintFile(const QCheckBox* cbx, QLineEdit* sle);
// All, even or odd pages.
void applyParity(rt::DataCore& grid, const QRadioButton* all, const QRadioButton* even, const QRadioButton* odd);
// All pages, the current row's page or the typed range (a blank one keeps
// the report's range).
void applyRange(rt::DataCore& grid, const QRadioButton* all, const QRadioButton* current, const QRadioButton* range,
                const QLineEdit* sle_range);

// A new page of a tab control, named name.
QWidget* addPage(QTabWidget* tab, const char* name, const QString& caption);
// A scroll bar used as an up and a down arrow.
void makeArrows(QScrollBar* bar, std::function<void(bool up)> pressed);
// The arrows step the edit's text with step.
void makeSpin(QScrollBar* bar, QLineEdit* edit, QString (*step)(const QString&, bool));
// Range buttons: the typed range is there only while rb_range is chosen.
void makeRangeButtons(QRadioButton* rb_all, QRadioButton* rb_current, QRadioButton* rb_range, QLineEdit* sle_range);
// The margins' arrows.
void makeMarginArrows(const MarginEdits& edits, QScrollBar* left, QScrollBar* top, QScrollBar* right, QScrollBar* bottom);
// The arrows of scale and copies, and the print-to-file switch.
void makeOtherPage(QScrollBar* vsb_bile, QLineEdit* sle_bili, QScrollBar* vsb_copies, QLineEdit* sle_copies,
                   QCheckBox* cbx_printtofile, QLineEdit* sle_printtofile, QPushButton* cb_selectfile);
// Group boxes behind the controls they frame; lines drawn as lines.
void finishPages(std::initializer_list<QWidget*> groups, std::initializer_list<QFrame*> lines);
// Orientation buttons and their pictures: the chosen one's picture shows.
void makeOrientation(QRadioButton* rb_l, QRadioButton* rb_t, QWidget* p_l, QWidget* p_t);
void showOrientation(bool landscape, QRadioButton* rb_l, QRadioButton* rb_t, QWidget* p_l, QWidget* p_t);
// The print-to-file switch enables the file edit and its chooser.
void makePrintToFile(QCheckBox* cbx, QLineEdit* sle, QPushButton* select);
// The switch and the file as the grid's DataWindow.Print.FileName has them.
void showPrintToFile(const rt::DataCore& grid, QCheckBox* cbx, QLineEdit* sle, QPushButton* select);
// An orientation picture: a sheet upright or on its side.
void drawSheet(QWidget* picture, bool landscape);

} // namespace printing

// The page range and the orientation on the printer page, alike in both dialogs.
#define PRINTING_RANGE_AND_ORIENTATION(X)                        \
    X(QLabel, st_5, 90, 800, 800, 70, "例如：1,3,5-12", 0)       \
    X(QLineEdit, sle_range, 450, 690, 450, 92, "", 5)            \
    X(QRadioButton, rb_range, 90, 700, 350, 80, "页码范围：", 4) \
    X(QRadioButton, rb_current, 90, 610, 400, 80, "当前页", 3)   \
    X(QRadioButton, rb_all, 90, 520, 400, 80, "全部", 2)         \
    X(QLabel, p_l, 1500, 470, 240, 240, "", 0)                   \
    X(QLabel, p_t, 1500, 470, 240, 240, "", 0)                   \
    X(QRadioButton, rb_l, 1030, 620, 300, 80, "横向", 7)         \
    X(QRadioButton, rb_t, 1030, 520, 300, 80, "纵向", 6)         \
    X(QGroupBox, gb_5, 980, 440, 900, 300, "方向", 0)            \
    X(QGroupBox, gb_2, 40, 440, 900, 560, "页码范围", 0)

// The margins page and the page of the other settings, alike in both dialogs.
#define PRINTING_MARGINS_PAGE(X)                                                   \
    X(QLineEdit, sle_left, 330, 140, 300, 92, "", 1)                               \
    X(QLineEdit, sle_top, 1110, 140, 300, 92, "", 2)                               \
    X(QLineEdit, sle_right, 330, 340, 300, 92, "", 3)                              \
    X(QLineEdit, sle_bottom, 1110, 340, 300, 92, "", 4)                            \
    X(QScrollBar, vsb_left, 630, 130, 60, 112, "", 0)                              \
    X(QScrollBar, vsb_top, 1410, 130, 60, 112, "", 0)                              \
    X(QScrollBar, vsb_right, 630, 330, 60, 112, "", 0)                             \
    X(QScrollBar, vsb_bottom, 1410, 330, 60, 112, "", 0)                           \
    X(QLabel, p_page, 1550, 120, 300, 400, "", 0)                                  \
    X(QLabel, st_3, 120, 150, 200, 70, "左：", 0)                                  \
    X(QLabel, st_9, 900, 150, 200, 70, "上：", 0)                                  \
    X(QLabel, st_10, 120, 350, 200, 70, "右：", 0)                                 \
    X(QLabel, st_11, 900, 350, 200, 70, "下：", 0)                                 \
    X(QLabel, st_12, 120, 550, 1500, 70, "单位：厘米；箭头每按一下改变0.1厘米", 0) \
    X(QGroupBox, gb_4, 40, 30, 1840, 700, "页边距", 0)

#define PRINTING_OTHER_PAGE(X)                                          \
    X(QRadioButton, rb_printsingle, 820, 100, 400, 80, "奇数页", 2)     \
    X(QRadioButton, rb_printdouble, 1240, 100, 400, 80, "偶数页", 3)    \
    X(QRadioButton, rb_printall, 400, 100, 400, 80, "全部页", 1)        \
    X(QLabel, st_18, 90, 960, 1700, 70, "缩放比例同时是显示比例", 0)    \
    X(QLabel, st_17, 90, 880, 1700, 70, "打印到文件时生成 PDF 文件", 0) \
    X(QLabel, st_16, 90, 710, 300, 70, "文件名：", 0)                   \
    X(QPushButton, cb_selectfile, 1500, 695, 300, 100, "浏览…", 8)      \
    X(QLineEdit, sle_printtofile, 400, 700, 1080, 92, "", 7)            \
    X(QCheckBox, cbx_printtofile, 90, 600, 500, 80, "打印到文件", 6)    \
    X(QLabel, st_15, 780, 430, 80, 70, "%", 0)                          \
    X(QLabel, st_14, 90, 430, 300, 70, "缩放比例：", 0)                 \
    X(QLabel, st_8, 90, 260, 300, 70, "份数：", 0)                      \
    X(QScrollBar, vsb_bile, 700, 410, 60, 112, "", 0)                   \
    X(QLineEdit, sle_bili, 400, 420, 300, 92, "", 5)                    \
    X(QLabel, st_7, 90, 110, 300, 70, "打印页：", 0)                    \
    X(QFrame, ln_1, 90, 210, 1740, 6, "", 0)                            \
    X(QFrame, ln_2, 90, 380, 1740, 6, "", 0)                            \
    X(QFrame, ln_3, 90, 550, 1740, 6, "", 0)                            \
    X(QFrame, ln_4, 90, 830, 1740, 6, "", 0)                            \
    X(QFrame, ln_5, 90, 1050, 1740, 6, "", 0)                           \
    X(QFrame, ln_6, 90, 1080, 1740, 6, "", 0)                           \
    X(QGroupBox, gb_3, 40, 30, 1840, 1100, "其他", 0)                   \
    X(QScrollBar, vsb_copies, 700, 240, 60, 112, "", 0)                 \
    X(QLineEdit, sle_copies, 400, 250, 300, 92, "1", 4)

// The controls of a table created on a tab page rather than on the window.
#define PRINTING_CREATE_PAGE(LIST, PAGE)        \
    do {                                        \
        kit::ControlBuilder kitControls_(PAGE); \
        LIST(KIT_CONTROL_CREATE_)               \
        kitControls_.finish();                  \
    } while (false)
