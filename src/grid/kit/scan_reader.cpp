// The reader of each window: it tells a device's keys from a person's by
// the burst rule (kit::burst), keeps a burst's keys from where they went,
// gathers the facts of each read once it has ended and carries out where
// route::decide sends it; a read behind a box, or behind the scan before
// it, waits in its queue.
#include "grid/kit/scan_reader.h"

#include "club/card_operations.h"
#include "grid/kit/typed_fields.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/stacking.h"
#include "runtime/window.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace kit {

namespace {

// The program's own clock, in ms.
qint64 now()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// When a key was pressed: the window system's own time where it gives one
// (keys queued while the program was busy keep their real gaps), else the
// time it arrives.
burst::Stamp timeOf(const QKeyEvent* key)
{
    if (key->timestamp() != 0) return {qint64(key->timestamp()), true};
    return {now(), false};
}

// A wait that ran out more than this after it was due ran out late.
constexpr qint64 kLateMs = 5;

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

// The keys a scanner may end a code with.
bool endsCode(const QKeyEvent* key)
{
    return enter(key)
        || (key->key() == Qt::Key_Tab
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)));
}

// The key as the burst rule sees it.
burst::Press pressOf(const QKeyEvent* k)
{
    const burst::Key kind = isCodeKey(k) ? burst::Key::Code : endsCode(k) ? burst::Key::End : burst::Key::Other;
    return {kind, timeOf(k), k->isAutoRepeat()};
}

// An edit that takes keys now.
QLineEdit* openEdit(QWidget* w)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    return edit && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() ? edit : nullptr;
}

// An edit that takes no keys (a shown number).
bool openEditReadOnly(const QWidget* w)
{
    const auto* edit = qobject_cast<const QLineEdit*>(w);
    return edit && edit->isReadOnly();
}

// The box the widget is in, if any.
QMessageBox* boxOf(const QWidget* w) { return w ? qobject_cast<QMessageBox*>(w->window()) : nullptr; }

// The window w's window stands over (its owner), if any.
QWidget* ownerWindow(const QWidget* w)
{
    const QWidget* win = w ? w->window() : nullptr;
    return win && win->parentWidget() ? win->parentWidget()->window() : nullptr;
}

// An Enter as the field takes one from a person, after a read put there.
void enterInto(QWidget* field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const QPointer<QWidget> alive = field;
    QApplication::sendEvent(field, &press);
    if (alive) QApplication::sendEvent(field, &release);
}

// The last widget outside a box that had the keyboard.
QPointer<QWidget>& lastKeyboard()
{
    static QPointer<QWidget> w;
    return w;
}

// Its window and the windows that one stands over, innermost first: a box
// raised once that window is gone (a password's, closed before the window
// system activated the one under it) stands over the next still there.
std::vector<QPointer<QWidget>>& lastKeyboardWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void noteKeyboard(QWidget* w)
{
    lastKeyboard() = w;
    lastKeyboardWindows().clear();
    for (QWidget* win = w ? w->window() : nullptr; win; win = ownerWindow(win)) lastKeyboardWindows().emplace_back(win);
}

QWidget* lastKeyboardWindow()
{
    for (const QPointer<QWidget>& win : lastKeyboardWindows())
        if (win) return win;
    return nullptr;
}

std::vector<kit::ScanReader*>& readers()
{
    static std::vector<kit::ScanReader*> all;
    return all;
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

// The grid whose view or cell editor w is, if any.
rt::DataWindow* gridOf(QWidget* w)
{
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* grid = qobject_cast<rt::DataWindow*>(p)) return grid;
    return nullptr;
}

// A read put into field as its whole text: an edit's, or the current cell's
// of a grid.
void setWhole(QWidget* field, const QString& code)
{
    if (auto* edit = qobject_cast<QLineEdit*>(field); edit && !gridEditing(edit)) {
        edit->setText(code);
        markRead(edit);
        return;
    }
    if (rt::DataWindow* grid = gridOf(field)) grid->SetText(code);
}

// A list, a calendar or a menu popped up (not a box).
bool isPopup(const QWidget* w)
{
    const QWidget* win = w ? w->window() : nullptr;
    return win && win->windowType() == Qt::Popup && !qobject_cast<const QMessageBox*>(win);
}

