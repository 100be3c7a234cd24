#include "grid/kit/read_route.h"

namespace kit::route {

Destination decide(const Facts& f)
{
    // No box is answered by a device: the read waits for the person.
    if (f.boxUp) return Destination::Wait;
    // In a new card's form a read can only be the card being issued; goods
    // never are.
    if (f.window == Window::NewCard) return f.read == Read::StoredGoods ? Destination::Refused : Destination::NewCardNumber;
    const bool cardField = f.field == FieldKind::CardNumber || f.field == FieldKind::CardText;
    if (cardField) {
        if (f.goodsInCardField) return Destination::Scan;
        // Goods are no card: a window that sells nothing refuses them, and
        // its card field keeps its number.
        if (f.read == Read::StoredGoods && f.window != Window::Sells) return Destination::Refused;
        return Destination::Field;
    }
    // A stored card's number is the window's card's, wherever the cursor is.
    if (f.read == Read::StoredCard && f.hasCardField) return Destination::CardField;
    if (f.window == Window::Sells) return Destination::Scan;
    // A code field never takes a card's number.
    if (f.field == FieldKind::Code) return f.read == Read::StoredCard ? Destination::Refused : Destination::Field;
    // Read where no text is typed (a list, a button): the window's search,
    // of codes or of cards, each refusing what it does not look for.
    if (!f.inEdit && f.hasCodeField) return f.read == Read::StoredCard ? Destination::Refused : Destination::Search;
    if (!f.inEdit && f.hasCardSearch) return f.read == Read::StoredGoods ? Destination::Refused : Destination::Search;
    if (f.window == Window::WaitsOnDesk) return Destination::Desk;
    return Destination::Refused;
}

} // namespace kit::route
