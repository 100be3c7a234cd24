#pragma once
// An amount field refuses text that, exactly as typed, is the number of a
// stored card: a reader slower than a burst, or a person who thought the
// cursor was in the card field, typed a card, not money. An amount meant
// so is typed with its fen.
#include <QString>

class QLineEdit;

namespace kit {

// What an amount is to the club: money it takes in, or pays out (a
// withdrawal, a rebate).
enum class AmountUse { Received, Withdrawn, Rebated };

// The words of the refusal of typed.
QString cardNumberAsAmountRefusal(const QString& typed, AmountUse use = AmountUse::Received);
// Whether amount holds a stored card's number; if so the box (under title)
// says so and the keyboard is back in amount with its text selected.
bool refusedAsCardNumber(QLineEdit* amount, const QString& title, AmountUse use = AmountUse::Received);

} // namespace kit