// The widget a popup came from, outside any popup: a combo box, a date's
// field, a menu bar; for a menu of no widget's, what has the keyboard of
// the window under it.
QWidget* popupOwner(QWidget* w)
{
    while (isPopup(w)) {
        QWidget* from = w->window()->parentWidget();
        if (!from) {
            QWidget* under = QApplication::activeWindow();
            if (under && !isPopup(under)) return under->focusWidget() ? under->focusWidget() : under;
            // The window system may count the menu as the active window.
            return lastKeyboard() && !isPopup(lastKeyboard()) ? lastKeyboard().data() : nullptr;
        }
        w = from;
    }
    return w;
}

// Every popup closed, nothing chosen: a combo box's list through its box,
// which keeps what it showed.
void closePopups()
{
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
            combo->hidePopup();
        else
            popup->close();
    }
}

// What a read is: looked up once, when the read has ended.
route::Read whatIs(const QString& code)
{
    if (code.size() > 40 || !rt::sqlca().isConnected()) return route::Read::Other;
    if (club::cardExists(code)) return route::Read::StoredCard;
    rt::UnitOfWork unit;
    rt::Row row;
    if (unit.transaction().selectInto(QStringLiteral("SELECT 1 FROM goods WHERE 商品编号 = ?"), {code}, row) == 0)
        return route::Read::StoredGoods;
    return route::Read::Other;
}

// A read refused because the window with the keyboard lies under another.
QString coveredRefusal(const QString& code, const QString& window)
{
    return QStringLiteral("读卡器或扫描枪读到“%1”，没有读入：有键盘的窗口“%2”被其他窗口遮住了。请点一下要读入的窗口再读。")
        .arg(code, window);
}

} // namespace

// Where the person's keyboard is in a window: the widget, a grid's cell,
// and the edit's text, cursor and selection.
struct ScanReader::Keyboard {
    QPointer<QWidget> widget;
    QPointer<rt::DataWindow> grid;
    long row = 0;
    int column = 0;
    QString text;
    int cursor = 0, selectionStart = -1, selectionLength = 0;

    static Keyboard of(QWidget* window)
    {
        Keyboard k;
        QWidget* w = QApplication::focusWidget();
        if (!w || w->window() != window) w = window->focusWidget();
        if (!w) return k;
        k.widget = w;
        k.grid = gridOf(w);
        if (k.grid) {
            k.row = k.grid->GetRow();
            k.column = k.grid->GetColumn();
        }
        if (const auto* edit = qobject_cast<QLineEdit*>(w)) {
            k.text = edit->text();
            k.cursor = edit->cursorPosition();
            k.selectionStart = edit->selectionStart();
            k.selectionLength = int(edit->selectedText().size());
        }
        return k;
    }
    // Whether it is in field (of grid, at its column when one is named).
    bool isIn(const QWidget* field, const rt::DataWindow* of, const QString& at) const
    {
        if (!widget) return false;
        if (!at.isEmpty()) return grid == of && column == grid->columnNumber(at);
        return widget == field || field->isAncestorOf(widget);
    }
    void restore() const
    {
        QLineEdit* edit = nullptr;
        if (grid) {
            grid->setFocus();
            if (row >= 1 && row <= grid->RowCount() && grid->GetRow() != row) grid->SetRow(row);
            if (column > 0) grid->SetColumn(column);
            edit = qobject_cast<QLineEdit*>(grid->editWidget());
        } else if (widget) {
            widget->setFocus();
            edit = qobject_cast<QLineEdit*>(widget.data());
        }
        // An amount the keyboard comes back to is selected (its rule), so
        // that what is typed next replaces it; any other edit keeps the
        // person's cursor and selection on the text they had.
        if (!edit || edit->text() != text || declaredKind(edit) == FieldKind::Amount) return;
        edit->deselect();
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    }
};

QString readRefusal(const QString& code, route::Read what, ReadsGo where, const QString& codeField)
{
    // What was read is named, then where such a read goes in the window.
    QString text = QStringLiteral("读卡器或扫描枪读到“%1”").arg(code);
    switch (what) {
    case route::Read::StoredCard: text += QStringLiteral("，这是会员卡，这里不能输入会员卡号。"); break;
    case route::Read::StoredGoods: text += QStringLiteral("，这是商品条码，这里不能输入商品条码。"); break;
    case route::Read::Other: text += QStringLiteral("，这里不能输入读到的卡号或条码。"); break;
    }
    switch (where) {
    case ReadsGo::CardField: return text + QStringLiteral("会员卡请在卡号栏读入。");
    case ReadsGo::FixedCard: return text + QStringLiteral("会员卡号在这里不能修改。");
    case ReadsGo::CardSearch: return text + QStringLiteral("在本窗口读会员卡即按卡号查找。");
    case ReadsGo::CodeField:
        // A card has no field here: the one for codes is named as the
        // window shows it, which may be a goods name that takes a scan.
        if (what == route::Read::StoredCard) text += QStringLiteral("本窗口不读会员卡，");
        return text + QStringLiteral("商品条码请在%1栏扫入。").arg(codeField.isEmpty() ? QStringLiteral("编号") : codeField);
    case ReadsGo::Nowhere: break;
    }
    return text + QStringLiteral("本窗口不读卡，也不扫条码。");
}

