#include "grid/kit/scan_reader.h"

#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <utility>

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

bool enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The grid whose cell edit this is, if any.
rt::DataWindow* gridEditing(QLineEdit* edit)
{
    for (QWidget* w = edit->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* grid = qobject_cast<rt::DataWindow*>(w);
        if (!grid) continue;
        QWidget* cell = grid->editWidget();
        return cell && (cell == edit || cell->isAncestorOf(edit)) ? grid : nullptr;
    }
    return nullptr;
}

} // namespace

bool isCodeKey(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
}

struct ScanReader::Burst {
    QString code;
    KeyTime last;
    // Each edit the keys went into, as it was before the first of them: a
    // scan puts it back so, a cell's edit opened meanwhile included.
    struct Edit {
        QPointer<QLineEdit> edit;
        QString text;
        int cursor = 0, selectionStart = -1, selectionLength = 0;
        QPointer<rt::DataWindow> grid;
        bool typed = false;
        QString keys; // what the burst typed into it
    };
    std::vector<Edit> edits;
    // Keys for anything but an edit wait until the burst is known.
    struct Held {
        QPointer<QWidget> to;
        std::unique_ptr<QKeyEvent> key;
    };
    std::vector<Held> held;
    // What a person's typing would set off, once the burst is known to be his.
    std::vector<std::pair<QPointer<QLineEdit>, std::function<void()>>> reactions;

    void restoreEdits(const QWidget* except = nullptr) const
    {
        for (auto e = edits.rbegin(); e != edits.rend(); ++e) {
            if (!e->edit || e->edit == except) continue;
            e->edit->setText(e->text);
            if (e->selectionLength > 0)
                e->edit->setSelection(e->selectionStart, e->selectionLength);
            else
                e->edit->setCursorPosition(e->cursor);
            if (e->grid && !e->typed && gridEditing(e->edit) == e->grid) e->grid->forgetTyping();
        }
    }
};

ScanReader::ScanReader(QWidget* desk, std::function<bool(const QString&)> onScan) :
    QObject(desk), desk_(desk), onScan_(std::move(onScan))
{
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(kScanHoldMs);
    // No key followed the last one: a person's, the keys held go on.
    connect(hold_, &QTimer::timeout, this, [this] { endBurst(); });
    offer_ = new QTimer(this);
    offer_->setSingleShot(true);
    offer_->setInterval(20);
    connect(offer_, &QTimer::timeout, this, [this] { sellQueued(); });
    qApp->installEventFilter(this);
    hadKeyboard_ = overDesk(QApplication::focusWidget());
    // Whether a box that comes up took the keyboard from this desk, or from
    // a window the desk opened (the card's password, the payment).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now) return;
        if (overDesk(now))
            hadKeyboard_ = true;
        else if (!rt::messageBoxShowing())
            hadKeyboard_ = false;
    });
}

ScanReader::ScanReader(QWidget* window) : ScanReader(window, nullptr) { }

ScanReader::~ScanReader()
{
    if (qApp) qApp->removeEventFilter(this);
}

void ScanReader::keepReadsIn(QWidget* field) { cardFields_.emplace_back(field); }

void ScanReader::whenTyped(QLineEdit* edit, std::function<void()> react)
{
    connect(edit, &QLineEdit::textEdited, this, [this, edit, react = std::move(react)] {
        if (!burst_) {
            react();
            return;
        }
        for (const auto& r : burst_->reactions)
            if (r.first == edit) return;
        burst_->reactions.emplace_back(edit, react);
    });
}

bool ScanReader::inDesk(const QWidget* w) const { return desk_ && w && (w == desk_ || desk_->isAncestorOf(w)); }

bool ScanReader::overDesk(const QWidget* w) const
{
    if (!desk_ || !w) return false;
    const QWidget* mine = desk_->window();
    for (const QWidget* win = w->window(); win; win = win->parentWidget() ? win->parentWidget()->window() : nullptr)
        if (win == mine) return true;
    return false;
}

bool ScanReader::keepsReads(const QWidget* w) const
{
    for (const QPointer<QWidget>& f : cardFields_)
        if (f && (w == f || f->isAncestorOf(w))) return true;
    return false;
}

bool ScanReader::watches(const QWidget* target) const
{
    if (keepsReads(target)) return true;
    if (!onScan_) return false;
    if (inDesk(target)) return true;
    // A box over the desk must not take a scan's Enter for its button.
    return hadKeyboard_ && rt::messageBoxShowing();
}

