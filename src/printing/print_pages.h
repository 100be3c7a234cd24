#pragma once
// The behaviour the pages of both printer settings dialogs share: arrow
// pairs beside edits, the page-range buttons, the orientation pictures and
// the print-to-file switch with its file chooser.
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QString;
class QTabWidget;
class QWidget;

namespace rt { class DataCore; }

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
// Orientation buttons and their pictures: the chosen one's picture shows.
void makeOrientation(QRadioButton* rb_l, QRadioButton* rb_t, QWidget* p_l, QWidget* p_t);
void showOrientation(bool landscape, QRadioButton* rb_l, QRadioButton* rb_t, QWidget* p_l, QWidget* p_t);
// The print-to-file switch enables the file edit and its chooser.
void makePrintToFile(QCheckBox* cbx, QLineEdit* sle, QPushButton* select);
void resetPrintToFile(QCheckBox* cbx, QLineEdit* sle, QPushButton* select);
// An orientation picture: a sheet upright or on its side.
void drawSheet(QWidget* picture, bool landscape);

} // namespace printing

// The controls of a table created on a tab page rather than on the window.
#define PRINTING_CREATE_PAGE(LIST, PAGE)                 \
    do {                                                 \
        kit::ControlBuilder kitControls_(PAGE);          \
        LIST(KIT_CONTROL_CREATE_)                        \
        kitControls_.finish();                           \
    } while (false)