bool isCodeKey(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
}

// A code read whole, waiting to be sold or, behind a box, placed.
struct ScanReader::Pending {
    QString code;
    route::Read what = route::Read::Other; // looked up once, when it was read
    bool behindBox = false;
    QPointer<QWidget> field; // behind a box: where the box took the keyboard from
};

struct ScanReader::Burst {
    QString code;
    burst::State state;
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
    hold_->setTimerType(Qt::PreciseTimer);
    connect(hold_, &QTimer::timeout, this, [this] { holdRanOut(); });
    offer_ = new QTimer(this);
    offer_->setSingleShot(true);
    offer_->setInterval(20);
    connect(offer_, &QTimer::timeout, this, [this] { sellQueued(); });
    qApp->installEventFilter(this);
    readers().push_back(this);
    noteKeyboard(QApplication::focusWidget());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && !boxOf(now)) noteKeyboard(now);
        if (now && keepsReads(now)) lastCardField_ = now;
        // A box is answered and gone: only another window keeps the keyboard.
        if (now && desk_ && now->window() != desk_->window() && !boxOf(now)) ++keyboardLeftWindows_;
    });
}

ScanReader::ScanReader(QWidget* window) : ScanReader(window, nullptr) { }

ScanReader::~ScanReader()
{
    std::erase(readers(), this);
    if (qApp) qApp->removeEventFilter(this);
}

void ScanReader::keepReadsIn(QWidget* field) { cardFields_.emplace_back(field); }

void ScanReader::sellGoodsReadIn(QWidget* cardField, std::function<bool(const QString&)> isGoods)
{
    goodsIn_.emplace_back(cardField, std::move(isGoods));
}

bool ScanReader::isGoods(const QWidget* field, const QString& code) const
{
    if (!onScan_) return false;
    for (const auto& [f, test] : goodsIn_)
        if (f && (field == f || f->isAncestorOf(field))) return test(code);
    return false;
}

void ScanReader::startHold(int ms)
{
    holdDue_ = now() + ms;
    hold_->start(ms);
}

void ScanReader::holdRanOut()
{
    // Run out late, the program was busy: keys that follow within the gap
    // by their own times may still wait in the window system's queue. They
    // are read first; a wait that runs out on time says none is left.
    if (now() - holdDue_ > kLateMs) {
        startHold(kScanRecheckMs);
        return;
    }
    // No key followed the last one: a person's, the keys held go on.
    endBurst();
}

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

bool ScanReader::inDesk(const QWidget* w) const
{
    if (!desk_ || !w || !(w == desk_ || desk_->isAncestorOf(w))) return false;
    // A window inside this one (a sheet in the frame) has its own reader.
    for (const QWidget* p = w; p && p != desk_; p = p->parentWidget())
        if (qobject_cast<const rt::Window*>(p)) return false;
    return true;
}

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
    if (!inDesk(w)) return false;
    const FieldKind kind = declaredKind(w);
    return kind == FieldKind::CardNumber || kind == FieldKind::CardText;
}

bool ScanReader::watches(const QWidget* target) const
{
    // A popup is the window's it came from.
    if (isPopup(target)) return watches(popupOwner(const_cast<QWidget*>(target)));
    if (keepsReads(target)) return true;
    if (inDesk(target)) return true;
    // A box over the desk, or over a window it opened, must not take a
    // device's Enter for its button.
    const QMessageBox* box = boxOf(target);
    return box && ownerOfBox(box, nullptr) == this;
}

