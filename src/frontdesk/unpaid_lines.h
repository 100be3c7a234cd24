#pragma once
// What a desk asks when it closes with goods not checked out: 是 checks
// them out, 否 drops them, 取消 keeps the sale.
#include <QString>

namespace frontdesk {

inline const QString kUnpaidLinesTitle = QStringLiteral("结帐");
inline const QString kUnpaidLinesQuestion = QStringLiteral("你是否要结帐？");

// The line naming the desk by its title, when it asks with other windows.
inline QString unpaidLinesNaming(const QString& desk) { return QStringLiteral("“%1”中有尚未结帐的商品。").arg(desk); }

} // namespace frontdesk
