// A scan told from a person's keys by the times the window system gives
// them, however late the program reads them: keys queued while it was busy
// keep their own gaps.
#include "grid/kit/scan_reader.h"
#include "support/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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
    const int code = enter ? int(Qt::Key_Return)
        : k.ch == '\t'     ? int(Qt::Key_Tab)
                           : int(QChar::fromLatin1(k.ch).toUpper().unicode());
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
        {"a scanner ending with Tab", {{'1', 1000}, {'2', 1008}, {'3', 1016}, {'\t', 1024}}, "123", "9", 0},
        {"a person's keys, read late", {{'1', 1000}, {'2', 1150}, {'3', 1300}, {'\r', 1450}}, nullptr, "9123", 1},
        {"a person's Enter after a fast pair", {{'1', 1000}, {'2', 1010}, {'\r', 1200}}, nullptr, "912", 1},
        {"one key and Enter", {{'1', 1000}, {'\r', 1005}}, nullptr, "91", 1},
        {"a key held down", {{'0', 1000}, {'0', 1030, true}, {'0', 1060, true}, {'\r', 1070}}, nullptr, "9000", 1},
        // A device's repeated digit sent at once carries the repeat mark.
        {"a reader's zeros at once",
         {{'1', 1000}, {'0', 1001}, {'0', 1001, true}, {'0', 1002, true}, {'\r', 1002}},
         "1000",
         "9",
         0},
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

        // A card reader's keys stay the card field's, Enter included; a
        // reader ending with Tab reaches the field as Enter.
        int reads = 0;
        QObject::connect(card, &QLineEdit::returnPressed, [&] { ++reads; });
        for (const Key& k : {Key{'6', 2000}, Key{'7', 2005}, Key{'\r', 2010}}) send(card, k);
        EXPECT_EQ(card->text(), "67");
        EXPECT_EQ(reads, 1);
        for (const Key& k : {Key{'8', 3000}, Key{'9', 3005}, Key{'\t', 3010}}) send(card, k);
        EXPECT_EQ(card->text(), "89");
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(scans.size(), c.scanned ? 1 : 0);
    }
}

} // namespace

