#pragma once
// The fields of a window that take a card number, a card password, an
// amount to book or a code, declared by kind where the window is built
// (kit::declareFields). Every window opened gets the rules of its declared
// fields from that declaration alone: a card reader's read replaces what
// its card field held (kit::ScanReader), an amount is selected whenever the
// program puts the keyboard into it (after a card check) and after every
// box raised over it (a refusal), so that what is typed next replaces it,
// and a field declared to take codes takes a scanner's read whole. A field
// nobody declared takes no read: a device's keys are taken out again.
#include <QString>
#include <initializer_list>

class QWidget;

namespace rt {
class Window;
}

namespace kit {

enum class FieldKind {
    None,         // not declared: takes no read
    CardNumber,   // a read replaces it and is checked there
    CardPassword, // typed by a person; a card read goes to the card field
    Amount,       // typed by a person, selected after a card check and a refusal
    Code,         // a read is its whole text (a goods code, a search)
};

struct DeclaredField {
    QWidget* field; // an edit, or a grid with column
    FieldKind kind;
    const char* column = nullptr; // a grid's column whose cells take codes
};

// Declares window's typed fields. A field that is not there (a null
// control) stops the program where the window is built: a declaration that
// names nothing never leaves a field without its rule.
void declareFields(QWidget* window, std::initializer_list<DeclaredField> fields);

// How field was declared: an edit, a grid's cell editor by its grid's
// current column (a combo box's edit by its combo box); None when not.
FieldKind declaredKind(const QWidget* field);

// Gives w's declared fields their rules: its reader (the one the window made
// for itself, or one that only keeps reads) keeps reads in the card fields;
// the amounts take the amount rule.
void attachTypedFields(rt::Window* w);
// attachTypedFields runs for every window before its open event, from now on
// (once, however often called).
void attachTypedFieldsToEveryWindow();

} // namespace kit
