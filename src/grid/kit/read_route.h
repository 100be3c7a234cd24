#pragma once
// Where one read of a card reader or a scanner goes, from what is known of
// it and of the window it was read in. Without Qt: the window's reader
// (kit::ScanReader) gathers the facts and carries the answer out.

namespace kit {

// The kind a window declared a field of (kit::declareFields).
enum class FieldKind {
    None,         // not declared: refuses a read
    CardNumber,   // the window's card: a read replaces it and is checked there,
                  // a stored card read anywhere in the window comes here
    CardText,     // a card number as text (a condition, a search): a read into
                  // it replaces it whole
    CardPassword, // typed by a person; refuses a read
    Amount,       // typed by a person, selected after a card check and a refusal
    Code,         // a read is its whole text (a goods code, a search)
};

// Where a read refused in a window goes instead, as its refusal says.
enum class ReadsGo {
    Nowhere,    // the window takes no reads
    CardField,  // its card field (卡号栏)
    FixedCard,  // its card's number, shown and not changed here (an edit mode)
    CardSearch, // its search of cards, from anywhere in it
    CodeField,  // its field for codes (编号栏)
};

namespace route {

// What was read, looked up once the read has ended.
enum class Read {
    StoredCard,  // the number of a stored card
    StoredGoods, // the code of stored goods (and no card's number)
    Other,       // neither
};

// What the window is to reads, as it declared.
enum class Window {
    Own,         // reads for itself alone
    Sells,       // a desk that sells: any read is its scan
    WaitsOnDesk, // a window a desk waits on (its payment, the card's password)
    NewCard,     // the form of a new card: any read is the card being issued
};

struct Facts {
    Read read = Read::Other;
    // The field with the keyboard, as declared (None where nothing is, or
    // an edit that takes no keys).
    FieldKind field = FieldKind::None;
    // The keyboard is in a text field (not a list, a button, a grid's lines).
    bool inEdit = true;
    // The desk takes this read in its checked card's number as goods.
    bool goodsInCardField = false;
    Window window = Window::Own;
    bool hasCardField = false;  // an open field of kind CardNumber
    bool hasCodeField = false;  // an open edit of kind Code
    bool hasCardSearch = false; // an open search of cards (a picker's)
    bool boxUp = false;         // a box stands over the window
};

enum class Destination {
    Wait,          // kept until the box is closed, then decided again
    Field,         // the field with the keyboard, as its whole text
    CardField,     // the window's card field, as its whole text
    Search,        // the window's search (of codes, of cards), as its whole text
    Scan,          // the desk's scan
    Desk,          // handed to the desk the window waits on
    NewCardNumber, // the new card's number, from whichever field
    Refused,       // refused in words; nothing of it stays
};

Destination decide(const Facts& facts);

} // namespace route
} // namespace kit
