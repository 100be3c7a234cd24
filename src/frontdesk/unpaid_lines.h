#pragma once
// What a desk asks when it closes with goods not checked out: 是 checks
// them out, 否 drops them, 取消 keeps the sale.
#include <QString>

namespace frontdesk {

inline const QString kUnpaidLinesTitle = QStringLiteral("结帐");

// The question, naming the desk by its title.
inline QString unpaidLinesQuestion(const QString& desk)
{
    return QStringLiteral("“%1”中有尚未结帐的商品。\n你是否要结帐？").arg(desk);
}

} // namespace frontdesk
