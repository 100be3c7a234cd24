#pragma once
// A table as the operator reads it: the words the windows and their
// refusals name its data by ("商品资料", not "goods"). Every text that names
// a table to the operator names it through these.
#include <QString>
#include <QStringList>

namespace rt {

// The words of table; a table this program does not keep (one a restored
// file brings) by its own name.
QString tableWords(const QString& table);
// The tables' words joined as a list is said ("商品资料、会员卡").
QString tableWordsList(const QStringList& tables);

} // namespace rt
