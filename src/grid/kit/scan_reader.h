#pragma once
// A barcode scanner and a card reader are keyboards: they type their code
// and Enter (or Tab, as some are set) into whatever holds the cursor. Every
// window tells them from a person by the keys' speed and decides a read by
// what the window declared (kit::declareFields): a card field takes what is
// read into it whole, and a stored card's number read elsewhere; a desk
// that sells takes any other read as its scan, wherever the cursor is; a
// field for codes takes a read whole; anywhere else a read is refused, and
// what its keys typed is taken out again.
#include "grid/kit/burst.h"
#include "grid/kit/read_route.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QTimer;
class QWidget;

namespace kit {

// The burst rule is kit::burst's, on the keys' own times. Keys typed into
// an edit reach it at once and a read takes them out again; elsewhere (a
// button, a grid's lines, a box) a key waits until no key has followed it
// for kScanHoldMs, too short for a person to see. A wait that ran out late
// (the program was busy, keys may still be queued) is not trusted: the keys
// queued are read first, and a wait kScanRecheckMs long that runs out on
// time ends the burst.
inline constexpr int kScanKeyGapMs = burst::kKeyGapMs;
inline constexpr int kScanHoldMs = kScanKeyGapMs + 10;
inline constexpr int kScanRecheckMs = 15;
inline constexpr int kScanMinLength = burst::kMinLength;

// A key a code may hold: a printable character without Ctrl, Alt or Meta
// (a scanner sends capitals with Shift) and no blank.
bool isCodeKey(const QKeyEvent* key);

// A read refused where it was made: what was read, named as a card or as
// goods where it is one, and where such a read goes in the window (a field
// of codes by what the window calls it, codeField).
inline const QString kReadRefusedTitle = QStringLiteral("提示");
QString readRefusal(const QString& code, route::Read what, ReadsGo where, const QString& codeField = {});

class ScanReader : public QObject {
public:
    // Watches the keys going into desk, into a box raised over it and into
    // the windows it opened (while it had the keyboard); onScan gets each
    // scan's code once no box or window of its own is up and the scan before
    // it is done. onScan answers false when the desk cannot take a scan
    // yet: it is offered again a moment later.
    ScanReader(QWidget* desk, std::function<bool(const QString&)> onScan);
    // A window that sells nothing: it takes reads into its declared fields
    // and refuses the rest.
    explicit ScanReader(QWidget* window);
    ~ScanReader() override;

    // The window's card field: a read replaces what it holds, whatever it
    // held, and its Enter reaches the field (a read ended by Tab reaches it
    // as Enter); a stored card's number read elsewhere in the window goes
    // there too. (A field declared CardText takes a read into it so, alone.)
    void keepReadsIn(QWidget* field);
    // At a desk that sells: a read into cardField (kept by keepReadsIn) that
    // isGoods answers true for is a scan of goods; the field keeps what it
    // held.
    void sellGoodsReadIn(QWidget* cardField, std::function<bool(const QString& code)> isGoods);
    // react runs after a person typed into edit, never after a scan's keys.
    void whenTyped(QLineEdit* edit, std::function<void()> react);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Burst;
    struct Pending;
    bool inDesk(const QWidget* w) const;
    // In the desk's window or in a window it opened (its password, its payment).
    bool overDesk(const QWidget* w) const;
    bool keepsReads(const QWidget* w) const;
    bool watches(const QWidget* target) const;
    // The reader a read behind this box belongs to, and the field the box
    // took the keyboard from.
    static ScanReader* ownerOfBox(const QWidget* box, QWidget** from);
    bool key(QWidget* target, const QKeyEvent* key);
    void startHold(int ms);
    void holdRanOut();
    void note(QWidget* target, const QString& key);
    // The burst is a person's: keys held go where they were typed.
    void endBurst();
    // Where a read goes is route::decide's; these gather its facts once a
    // read has ended and carry its answer out. False when the Enter that
    // ended the read goes on to the field.
    enum When {
        Now,        // just read, ended by Tab
        NowByEnter, // just read, ended by Enter
        BehindBox,  // read while a box is up
        Placed,     // kept, and placed now
    };
    bool readEnded(Burst& read, QWidget* target, bool byEnter);
    bool decideRead(const QString& code, route::Read what, QWidget* field, When when);
    // The one rule of a read put into a field (of a grid, at column when one
    // is named), as its whole text, for every destination: read in the
    // person's own field, it ends with its Enter there, which moves on as
    // the person's would. Anywhere else the person's keyboard, cursor and
    // selection stay: a grid's item takes the read in place, without the
    // Enter that would only move on; an edit takes its Enter (its check,
    // its search) with the keyboard lent to it and then given back, unless
    // the field's answer took it (a box, a window, what a card's check
    // opens).
    struct Keyboard;
    bool put(QWidget* to, const QString& column, const QString& code, When when);
    // A read kept (behind a box, in the order read) placed now.
    bool placeRead(const Pending& read);
    route::Facts factsOf(const QString& code, route::Read what, const QWidget* field) const;
    FieldKind kindAt(const QWidget* w) const;
    void refuseRead(const QString& code, route::Read what);
    // The card field a stored card's number goes to, if any.
    QLineEdit* cardField() const;
    // An edit of the window's declared to take codes, or its search of
    // cards, if any.
    QLineEdit* searchEdit(bool cards) const;
    // The selling desk this window is declared to wait on, if any.
    ScanReader* deskWaiting() const;
    bool isGoods(const QWidget* field, const QString& code) const;
    void sellQueued();
    bool mayOffer() const;

    QPointer<QWidget> desk_;
    std::function<bool(const QString&)> onScan_;
    std::vector<QPointer<QWidget>> cardFields_;
    QPointer<QWidget> lastCardField_;
    std::vector<std::pair<QPointer<QWidget>, std::function<bool(const QString&)>>> goodsIn_;
    std::unique_ptr<Burst> burst_;
    QTimer* hold_ = nullptr;
    qint64 holdDue_ = 0;
    QTimer* offer_ = nullptr;
    // A key passed on is offered again to the filter while Qt hands it up
    // to the parents of a widget that ignores it. The window system builds
    // each key at the same address: a key is also told by the delivery it
    // came in, counted at the start of each (its shortcut check).
    const QEvent* passed_ = nullptr;
    quint64 passedIn_ = 0;
    quint64 deliveries_ = 0;
    QPointer<QWidget> passedTo_;
    bool releasing_ = false;
    bool busy_ = false;
    // Times the keyboard went to another window (a box, a window opened).
    quint64 keyboardLeftWindows_ = 0;
    std::vector<Pending> queued_;
};

} // namespace kit
