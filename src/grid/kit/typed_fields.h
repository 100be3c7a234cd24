#pragma once
// The fields of every window that take a card number, a card password or an
// amount to book, declared once by kind. Every window opened gets the rules
// of its declared fields from here: a card reader's read replaces what a
// card or password field held (kit::ScanReader), and an amount is selected
// whenever the program puts the keyboard into it (after a card check) and
// after every box raised over it (a refusal), so that what is typed next
// replaces it instead of joining it. A window added later is covered once it
// is listed.
#include <QString>
#include <vector>

class QWidget;

namespace rt {
class Window;
}

namespace kit {

enum class FieldKind { CardNumber, CardPassword, Amount };

struct TypedField {
    const char* window; // class name
    const char* field;  // the edit's control name
    FieldKind kind;
};

// Every declared field, of every window.
const std::vector<TypedField>& typedFields();
// Those of one window class.
std::vector<TypedField> typedFieldsOf(const QString& className);

// Gives w's declared fields their rules: its reader (the one the window made
// for itself, or one that only keeps reads) keeps reads in the card and
// password fields; the amounts take the amount rule.
void attachTypedFields(rt::Window* w);
// attachTypedFields runs for every window before its open event, from now on
// (once, however often called).
void attachTypedFieldsToEveryWindow();

} // namespace kit
