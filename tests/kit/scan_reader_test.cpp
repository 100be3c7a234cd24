// A scan told from a person's keys by the times the window system gives
// them, however late the program reads them: keys queued while it was busy
// keep their own gaps.
#include "grid/kit/scan_reader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Key {
    char ch; // '\r': Enter
    qint64 ms;
    bool repeat = false; // a key held down
};

void send(QWidget* to, const Key& k)
{
    const bool enter = k.ch == '\r';
    const int code = enter ? int(Qt::Key_Return) : int(QChar::fromLatin1(k.ch).toUpper().unicode());
    QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier, enter ? QStringLiteral("\r") : QString(QChar::fromLatin1(k.ch)),
                k.repeat);
    e.setTimestamp(quint64(k.ms));
    QApplication::sendEvent(to, &e);
}

TEST(ScanReader, TellsAScanByTheKeysOwnTimes)
{
    const struct {
        const char* what;
        std::vector<Key> keys; // sent one right after the other
        const char* scanned;   // none: no scan
        const char* field;     // what the field shows afterwards
        int enters;            // Enter as the field took it
    } cases[] = {
        {"a scanner's keys", {{'1', 1000}, {'2', 1008}, {'3', 1016}, {'\r', 1024}}, "123", "9", 0},
        {"a person's keys, read late", {{'1', 1000}, {'2', 1150}, {'3', 1300}, {'\r', 1450}}, nullptr, "9123", 1},
        {"a person's Enter after a fast pair", {{'1', 1000}, {'2', 1010}, {'\r', 1200}}, nullptr, "912", 1},
        {"one key and Enter", {{'1', 1000}, {'\r', 1005}}, nullptr, "91", 1},
        {"a key held down", {{'0', 1000}, {'0', 1030, true}, {'0', 1060, true}, {'\r', 1070}}, nullptr, "9000", 1},
        {"a person's keys, then a scan", {{'1', 1000}, {'2', 1200}, {'3', 1400}, {'4', 1405}, {'\r', 1410}}, "34", "912", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget desk;
        auto* card = new QLineEdit(&desk);
        auto* field = new QLineEdit(&desk);
        field->setText(QStringLiteral("9"));
        QStringList scans;
        kit::ScanReader reader(&desk, [&](const QString& code) {
            scans << code;
            return true;
        });
        reader.keepReadsIn(card);
        int enters = 0;
        QObject::connect(field, &QLineEdit::returnPressed, [&] { ++enters; });
        for (const Key& k : c.keys) send(field, k);
        EXPECT_EQ(scans.join(QLatin1Char(',')), QString::fromLatin1(c.scanned ? c.scanned : ""));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.field));
        EXPECT_EQ(enters, c.enters);

        // A card reader's keys stay the card field's, Enter included.
        int reads = 0;
        QObject::connect(card, &QLineEdit::returnPressed, [&] { ++reads; });
        for (const Key& k : {Key{'6', 2000}, Key{'7', 2005}, Key{'\r', 2010}}) send(card, k);
        EXPECT_EQ(card->text(), "67");
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(scans.size(), c.scanned ? 1 : 0);
    }
}

} // namespace
