#include "shell/f_get_menu.h"

#include "runtime/core/transaction.h"

#include <QObject>
#include <QVariant>

namespace shell {

namespace {
QList<QObject*> itemsOf(QObject* item)
{
    QList<QObject*> out;
    for (QObject* c : item->children())
        if (c->property("text").isValid()) out << c;
    return out;
}
QString textOf(QObject* item) { return item->property("text").toString(); }
QString tagOf(QObject* item) { return item->property("tag").toString(); }
bool separator(QObject* item) { return textOf(item) == QLatin1String("-"); }

// One character per level: 1 to 9 as digits, then A to Z and a to z, so
// that the tenth item of the first group (1A000) is not the eleventh group
// (B0000), as "1" "10" and "11" "0" would both give 110000. Codes keep
// their length and sort in menu order.
QString position(int n)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    return n >= 0 && n < int(sizeof digits) - 1 ? QString(QLatin1Char(digits[n])) : QString::number(n);
}

void insert(const QString& path, const QString& tag, const QString& code)
{
    rt::sqlca().exec(QStringLiteral("INSERT INTO menu_item (menu_text, menu_tag, menu_code) VALUES (?, ?, ?)"),
                     {path, tag, code});
}
} // namespace

void f_get_menu(QObject* menu)
{
    if (!menu) return;
    rt::sqlca().exec(QStringLiteral("DELETE FROM menu_item"));
    const QList<QObject*> top = itemsOf(menu);
    for (int i = 1; i <= top.size(); ++i) {
        QObject* a = top[i - 1];
        if (separator(a)) continue;
        const QString pathA = textOf(a);
        insert(pathA, tagOf(a), position(i) + QLatin1String("0000"));
        const QList<QObject*> second = itemsOf(a);
        for (int j = 1; j <= second.size(); ++j) {
            QObject* b = second[j - 1];
            if (separator(b)) continue;
            const QString pathB = pathA + QLatin1Char('.') + textOf(b);
            insert(pathB, tagOf(b), position(i) + position(j) + QLatin1String("000"));
            const QList<QObject*> third = itemsOf(b);
            for (int k = 1; k <= third.size(); ++k) {
                QObject* c = third[k - 1];
                if (separator(c)) continue;
                insert(pathB + QLatin1Char('.') + textOf(c), tagOf(c),
                       position(i) + position(j) + position(k) + QLatin1String("00"));
            }
        }
    }
}

} // namespace shell