bool ScanReader::eventFilter(QObject* watched, QEvent* event)
{
    if (releasing_ || !desk_) return false;
    const QEvent::Type type = event->type();
    // A click comes after the keys typed before it.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        endBurst();
        return false;
    }
    if (type != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // Handed up from a widget that ignored it: already decided.
    if (event == passed_ && passedTo_ && target != passedTo_ && target->isAncestorOf(passedTo_)) return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (modifierOnly(k->key())) return false;
    if (key(target, k)) return true;
    passed_ = event;
    passedTo_ = target;
    return false;
}

bool ScanReader::key(QWidget* target, const QKeyEvent* k)
{
    if (!watches(target)) {
        endBurst();
        return false;
    }
    const KeyTime at = timeOf(k);
    const qint64 gap = burst_ && burst_->last.system == at.system ? at.ms - burst_->last.ms : -1;
    const bool follows = gap >= 0 && gap <= kScanKeyGapMs;
    // A key held down repeats as fast as a scanner types, and a scanner
    // never holds one. But the window system also marks a key as repeated
    // when its release and the next press of the same key share a time, as
    // a device's keys sent at once do; a held key repeats far more slowly.
    if (k->isAutoRepeat() && !(gap >= 0 && gap <= kDeviceRepeatMs)) {
        endBurst();
        return false;
    }
    if (isCodeKey(k)) {
        if (!follows) {
            endBurst();
            burst_ = std::make_unique<Burst>();
        }
        note(target, k->text());
        burst_->code += k->text();
        burst_->last = at;
        // The wait counts from the last key, however long the burst.
        hold_->start();
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (edit && !edit->isReadOnly()) return false;
        burst_->held.push_back({target, std::unique_ptr<QKeyEvent>(k->clone())});
        return true;
    }
    if (enter(k) && follows && burst_->code.size() >= kScanMinLength) {
        const std::unique_ptr<Burst> burst = std::move(burst_);
        hold_->stop();
        if (keepsReads(target)) {
            takeRead(*burst, target);
            return false;
        }
        takeScan(*burst);
        return true;
    }
    // Any other key (Tab, Backspace, Space, a shortcut, a person's Enter)
    // comes after the keys typed before it.
    endBurst();
    return false;
}

void ScanReader::note(QWidget* target, const QString& key)
{
    auto* edit = qobject_cast<QLineEdit*>(target);
    if (!edit) return;
    for (Burst::Edit& e : burst_->edits) {
        if (e.edit != edit) continue;
        e.keys += key;
        return;
    }
    Burst::Edit e;
    e.keys = key;
    e.edit = edit;
    e.text = edit->text();
    e.cursor = edit->cursorPosition();
    e.selectionStart = edit->selectionStart();
    e.selectionLength = int(edit->selectedText().size());
    e.grid = gridEditing(edit);
    e.typed = e.grid && e.grid->hasTypedText();
    burst_->edits.push_back(std::move(e));
}

void ScanReader::endBurst()
{
    if (!burst_) return;
    hold_->stop();
    const std::unique_ptr<Burst> burst = std::move(burst_);
    releasing_ = true;
    for (const Burst::Held& h : burst->held) {
        QWidget* to = h.to ? h.to.data() : QApplication::focusWidget();
        if (to) QApplication::sendEvent(to, h.key.get());
    }
    releasing_ = false;
    for (const auto& [edit, react] : burst->reactions)
        if (edit) react();
}

void ScanReader::takeRead(Burst& read, QWidget* field)
{
    // The number read is the field's whole text, whatever it held before.
    read.restoreEdits(field);
    for (const Burst::Edit& e : read.edits)
        if (e.edit == field && e.edit->text() != e.keys) e.edit->setText(e.keys);
}

void ScanReader::takeScan(Burst& scan)
{
    scan.restoreEdits();
    queued_ << scan.code;
    sellQueued();
}

bool ScanReader::mayOffer() const
{
    if (busy_ || rt::messageBoxShowing()) return false;
    // The card's password or the payment still open over the desk.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == desk_->window() || !overDesk(modal);
}

void ScanReader::sellQueued()
{
    // Behind a box, or while the scan before is being sold: once that is
    // done, in the order read.
    while (!queued_.isEmpty() && desk_ && mayOffer()) {
        busy_ = true;
        const QPointer<ScanReader> alive = this;
        const bool taken = onScan_(queued_.first());
        if (!alive) return;
        busy_ = false;
        if (!taken) break;
        queued_.removeFirst();
    }
    if (!queued_.isEmpty() && !offer_->isActive()) offer_->start();
}

} // namespace kit
