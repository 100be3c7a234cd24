#pragma once
// The fields of a window that take a card number, a card password, an
// amount to book or a code, declared by kind where the window is built
// (kit::declareFields). Every window opened gets the rules of its declared
// fields from that declaration alone (kit::ScanReader reads for all of
// them): a card reader's read replaces what a card field held and is
// checked there, and a stored card's number read anywhere else in a window
// with a checked card field goes to that field; a field declared to take
// codes takes a read whole; an amount is selected whenever the program puts
// the keyboard into it (after a card check), and a refusal of it selects it
// (kit::refuse), so that what is typed next replaces it. Anywhere else a
// read is refused, and what its keys typed is taken out again: a field
// nobody declared can refuse a read, never take it. A window says so too
// where it is built when a desk waits on it or when it is a new card's
// form; where each read goes is kit::route::decide's (read_route.h).
#include "grid/kit/read_route.h"

#include <functional>
#include <initializer_list>

class QLineEdit;
class QString;
class QWidget;

namespace rt {
class Window;
}

namespace kit {

struct DeclaredField {
    QWidget* field; // an edit, or a grid with column
    FieldKind kind;
    const char* column = nullptr; // the grid's column whose cells are of kind
    // What the window calls an edit, where a refused read is sent to it (a
    // grid's column goes by its heading).
    QString name = {};
};

// Declares window's typed fields. A field that is not there (a null
// control) stops the program where the window is built: a declaration that
// names nothing never leaves a field without its rule.
void declareFields(QWidget* window, std::initializer_list<DeclaredField> fields);

// A window a desk waits on (its payment, the card's password): a read
// there no field of its own takes is the desk's, once the window is closed.
// Any other window refuses what its undeclared fields receive, over a desk
// too.
void declareWaitsOnDesk(QWidget* window);
bool waitsOnDesk(const QWidget* window);
// The form of a new card: while column of grid takes input (not in the
// form's edit mode), any read in window is the new card's number there.
void declareNewCardNumber(QWidget* window, QWidget* grid, const char* column);
// The grid and column of window's new card number while it takes input,
// else null.
QWidget* newCardNumber(const QWidget* window, QString* column);
// A picker's search of cards: declared CardText, and a card read anywhere
// in window where no text is typed (its list, a button) is its search.
void declareCardSearch(QWidget* window, QLineEdit* search);
bool isCardSearch(const QWidget* field);

// Where a read refused in window goes instead, as its refusal says; for a
// field of codes, what the window calls it in codeField.
ReadsGo readsGoTo(const QWidget* window, QString* codeField = nullptr);

// How field was declared: an edit (a combo box's or a spin box's by its
// box), a grid's view or cell editor by the grid's current column; None
// when not.
FieldKind declaredKind(const QWidget* field);
// Whether a read into field is its text: a card's or a code's.
bool takesReads(FieldKind kind);

// react runs after a person typed into edit, never after a read's keys
// (which are taken out again): what a window does on typing (a list that
// follows the text, a flag that the text changed) never follows a read. A
// read the field takes whole comes as typed, once.
void whenTyped(QLineEdit* edit, std::function<void()> react);

// Whether edit holds a read put there whole, untouched since (kit::ScanReader
// marks it): a field whose Enter would take a list's row instead keeps it.
bool holdsRead(const QLineEdit* edit);
// The mark kit::ScanReader leaves on an edit it put a read into.
void markRead(QLineEdit* edit);

// Gives w its reader (the one the window made for itself, or one of its
// own) and its declared fields their rules: the reader keeps reads in the
// card fields, the amounts take the amount rule.
void attachTypedFields(rt::Window* w);
// attachTypedFields runs for every window before its open event, from now on
// (once, however often called).
void attachTypedFieldsToEveryWindow();

} // namespace kit