ScanReader* ScanReader::ownerOfBox(const QWidget* box, QWidget** from)
{
    // A box shown while no window was active: over the one that last had
    // the keyboard, or the one it stood over once it is gone (a password's
    // window just closed).
    QWidget* under = ownerWindow(box);
    if (!under) under = lastKeyboardWindow();
    // The nearest window under the box that has a reader: the reader whose
    // desk holds the field the box took the keyboard from, a card field's
    // first.
    for (QWidget* win = under; win; win = ownerWindow(win)) {
        QWidget* field = lastKeyboard() && lastKeyboard()->window() == win ? lastKeyboard().data() : win->focusWidget();
        ScanReader* found = nullptr;
        int rank = 0;
        for (ScanReader* r : readers()) {
            if (!r->desk_ || !r->desk_->isVisible() || r->desk_->window() != win) continue;
            const int mine = r->keepsReads(field) ? 3 : r->inDesk(field) ? 2 : field ? 0 : 1;
            if (mine > rank) {
                found = r;
                rank = mine;
            }
        }
        if (!found) continue;
        if (from) *from = field;
        return found;
    }
    return nullptr;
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
    // Each key's delivery starts with its shortcut check (or, from the
    // window system, at the window).
    if (type == QEvent::ShortcutOverride || (type == QEvent::KeyPress && !watched->isWidgetType())) ++deliveries_;
    // A popped up list takes a device's Enter for its row already when its
    // shortcut is checked: a key that may be a read's is only a key, then.
    if (type == QEvent::ShortcutOverride && watched->isWidgetType() && isPopup(static_cast<QWidget*>(watched))
        && watches(static_cast<QWidget*>(watched))) {
        const auto* k = static_cast<QKeyEvent*>(event);
        burst::State state = burst_ ? burst_->state : burst::State{};
        if (burst::step(state, pressOf(k)) != burst::Step::Person) {
            event->accept();
            return true;
        }
        return false;
    }
    if (type != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    // Handed up from a widget that ignored it: already decided.
    if (event == passed_ && passedIn_ == deliveries_ && passedTo_ && target != passedTo_ && target->isAncestorOf(passedTo_))
        return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (modifierOnly(k->key())) return false;
    if (key(target, k)) return true;
    passed_ = event;
    passedIn_ = deliveries_;
    passedTo_ = target;
    return false;
}

bool ScanReader::key(QWidget* target, const QKeyEvent* k)
{
    if (!watches(target)) {
        endBurst();
        return false;
    }
    burst::State state = burst_ ? burst_->state : burst::State{};
    const burst::Step step = burst::step(state, pressOf(k));
    if (step == burst::Step::Starts || step == burst::Step::Continues) {
        if (step == burst::Step::Starts) {
            endBurst();
            burst_ = std::make_unique<Burst>();
        }
        note(target, k->text());
        burst_->code += k->text();
        burst_->state = state;
        // The wait counts from the last key, however long the burst.
        startHold(kScanHoldMs);
        auto* edit = qobject_cast<QLineEdit*>(target);
        if (edit && !edit->isReadOnly()) return false;
        burst_->held.push_back({target, std::unique_ptr<QKeyEvent>(k->clone())});
        return true;
    }
    if (step == burst::Step::Read) {
        const std::unique_ptr<Burst> burst = std::move(burst_);
        hold_->stop();
        return readEnded(*burst, target, enter(k));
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
        // A key before it may have moved the keyboard within its window
        // (the goods lookup's list hands typing to its search): the key
        // follows it, as it would have reached it typed.
        QWidget* to = QApplication::focusWidget();
        if (h.to && (!to || to->window() != h.to->window())) to = h.to;
        if (to) QApplication::sendEvent(to, h.key.get());
    }
    releasing_ = false;
    for (const auto& [edit, react] : burst->reactions)
        if (edit) react();
}

QLineEdit* ScanReader::cardField() const
{
    // The one the keyboard was in last, else the first declared.
    QLineEdit* first = nullptr;
    for (const QPointer<QWidget>& f : cardFields_) {
        QLineEdit* edit = openEdit(f);
        if (!edit) continue;
        if (edit == lastCardField_) return edit;
        if (!first) first = edit;
    }
    return first;
}

QLineEdit* ScanReader::searchEdit(bool cards) const
{
    for (QLineEdit* e : desk_->findChildren<QLineEdit*>())
        if (inDesk(e) && !gridEditing(e) && openEdit(e) && (cards ? isCardSearch(e) : declaredKind(e) == FieldKind::Code))
            return e;
    return nullptr;
}

ScanReader* ScanReader::deskWaiting() const
{
    // Only a window declared to be waited on (its password, its payment):
    // any other window over a desk reads for itself.
    if (!waitsOnDesk(desk_)) return nullptr;
    for (QWidget* win = ownerWindow(desk_); win; win = ownerWindow(win))
        for (ScanReader* r : readers())
            if (r != this && r->onScan_ && r->desk_ && r->desk_->window() == win) return r;
    return nullptr;
}

void ScanReader::refuseRead(const QString& code, route::Read what)
{
    QString codeField;
    const ReadsGo where = readsGoTo(desk_, &codeField);
    rt::MessageBox(kReadRefusedTitle, readRefusal(code, what, where, codeField));
}

FieldKind ScanReader::kindAt(const QWidget* w) const
{
    for (const QPointer<QWidget>& f : cardFields_)
        if (f && w && (w == f || f->isAncestorOf(w))) return FieldKind::CardNumber;
    if (!w || !inDesk(w)) return FieldKind::None;
    const FieldKind kind = declaredKind(w);
    // A code or a card's number shown, not typed (a read-only edit, a
    // protected column: an edit mode's key), takes no read.
    if (openEditReadOnly(w)) return FieldKind::None;
    if (const rt::DataWindow* grid = gridOf(const_cast<QWidget*>(w));
        grid && grid->Describe(grid->GetColumnName() + QStringLiteral(".Protect")) == QLatin1String("1"))
        return FieldKind::None;
    return kind;
}

route::Facts ScanReader::factsOf(const QString& code, route::Read what, const QWidget* field) const
{
    route::Facts f;
    f.read = what;
    f.field = kindAt(field);
    f.inEdit = qobject_cast<const QLineEdit*>(field) != nullptr;
    f.goodsInCardField = field && isGoods(field, code);
    f.window = onScan_                  ? route::Window::Sells
        : newCardNumber(desk_, nullptr) ? route::Window::NewCard
        : deskWaiting()                 ? route::Window::WaitsOnDesk
                                        : route::Window::Own;
    f.hasCardField = cardField() != nullptr;
    f.hasCodeField = searchEdit(false) != nullptr;
    f.hasCardSearch = searchEdit(true) != nullptr;
    return f;
}

bool ScanReader::readEnded(Burst& read, QWidget* target, bool byEnter)
{
    // A list, a calendar or a menu popped up is part of the window under
    // it: closed with nothing chosen, the read is that window's.
    if (isPopup(target)) {
        read.restoreEdits();
        closePopups();
        QWidget* under = QApplication::focusWidget();
        ScanReader* owner = this;
        for (ScanReader* r : readers())
            if (r->desk_ && under && r->inDesk(under)) owner = r;
        return owner->decideRead(read.code, whatIs(read.code), under, Now);
    }
    if (const QMessageBox* box = boxOf(target)) {
        QWidget* from = nullptr;
        ownerOfBox(box, &from);
        read.restoreEdits();
        return decideRead(read.code, whatIs(read.code), from, BehindBox);
    }
    // A card field takes what the read typed into it (a burst's keys
    // before it went elsewhere, a person's quantity a moment before).
    QString code = read.code;
    const FieldKind kind = kindAt(target);
    if (kind == FieldKind::CardNumber || kind == FieldKind::CardText)
        for (const Burst::Edit& e : read.edits)
            if (e.edit == target) code = e.keys;
    read.restoreEdits();
    return decideRead(code, whatIs(code), target, byEnter ? NowByEnter : Now);
}

bool ScanReader::placeRead(const Pending& read)
{
    // Behind a box, once it is closed: where the box took the keyboard
    // from, as though the read came now.
    const bool open = read.field && read.field->isVisible() && read.field->isEnabled() && !openEditReadOnly(read.field);
    return decideRead(read.code, read.what, open ? read.field.data() : nullptr, Placed);
}

bool ScanReader::put(QWidget* to, const QString& column, const QString& code, When when)
{
    // Taken before anything moves (the read's own keys are out again).
    const Keyboard person = Keyboard::of(desk_->window());
    auto* grid = column.isEmpty() ? gridOf(to) : static_cast<rt::DataWindow*>(to);
    // The person's own field: a read made in it, not one placed later (the
    // person was in the box, or went on while the read waited its turn).
    const bool hers = when != Placed && person.isIn(to, grid, column);
    if (hers) {
        if (column.isEmpty()) {
            setWhole(to, code);
        } else {
            grid->SetColumn(column);
            grid->SetText(code);
            if (auto* cell = qobject_cast<QLineEdit*>(grid->editWidget())) markRead(cell);
        }
        auto* edit = qobject_cast<QLineEdit*>(to);
        if (when == NowByEnter && edit && !gridEditing(edit)) return false;
        QWidget* cell = grid ? grid->editWidget() : nullptr;
        enterInto(cell ? cell : to);
        return true;
    }
    if (grid) {
        // A grid's item takes the read where it is: its Enter would only
        // move on, and the grid's current cell and any edit open in it stay.
        const QString item = column.isEmpty() ? grid->GetColumnName() : column;
        if (grid->GetColumnName().compare(item, Qt::CaseInsensitive) == 0) {
            grid->SetText(code);
            if (auto* cell = qobject_cast<QLineEdit*>(grid->editWidget())) markRead(cell);
        } else {
            grid->SetItem(grid->GetRow(), item, code);
        }
        // An edit open in the row is filled again: the person's text, cursor
        // and selection are as they were.
        person.restore();
        return true;
    }
    // An edit takes its Enter (its check, its search) with the keyboard lent
    // to it.
    to->setFocus();
    setWhole(to, code);
    const QPointer<QWidget> alive = to;
    const quint64 away = keyboardLeftWindows_;
    enterInto(to);
    if (!alive) return true;
    // The answer took the keyboard (a window, a checked card's amount):
    // where it put it, it stays. Else, a box answered included (否 to the
    // question, a refused card), it goes back to the person, an amount
    // selected so that the next keys replace it.
    if (keyboardLeftWindows_ != away) return true;
    QWidget* now = to->window()->focusWidget();
    if (now && now != to && !to->isAncestorOf(now)) return true;
    person.restore();
    return true;
}

bool ScanReader::decideRead(const QString& code, route::Read what, QWidget* field, When when)
{
    // A window another covers takes no read: the operator sees the one over
    // it, and would store what was read without seeing it.
    if (const rt::Window* covered = rt::coveredWindow(field ? field : desk_.data())) {
        rt::MessageBox(kReadRefusedTitle, coveredRefusal(code, covered->windowTitle()));
        return true;
    }
    route::Facts facts = factsOf(code, what, field);
    facts.boxUp = when == BehindBox;
    switch (route::decide(facts)) {
    case route::Destination::Wait:
        queued_.push_back({code, what, true, field});
        sellQueued();
        return true;
    case route::Destination::CardField:
        if (when == Placed) return put(cardField(), {}, code, when);
        // In the order read, after the scans before it.
        queued_.push_back({code, what, true, cardField()});
        sellQueued();
        return true;
    case route::Destination::Field: return put(field, {}, code, when);
    case route::Destination::Search: {
        QLineEdit* search = searchEdit(false);
        return put(search ? search : searchEdit(true), {}, code, when);
    }
    case route::Destination::Scan:
        if (when == Placed) return onScan_(code);
        queued_.push_back({code, what, false, {}});
        sellQueued();
        return true;
    case route::Destination::Desk: {
        ScanReader* seller = deskWaiting();
        seller->queued_.push_back({code, what, true, what == route::Read::StoredCard ? seller->cardField() : nullptr});
        seller->sellQueued();
        return true;
    }
    case route::Destination::NewCardNumber: {
        QString column;
        QWidget* grid = newCardNumber(desk_, &column);
        return put(grid, column, code, when);
    }
    case route::Destination::Refused: break;
    }
    refuseRead(code, what);
    return true;
}

bool ScanReader::mayOffer() const
{
    if (busy_ || rt::messageBoxShowing()) return false;
    // The card's password or the payment still open over the desk, or
    // closed and its answer not yet handed back: the desk is still in the
    // step that opened it.
    for (const QWidget* w : rt::windowsAwaitingResponse())
        if (overDesk(w)) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == desk_->window() || !overDesk(modal);
}

void ScanReader::sellQueued()
{
    // Behind a box, or while the scan before is being sold: once that is
    // done, in the order read.
    while (!queued_.empty() && desk_ && mayOffer()) {
        busy_ = true;
        const QPointer<ScanReader> alive = this;
        const Pending next = queued_.front();
        const bool taken = next.behindBox ? placeRead(next) : onScan_(next.code);
        if (!alive) return;
        busy_ = false;
        if (!taken) break;
        queued_.erase(queued_.begin());
    }
    if (!queued_.empty() && !offer_->isActive()) offer_->start();
}

} // namespace kit
