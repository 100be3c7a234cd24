#pragma once
// The window forms many windows repeat. A window derives from its form and
// states only its differences: its controls, columns, texts and numbers.
// The grid helpers below serve every form.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QVariantList>
#include <functional>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace rt {
class DataCore;
class DataWindow;
} // namespace rt
namespace grid {
class wfc_u_dw;
}

namespace kit {

// Reads the grid; the read leaves no transaction open. Rows read or -1.
long retrieveGrid(rt::DataCore* dw, const QVariantList& args = {});
// Shows only the rows whose column holds typed (as typed, no expression);
// empty text shows every row again. 1, or -1 for a column the grid lacks.
int filterGrid(rt::DataCore* dw, const QString& column, const QString& typed);
// Prints the grid with its print settings; says why when it cannot.
bool printGrid(rt::DataCore* dw, const QString& title);
// The forms' item error: "数据类型不匹配" naming the column number, the
// value rejected without the grid's own message.
void rejectWrongFormatsOf(rt::DataWindow* dw);
// A number a form keeps in a column, never below zero: a count (a long
// column) is a whole number in 32 bits, an amount (a money column) is
// within the fen and fifteen whole digits, a measure (a decimal column) has
// at most digits whole digits and decimals decimals.
struct TypedNumber {
    QString column;
    QString label; // as the refusal names the field
    int digits = 0;
    int decimals = 0;
};
// Refuses, where it is typed, a number of those columns the form cannot
// keep, with a box that names the fault (before the grid's itemchanged the
// window set, which sees only numbers taken).
void refuseNumbersTyped(rt::DataWindow* dw, std::vector<TypedNumber> numbers);
// An item refused (by its save, by the check of the line): the box says why,
// then the keyboard is in it with its text selected, as a refused edit gets
// it (refuse), so the next keys replace the value.
void refuse(rt::DataWindow* dw, long row, const QString& column, const Refusal& why);
// The keyboard in the item with its text selected, with no box.
void refusedIn(rt::DataWindow* dw, long row, const QString& column);
// Whether the grid holds changes not written: items edited, rows added or
// deleted, or text typed and not yet taken (left unchecked: a refusal of it
// is the save's, shown once).
bool gridHasChanges(rt::DataCore* dw);
// Every item of the grid's rows and the rows deleted, to tell a grid the
// operator changed from the one a window offered him.
QString gridContents(const rt::DataCore* dw);
// The grid delete button's question and write: on Yes the current row is
// deleted and every pending change of the grid written and committed (rolled
// back on failure). The caller reads the grid again after either answer.
void deleteCurrentRow(rt::DataCore* dw);
// Enter in the grid moves on as Tab does while the current column is at
// most lastColumn() (or none), and goes back to column 1 after it; a
// lastColumn() of 0 leaves Enter to the grid.
void enterActsAsTab(rt::DataWindow* dw, std::function<int()> lastColumn);
// Whether the field still shows the card checked (checked: the number that
// passed the desk's card check, empty when none did). A desk books only on
// that card: when none was checked or another number has been typed since,
// the operator is told to check it ("注意", club::kCardChanged) and the focus
// goes back to the field.
bool checkedCardShown(QLineEdit* field, const QString& checked);

// The record entry window: one record in the grid dw_1 (new or edit mode),
// the save button cb_3 and the close button cb_2. The save accepts the text
// being edited, tests the required columns in their order, looks the key up
// for duplicates (excluding a stored row's own key) and writes the grid
// with its log row as one unit of work. cb_2 with changes asks whether to
// save (rt::Window::settleUnsavedWork); Esc (where escCloses) and the title
// bar's × close at once and drop them. Enter acts as Tab up to the last
// Enter column; F5 saves.
class RecordEntryWindow : public rt::Window {
    Q_OBJECT
public:
    RecordEntryWindow(const QString& className, const QString& dataObject);
    ~RecordEntryWindow() override;

    // Changes in the record; Yes to cb_2's question saves them as cb_3
    // does.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override;
    // cb_3: true when the record is written and committed.
    Q_INVOKABLE bool save();

protected:
    struct Required {
        QString column;
        QString message;
    };
    // What a window of the form states.
    std::vector<Required> requiredColumns;
    QString keyColumn; // "" no duplicate look-up
    QString duplicateMessage;
    QString logOperation;    // "" no log row
    int lastEnterColumn = 0; // 0: Enter moves as in any grid
    // False: Esc does nothing (the window closes by cb_2 and its title bar).
    bool escCloses = true;

    void keyPressEvent(QKeyEvent* e) override;

    // A window's own checks before the write; false keeps the record unsaved.
    virtual bool checkRecord() { return true; }
    // A window's own writes after the record's, in the same unit; false
    // fails the save and takes the record back with them.
    virtual bool writeWithRecord() { return true; }
    // After a committed save.
    virtual void saved() { }

    grid::wfc_u_dw* dw_1;
    QPushButton* cb_3;
    QPushButton* cb_2;

private:
    enum class Write { Done, Refused, Failed };
    Write write();
    bool requiredFilled();
    bool keyIsFree();
};

} // namespace kit