namespace {

// A widget that takes keys as a grid's lines do: what reaches it, in order.
class KeyLog : public QWidget {
public:
    explicit KeyLog(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QString got;

protected:
    void keyPressEvent(QKeyEvent* e) override { got += e->key() == Qt::Key_Return ? QStringLiteral("⏎") : e->text(); }
};

} // namespace

// Keys through the event loop at a scanner's pace and a person's, the
// program's timers running between them: a code of any length is one scan
// wherever its keys land in the desk, and a read is the card field's whole
// text, whatever the field held.
TEST(ScanReader, TellsAScanFromAPersonInRealTime)
{
    QWidget desk;
    desk.resize(300, 200);
    auto* lines = new KeyLog(&desk);
    auto* edit = new QLineEdit(&desk);
    auto* card = new QLineEdit(&desk);
    edit->move(0, 40);
    card->move(0, 80);
    QStringList scans;
    kit::ScanReader reader(&desk, [&](const QString& code) {
        scans << code;
        return true;
    });
    reader.keepReadsIn(card);
    int reacted = 0;
    reader.whenTyped(edit, [&] { ++reacted; });
    desk.show();
    ASSERT_TRUE(testing_support::activate(&desk));

    const QString ean = QStringLiteral("6901234567892");
    const struct {
        const char* what;
        QWidget* focus;
        QString keys;
        int gapMs;
        QStringList scanned;
        const char* linesGot;
    } cases[] = {
        {"13 digits at 1 ms", lines, ean + '\r', 1, {ean}, ""},
        {"13 digits at 8 ms", lines, ean + '\r', 8, {ean}, ""},
        {"13 digits at 20 ms", lines, ean + '\r', 20, {ean}, ""},
        {"8 digits at 5 ms", lines, QStringLiteral("12345670\r"), 5, {QStringLiteral("12345670")}, ""},
        {"a person's digits", lines, QStringLiteral("12\r"), 120, {}, "12⏎"},
        {"into an edit at 10 ms", edit, ean + '\r', 10, {ean}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scans.clear();
        lines->got.clear();
        edit->setText(QStringLiteral("old"));
        edit->selectAll();
        reacted = 0;
        c.focus->setFocus();
        testing_support::keysAtPace(c.keys, c.gapMs);
        testing_support::runFor(kit::kScanHoldMs + 20);
        EXPECT_EQ(scans, c.scanned);
        EXPECT_EQ(lines->got, QString::fromUtf8(c.linesGot));
        EXPECT_EQ(edit->text(), "old");
        // An edit that loses the keyboard drops its selection anyway.
        if (c.focus == edit) {
            EXPECT_EQ(edit->selectedText(), "old");
        }
        EXPECT_EQ(reacted, 0);
    }

    // A scan whose keys move from the lines into an edit halfway (a cell's
    // editor opening) is one scan; the edit is put back.
    scans.clear();
    lines->setFocus();
    testing_support::keysAtPace(QStringLiteral("690123"), 8);
    edit->setFocus();
    testing_support::keysAtPace(QStringLiteral("4567892\r"), 8);
    EXPECT_EQ(scans, QStringList{ean});
    EXPECT_EQ(edit->text(), "old");
    EXPECT_EQ(lines->got, "");

    // A person's typing in the edit is his, and sets off what it should.
    edit->setFocus();
    edit->selectAll();
    testing_support::keysAtPace(QStringLiteral("20"), 120);
    testing_support::runFor(kit::kScanHoldMs + 20);
    EXPECT_EQ(edit->text(), "20");
    EXPECT_EQ(reacted, 2);

    // A read replaces the number the card field held, selected or not.
    int reads = 0;
    QObject::connect(card, &QLineEdit::returnPressed, [&] { reads += card->text() == QLatin1String("10000369"); });
    for (const bool selected : {true, false}) {
        card->setText(QStringLiteral("1000000369"));
        card->setFocus();
        if (selected)
            card->selectAll();
        else
            card->setCursorPosition(4);
        testing_support::keysAtPace(QStringLiteral("10000369\r"), 1);
        EXPECT_EQ(card->text(), "10000369");
    }
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(scans.size() == 1);
}

namespace {

// A grid's lines with an editor that stays open inside them.
class LinesWithEditor : public KeyLog {
public:
    explicit LinesWithEditor(QWidget* parent) : KeyLog(parent), editor(new QLineEdit(this)) { }
    QLineEdit* editor;
};

// A desk of lines and an edit, active, its scans noted.
struct ActiveDesk {
    QWidget desk;
    LinesWithEditor* lines = new LinesWithEditor(&desk);
    QLineEdit* edit = new QLineEdit(&desk);
    QStringList scans;
    kit::ScanReader reader{&desk, [this](const QString& code) {
                               scans << code;
                               return true;
                           }};
    ActiveDesk()
    {
        desk.resize(300, 200);
        lines->resize(200, 30);
        edit->move(0, 40);
        desk.show();
    }
};

} // namespace

// The program kept busy while a scanner sends its code (a receipt printing,
// another program): the keys wait in the window system's queue with their
// own times, and the program's wait for the next key runs out before it
// reads them. The keys' times alone decide: one scan, wherever its keys
// land; a person's keys read late stay his.
TEST(ScanReader, AScanReadLateByABusyProgramIsOneScan)
{
    ActiveDesk d;
    ASSERT_TRUE(testing_support::activate(&d.desk));
    KeyLog* lines = d.lines;
    QLineEdit* edit = d.edit;
    QStringList& scans = d.scans;

    const QString ean = QStringLiteral("6901234567892");
    const struct {
        QWidget* focus;
        QString keys;
        int gapMs, at, busyMs;
        QStringList scanned;
        const char* linesGot;
    } cases[] = {
        {lines, ean + '\r', 8, 4, 30, {ean}, ""},   {lines, ean + '\r', 8, 4, 80, {ean}, ""},
        {lines, ean + '\r', 8, 4, 150, {ean}, ""},  {lines, ean + '\r', 8, 4, 300, {ean}, ""},
        {lines, ean + '\r', 8, 13, 150, {ean}, ""}, // just before the Enter
        {lines, ean + '\t', 8, 12, 300, {ean}, ""}, {edit, ean + '\r', 8, 4, 150, {ean}, ""},
        {edit, ean + '\r', 8, 13, 300, {ean}, ""},  {lines, QStringLiteral("12\r"), 120, 1, 150, {}, "12⏎"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.focus == edit ? "edit " : "lines ") << c.at << " " << c.busyMs);
        scans.clear();
        lines->got.clear();
        edit->setText(QStringLiteral("old"));
        c.focus->setFocus();
        testing_support::keysAtPaceBusy(c.keys, c.gapMs, c.at, c.busyMs);
        testing_support::runFor(kit::kScanHoldMs + kit::kScanRecheckMs + 20);
        EXPECT_EQ(scans, c.scanned);
        EXPECT_EQ(lines->got, QString::fromUtf8(c.linesGot));
        EXPECT_EQ(edit->text(), "old");
    }
}

// A key passed on to a widget is handed up to its parents by Qt; the window
// system builds its next key at the same address, and that key, sent to a
// parent, is a key of its own.
TEST(ScanReader, AKeyHandedOnIsNeverTakenForTheNextKey)
{
    ActiveDesk d;
    ASSERT_TRUE(testing_support::activate(&d.desk));
    LinesWithEditor* lines = d.lines;
    lines->editor->setFocus();
    testing_support::keysAtPace(QStringLiteral("5"), testing_support::kPersonsGapMs);
    lines->setFocus();
    testing_support::keysAtPace(QStringLiteral("6901234567892\r"), 8);
    testing_support::runFor(kit::kScanHoldMs + 20);
    EXPECT_EQ(d.scans, QStringList{QStringLiteral("6901234567892")});
    EXPECT_EQ(lines->got, "");
    EXPECT_EQ(lines->editor->text(), "5");
}

// A box raised with no parent once the window that had the keyboard is gone
// (a card's password closed before the window system activated the desk)
// stands over the desk: a device's Enter never answers it, and the read
// goes to the desk as a scan.
TEST(ScanReader, ABoxRaisedOnceTheKeyboardsWindowIsGoneIsTheDesks)
{
    ActiveDesk d;
    ASSERT_TRUE(testing_support::activate(&d.desk));
    auto* password = new QWidget(&d.desk, Qt::Window);
    auto* field = new QLineEdit(password);
    password->show();
    QApplication::setActiveWindow(password);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    delete password;

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    QApplication::setActiveWindow(&box);
    box.button(QMessageBox::Ok)->setFocus();
    testing_support::keysAtPace(QStringLiteral("6901234567892\r"), 8);
    EXPECT_TRUE(box.isVisible());
    box.close();
    testing_support::runFor(kit::kScanHoldMs + 20);
    EXPECT_EQ(d.scans, QStringList{QStringLiteral("6901234567892")});
}
