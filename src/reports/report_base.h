#pragma once
// The report windows' forms: a period report, a period report on one item
// picked from a list, and the report narrowed by two pickers. Each report
// states only its definitions, texts and the arguments its grid takes.
#include "grid/w_diglog.h"

#include <QObject>
#include <QVariant>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kit {
struct str_printtool;
}
namespace rt {
class DataWindow;
}

namespace reports {

// The one road from the reports to the layout tool, with the record every
// report fills; replaceable so that tests can see what reached it.
std::function<void(const kit::str_printtool&)>& reportLayoutTool();

// The print of a report: "无打印数据" when the grid is empty, otherwise the
// block with the report's title, the notes under its rows and the
// application's second line, which names the period the report ran where
// it has one (for this print alone: a later report without a period does
// not print it).
void printReport(grid::wfc_u_dw* dw, const QString& title, const QString& notes, const QString& period);

// One report over one period.
struct PeriodReportSettings {
    QString className, title, resultObject;
};

class PeriodReport : public grid::w_diglog {
    Q_OBJECT
public:
    explicit PeriodReport(const PeriodReportSettings& settings);

protected:
    void query() override;
    void print() override;

private:
    PeriodReportSettings s_;
    // The print grid is never shown: it keeps the size of a new widget.
#define REPORTS_PERIOD_REPORT_CONTROLS(X) X(grid::wfc_u_dw, dw_print, 0, 0, 457, 120, "", 0)
    KIT_CONTROL_MEMBERS(REPORTS_PERIOD_REPORT_CONTROLS)
};

// A picker: an edit, its list and the button that shows or hides the list.
// Typing moves the list to the first value that begins with the text (found
// in code, never through an expression); a click on a row, Enter, or leaving
// the edit after a change takes a value. Both report families use it, each
// with its rules.
class ItemPicker : public QObject {
    Q_OBJECT
public:
    struct Rules {
        bool keys = false;               // arrows and pages move in the list; Enter always takes
        bool noMatchGoesToFirst = false; // a text no row begins with makes row 1 current
        bool emptyTakesNothing = false;  // an empty edit keeps its emptiness
    };
    // The report on one item: keys, row 1 for an unmatched text, and the
    // current row taken even into an empty edit.
    static constexpr Rules kOneItem{true, true, false};
    // The two-list reports: no keys, an unmatched text leaves the current
    // row, an empty edit means every value.
    static constexpr Rules kTwoLists{false, false, true};

    ItemPicker(QLineEdit* edit, grid::wfc_u_dw* list, QPushButton* button, const QString& column, Rules rules);

    // Reads the list; with selectFirst its first row is current and marked.
    void fill(bool selectFirst);
    void showList();
    void hideList();
    void typeAhead();
    // The value of the list's current row into the edit; the list hidden.
    void takeCurrent();
    // Bytes of the text in the interface's double-byte code page: a letter
    // or digit 1, a Chinese character 2.
    static int byteLength(const QString& text);
    // The list's items are goods by name: a goods code read into the edit
    // whole picks the goods of exactly that code.
    void pickGoodsByCode() { goodsByCode_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(long row);
    bool focusInList() const;
    void takeGoodsOfCode();

    QLineEdit* edit_;
    grid::wfc_u_dw* list_;
    QString column_;
    Rules rules_;
    bool modified_ = false; // typed into since the last value was taken
    bool goodsByCode_ = false;
};

// A period report on one item. Most reports pass (start, end, item); some
// put the item first, some pass the item alone (the period is still
// checked), and some read "全部" as every item. The heading over the window
// and the title of the print are the window's title unless given.
struct PickerReportSettings {
    enum class Args { PeriodThenItem, ItemThenPeriod, ItemOnly };
    QString className, title, resultObject, listObject, column, prompt;
    Args args = Args::PeriodThenItem;
    bool allMeansEvery = false;
    // The items are goods by name: a goods code scanned picks its goods.
    bool scansGoods = false;
    QString heading = {}, printTitle = {};
};

class PickerReport : public grid::w_diglog {
    Q_OBJECT
public:
    explicit PickerReport(const PickerReportSettings& settings);
    void open() override;

protected:
    void query() override;
    void print() override;

private:
    PickerReportSettings s_;
#define REPORTS_PICKER_REPORT_CONTROLS(X)               \
    X(QLineEdit, sle_1, 2320, 260, 600, 90, "", 1)      \
    X(QPushButton, pb_1, 2930, 260, 100, 90, "▼", 0)    \
    X(grid::wfc_u_dw, dw_2, 2320, 360, 710, 900, "", 0) \
    X(grid::wfc_u_dw, dw_print, 0, 0, 457, 120, "", 0)
    KIT_CONTROL_MEMBERS(REPORTS_PICKER_REPORT_CONTROLS)
    ItemPicker* picker_;
};

// A period report narrowed by two pickers (the edits keep the names of the
// sales summary's cashier and category edits).
class TwoPickerReport : public grid::w_diglog {
    Q_OBJECT
public:
    TwoPickerReport(const QString& className, const QString& title, const QString& resultObject, const QString& firstList,
                    const QString& firstColumn, const QString& secondList, const QString& secondColumn);
    void open() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

    // Both lists open below the second edit: a list below the first would
    // lie over the second edit and its button and take the clicks meant
    // for them.
#define REPORTS_TWO_PICKER_REPORT_CONTROLS(X)             \
    X(QLineEdit, sle_收银员, 2320, 230, 600, 90, "", 1)   \
    X(QPushButton, pb_2, 2930, 230, 100, 90, "▼", 0)      \
    X(QLineEdit, sle_商品类别, 2320, 340, 600, 90, "", 2) \
    X(QPushButton, pb_1, 2930, 340, 100, 90, "▼", 0)      \
    X(grid::wfc_u_dw, dw_3, 2320, 440, 710, 900, "", 0)   \
    X(grid::wfc_u_dw, dw_2, 2320, 440, 710, 900, "", 0)   \
    X(grid::wfc_u_dw, dw_print, 0, 0, 457, 120, "", 0)
    KIT_CONTROL_MEMBERS(REPORTS_TWO_PICKER_REPORT_CONTROLS)
    ItemPicker* first_;
    ItemPicker* second_;
};

// The sales summary by cashier and goods category.
class w_xshz_sp : public TwoPickerReport {
    Q_OBJECT
public:
    w_xshz_sp();
    void open() override;

    // A picker's value "code|name": the code before the first "|" and the
    // name after it. A text without "|" is a code typed as it is, and shows
    // as its own name.
    static void splitCodeName(const QString& text, QString& code, QString& name);

protected:
    void query() override;
    void print() override;

private:
    QDateTime start_, end_;
    QString cashierName_, categoryName_;
};

// The stock receipts and returns by kind and goods ("全部", or an empty
// picker, for all).
class w_goods_basic_login_out_search : public TwoPickerReport {
    Q_OBJECT
public:
    w_goods_basic_login_out_search();

protected:
    void query() override;
    void print() override;

private:
    // The columns and totals for the kind queried ("%%": every kind).
    void showKindColumns(const QString& kind);
};

} // namespace reports
