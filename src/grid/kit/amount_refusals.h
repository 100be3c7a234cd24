#pragma once
// An amount field refuses text that, exactly as typed, is the number of a
// stored card: a reader slower than a burst, or a person who thought the
// cursor was in the card field, typed a card, not money. An amount meant
// so is typed with its fen.
#include <QString>

class QLineEdit;

namespace kit {

// The words of the refusal of typed.
QString cardNumberAsAmountRefusal(const QString& typed);
// Whether amount holds a stored card's number; if so the box (under title)
// says so and the keyboard is back in amount with its text selected.
bool refusedAsCardNumber(QLineEdit* amount, const QString& title);

} // namespace kit
