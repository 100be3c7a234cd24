#include "grid/kit/scan_reader.h"

#include "runtime/dialogs.h"
#include "runtime/queued_calls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace kit {

namespace {

// When a key was pressed, in ms: the window system's own time where it gives
// one (keys queued while the program was busy keep their real gaps), else
// the time it arrives. The two clocks differ: a gap between them is no burst.
struct KeyTime {
    qint64 ms = 0;
    bool system = false;
};

KeyTime timeOf(const QKeyEvent* key)
{
    if (key->timestamp() != 0) return {qint64(key->timestamp()), true};
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    // Never 0, so that the first key is not taken for a follower.
    return {clock.elapsed() + 1, false};
}

bool modifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return true;
    default: return false;
    }
}

// A character a code may hold: a scanner sends capitals with Shift, nothing
// with Ctrl or Alt, and no blanks.
bool codeCharacter(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
}

bool enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

struct ScanReader::Burst {
    QPointer<QWidget> target;
    QString code;
    KeyTime last;
    // Into an edit: the keys went in, and what it showed before comes back
    // when they are a scan.
    QPointer<QLineEdit> edit;
    QString text;
    int cursor = 0, selectionStart = -1, selectionLength = 0;
    // Elsewhere: the keys wait.
    std::vector<std::unique_ptr<QEvent>> held;

    void restoreEdit() const
    {
        if (!edit) return;
        edit->setText(text);
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    }
};

ScanReader::ScanReader(QWidget* desk, std::function<void(const QString&)> onScan) :
    QObject(desk), desk_(desk), onScan_(std::move(onScan))
{
    qApp->installEventFilter(this);
    // Whether a box that comes up took the keyboard from this desk.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now) return;
        if (inDesk(now))
            hadKeyboard_ = true;
        else if (!rt::messageBoxShowing())
            hadKeyboard_ = false;
    });
}

ScanReader::~ScanReader()
{
    if (qApp) qApp->removeEventFilter(this);
}

void ScanReader::keepReadsIn(QWidget* field) { cardFields_.emplace_back(field); }

bool ScanReader::inDesk(const QWidget* w) const { return desk_ && w && (w == desk_ || desk_->isAncestorOf(w)); }

bool ScanReader::keepsReads(const QWidget* w) const
{
    for (const QPointer<QWidget>& f : cardFields_)
        if (f && (w == f || f->isAncestorOf(w))) return true;
    return false;
}

bool ScanReader::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (releasing_ || !desk_) return false;
    // A click comes after the keys typed before it.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        endBurst();
        return false;
    }
    if (type != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (modifierOnly(key->key())) return false;
    // A key held down repeats as fast as a scanner types; a scanner never holds one.
    if (key->isAutoRepeat()) {
        endBurst();
        return false;
    }
    const bool boxOver = !inDesk(target) && hadKeyboard_ && rt::messageBoxShowing();
    if ((!inDesk(target) && !boxOver) || keepsReads(target)) {
        endBurst();
        return false;
    }
    const KeyTime at = timeOf(key);
    const bool follows = burst_ && burst_->target == target && burst_->last.system == at.system && at.ms >= burst_->last.ms
        && at.ms - burst_->last.ms <= kScanKeyGapMs;
    if (codeCharacter(key)) {
        if (!follows) {
            endBurst();
            burst_ = std::make_unique<Burst>();
            burst_->target = target;
            if (auto* edit = qobject_cast<QLineEdit*>(target)) {
                burst_->edit = edit;
                burst_->text = edit->text();
                burst_->cursor = edit->cursorPosition();
                burst_->selectionStart = edit->selectionStart();
                burst_->selectionLength = int(edit->selectedText().size());
            }
        }
        burst_->code += key->text();
        burst_->last = at;
        if (burst_->edit) return false;
        burst_->held.emplace_back(key->clone());
        const int round = round_;
        // No key follows soon: a person's, it goes on to its place.
        rt::callLater(
            this,
            [this, round] {
                if (round == round_) endBurst();
            },
            kScanKeyGapMs + 10);
        return true;
    }
    if (enter(key) && follows && burst_->code.size() >= kScanMinLength) {
        const std::unique_ptr<Burst> scan = std::move(burst_);
        ++round_;
        scan->restoreEdit();
        scanned(scan->code);
        return true;
    }
    // Any other key (Tab, Backspace, Space, a shortcut, a person's Enter)
    // comes after the keys typed before it.
    endBurst();
    return false;
}

void ScanReader::endBurst()
{
    if (!burst_) return;
    ++round_;
    const std::unique_ptr<Burst> burst = std::move(burst_);
    releasing_ = true;
    for (const auto& key : burst->held) {
        QWidget* to = burst->target ? burst->target.data() : QApplication::focusWidget();
        if (to) QApplication::sendEvent(to, key.get());
    }
    releasing_ = false;
}

void ScanReader::scanned(const QString& code)
{
    queued_ << code;
    sellQueued();
}

void ScanReader::sellQueued()
{
    // Behind a box, or while the scan before is being sold: once that is
    // done, in the order read.
    while (!queued_.isEmpty() && !busy_ && !rt::messageBoxShowing()) {
        const QString code = queued_.takeFirst();
        busy_ = true;
        const QPointer<ScanReader> alive = this;
        onScan_(code);
        if (!alive) return;
        busy_ = false;
    }
    if (queued_.isEmpty() || waiting_) return;
    waiting_ = true;
    rt::callLater(
        this,
        [this] {
            waiting_ = false;
            sellQueued();
        },
        20);
}

} // namespace kit
