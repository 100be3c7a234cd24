#pragma once
// Small global functions the windows share.
#include <QList>
#include <QString>

namespace shell {

// The text on one line: tabs, line breaks and double quotes become blanks,
// blanks at both ends go. A null text stays null.
QString f_strip(const QString& text);

// The bitwise OR of the values worked out bit by bit in signed arithmetic,
// so that a negative value adds none of bits 0 to 30; with fewer than two
// values it shows "This function needs 2 values!" and answers -1.
qint32 bitor_(const QList<qint32>& values);

} // namespace shell
