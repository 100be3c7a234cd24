#include "shell/f_get_menu.h"

#include "runtime/transaction.h"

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
        insert(pathA, tagOf(a), QString::number(i) + QLatin1String("0000"));
        const QList<QObject*> second = itemsOf(a);
        for (int j = 1; j <= second.size(); ++j) {
            QObject* b = second[j - 1];
            if (separator(b)) continue;
            const QString pathB = pathA + QLatin1Char('.') + textOf(b);
            insert(pathB, tagOf(b), QString::number(i) + QString::number(j) + QLatin1String("000"));
            const QList<QObject*> third = itemsOf(b);
            for (int k = 1; k <= third.size(); ++k) {
                QObject* c = third[k - 1];
                if (separator(c)) continue;
                insert(pathB + QLatin1Char('.') + textOf(c), tagOf(c),
                       QString::number(i) + QString::number(j) + QString::number(k) + QLatin1String("00"));
            }
        }
    }
}

} // namespace shell
