// Where a read goes, from the facts of the read and of its window alone.
#include "grid/kit/read_route.h"

#include <gtest/gtest.h>

namespace {

using kit::FieldKind;
using kit::route::Destination;
using kit::route::Facts;
using kit::route::Read;
using kit::route::Window;

struct Case {
    const char* what;
    Facts facts;
    Destination to;
};

Facts at(FieldKind field, Read read, Window window = Window::Own)
{
    Facts f;
    f.field = field;
    f.read = read;
    f.window = window;
    return f;
}

Facts with(Facts f, void (*change)(Facts&))
{
    change(f);
    return f;
}

TEST(ReadRoute, EachReadGoesWhereItsFactsSend)
{
    const Facts cardWindow = with(at(FieldKind::Amount, Read::StoredCard), [](Facts& f) { f.hasCardField = true; });
    const Facts desk = with(at(FieldKind::None, Read::Other, Window::Sells), [](Facts& f) { f.hasCardField = true; });
    const Case cases[] = {
        // A box up: kept for the person, whatever it is and wherever.
        {"behind a box", with(cardWindow, [](Facts& f) { f.boxUp = true; }), Destination::Wait},
        {"behind a box at a desk", with(desk, [](Facts& f) { f.boxUp = true; }), Destination::Wait},
        {"behind a box in a new card's form",
         with(at(FieldKind::None, Read::StoredCard, Window::NewCard), [](Facts& f) { f.boxUp = true; }), Destination::Wait},
        // A card field takes any read whole, and is checked there.
        {"a card read in the card field", at(FieldKind::CardNumber, Read::StoredCard), Destination::Field},
        {"an unknown number in the card field", at(FieldKind::CardNumber, Read::Other), Destination::Field},
        // Goods are no card: refused there, the card field keeping its number.
        {"goods in a card field of a window that sells nothing", at(FieldKind::CardNumber, Read::StoredGoods),
         Destination::Refused},
        {"goods in a card as text", at(FieldKind::CardText, Read::StoredGoods), Destination::Refused},
        {"goods in the desk's card field before a card is checked",
         at(FieldKind::CardNumber, Read::StoredGoods, Window::Sells), Destination::Field},
        {"a card as text", at(FieldKind::CardText, Read::Other), Destination::Field},
        {"goods scanned into the desk's checked card",
         with(at(FieldKind::CardNumber, Read::StoredGoods, Window::Sells), [](Facts& f) { f.goodsInCardField = true; }),
         Destination::Scan},
        {"a card read into the desk's checked card", at(FieldKind::CardNumber, Read::StoredCard, Window::Sells),
         Destination::Field},
        // A stored card's number goes to the window's card field from anywhere.
        {"a card read in an amount", cardWindow, Destination::CardField},
        {"a card read in a password", with(cardWindow, [](Facts& f) { f.field = FieldKind::CardPassword; }),
         Destination::CardField},
        {"a card read on a button", with(cardWindow, [](Facts& f) { f.inEdit = false; }), Destination::CardField},
        {"a card read in a code field of a window with a card",
         with(cardWindow, [](Facts& f) { f.field = FieldKind::Code; }), Destination::CardField},
        {"a card read at the desk", with(desk, [](Facts& f) { f.read = Read::StoredCard; }), Destination::CardField},
        {"a card read in an amount, no card field open", at(FieldKind::Amount, Read::StoredCard), Destination::Refused},
        // A desk's scan, wherever the cursor is.
        {"goods at the desk", with(desk, [](Facts& f) { f.read = Read::StoredGoods; }), Destination::Scan},
        {"an unknown code at the desk", desk, Destination::Scan},
        {"a card read at a desk whose card field is closed", at(FieldKind::Amount, Read::StoredCard, Window::Sells),
         Destination::Scan},
        // A field for codes: its whole text, never a card's number.
        {"goods in a code field", at(FieldKind::Code, Read::StoredGoods), Destination::Field},
        {"an unknown code in a code field", at(FieldKind::Code, Read::Other), Destination::Field},
        {"a card read in a code field", at(FieldKind::Code, Read::StoredCard), Destination::Refused},
        {"goods on a list beside a search",
         with(at(FieldKind::None, Read::StoredGoods), [](Facts& f) { f.inEdit = false, f.hasCodeField = true; }),
         Destination::Search},
        {"a card read on a list beside a search",
         with(at(FieldKind::None, Read::StoredCard), [](Facts& f) { f.inEdit = false, f.hasCodeField = true; }),
         Destination::Refused},
        // A picker's search of cards takes a card read wherever its keyboard
        // is, as a search of codes does its codes.
        {"a card read on a picker's list",
         with(at(FieldKind::None, Read::StoredCard), [](Facts& f) { f.inEdit = false, f.hasCardSearch = true; }),
         Destination::Search},
        {"an unknown number on a picker's button",
         with(at(FieldKind::None, Read::Other), [](Facts& f) { f.inEdit = false, f.hasCardSearch = true; }),
         Destination::Search},
        {"goods on a picker's list",
         with(at(FieldKind::None, Read::StoredGoods), [](Facts& f) { f.inEdit = false, f.hasCardSearch = true; }),
         Destination::Refused},
        {"a card read in a picker's search", at(FieldKind::CardText, Read::StoredCard), Destination::Field},
        {"goods in an undeclared edit beside a search",
         with(at(FieldKind::None, Read::StoredGoods), [](Facts& f) { f.hasCodeField = true; }), Destination::Refused},
        // A window the desk waits on hands what it does not take to the desk.
        {"goods in the card's password", at(FieldKind::CardPassword, Read::StoredGoods, Window::WaitsOnDesk),
         Destination::Desk},
        {"a card read in the payment's amount", at(FieldKind::Amount, Read::StoredCard, Window::WaitsOnDesk),
         Destination::Desk},
        {"a card read on the payment's button",
         with(at(FieldKind::None, Read::StoredCard, Window::WaitsOnDesk), [](Facts& f) { f.inEdit = false; }),
         Destination::Desk},
        // Any other window, over a desk or not: refused.
        {"goods in an undeclared field", at(FieldKind::None, Read::StoredGoods), Destination::Refused},
        {"a card read in an undeclared field", at(FieldKind::None, Read::StoredCard), Destination::Refused},
        {"goods in an amount", at(FieldKind::Amount, Read::StoredGoods), Destination::Refused},
        {"goods in a password", at(FieldKind::CardPassword, Read::StoredGoods), Destination::Refused},
        {"an unknown code on a button", with(at(FieldKind::None, Read::Other), [](Facts& f) { f.inEdit = false; }),
         Destination::Refused},
        // A new card's form: any read is the card being issued, goods never.
        {"a new number in the form's name", at(FieldKind::None, Read::Other, Window::NewCard), Destination::NewCardNumber},
        {"a stored card in the form's password", at(FieldKind::CardPassword, Read::StoredCard, Window::NewCard),
         Destination::NewCardNumber},
        {"a new number in the card number", at(FieldKind::CardText, Read::Other, Window::NewCard),
         Destination::NewCardNumber},
        {"a new number on the form's button",
         with(at(FieldKind::None, Read::Other, Window::NewCard), [](Facts& f) { f.inEdit = false; }),
         Destination::NewCardNumber},
        {"goods in the new card's form", at(FieldKind::None, Read::StoredGoods, Window::NewCard), Destination::Refused},
        {"goods in the new card's number", at(FieldKind::CardText, Read::StoredGoods, Window::NewCard),
         Destination::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::route::decide(c.facts), c.to) << c.what;
}

} // namespace
