#pragma once
// A barcode scanner and a card reader are keyboards: they type their code
// and Enter into whatever holds the cursor. A desk tells them from a person
// by the keys' speed and hands a scan to itself, wherever the cursor is in
// the desk; a field meant for a card number keeps what is read into it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

namespace kit {

// Why these numbers: a keyboard-wedge scanner or reader sends its keys a few
// milliseconds apart (at most some 20 ms, even set to its slowest) and ends
// with Enter; a person seldom presses two keys within 60 ms, and never a
// whole code and Enter so. A key that follows the one before within
// kScanKeyGapMs belongs to the same burst; a burst of at least
// kScanMinLength printable keys ended so by Enter is a scan. Keys typed into
// an edit reach it at once and a scan takes them out again; elsewhere (a
// button, a grid's lines, a box) a key waits at most kScanKeyGapMs before it
// goes on, too short for a person to see.
inline constexpr int kScanKeyGapMs = 50;
inline constexpr int kScanMinLength = 2;

class ScanReader : public QObject {
public:
    // Watches the keys going into desk (and into a message box over it,
    // while the desk had the keyboard); onScan gets each scan's code, once
    // no box is up and the scan before it is done.
    ScanReader(QWidget* desk, std::function<void(const QString&)> onScan);
    ~ScanReader() override;

    // A field meant for a card number: what is read there stays the field's.
    void keepReadsIn(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Burst;
    bool inDesk(const QWidget* w) const;
    bool keepsReads(const QWidget* w) const;
    // The burst is a person's: keys held go where they were typed.
    void endBurst();
    void scanned(const QString& code);
    void sellQueued();

    QPointer<QWidget> desk_;
    std::function<void(const QString&)> onScan_;
    std::vector<QPointer<QWidget>> cardFields_;
    std::unique_ptr<Burst> burst_;
    // Bumped whenever a burst ends: a release scheduled before is stale.
    int round_ = 0;
    bool releasing_ = false;
    // The desk had the keyboard before a box took it.
    bool hadKeyboard_ = false;
    bool busy_ = false;
    bool waiting_ = false;
    QStringList queued_;
};

} // namespace kit
