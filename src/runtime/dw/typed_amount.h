#pragma once
// What an amount typed into a money column of a grid must meet beyond the
// engine's own parse: the club's rule, which the layers above know. The
// grid refuses a typed amount the check refuses with the check's box, after
// the window's itemchanged (which may refuse it with a box of its own).
#include <QString>
#include <functional>
#include <optional>

namespace rt {

struct TypedRefusal {
    QString title;
    QString text;
};
// The box that refuses what was typed, or none when it is taken.
using TypedAmountCheck = std::function<std::optional<TypedRefusal>(const QString& typed)>;
// One for the program; none set: whatever the parse reads is taken.
void setTypedAmountCheck(TypedAmountCheck check);

} // namespace rt
