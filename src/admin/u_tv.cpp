/*
 * Keeps a tree of items in a QStandardItemModel and addresses them by number instead of by model
 * index. items_ maps handle n to the item at position n - 1, and each item carries its own handle
 * in a role, so lookups work in both directions. State changes go through setState, which writes
 * both the state number and the check role that the view paints. A mouse press runs from
 * mousePressEvent through press, which settles the selection, switches the state and then emits
 * itemClicked.
 */
#include "admin/u_tv.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace admin {

namespace {

// Roles above Qt::UserRole hold the item's state number, its handle and the caller's data string,
// apart from the roles the view draws.
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kHandleRole = Qt::UserRole + 2;
constexpr int kDataRole = Qt::UserRole + 3;

bool isOption(int state) { return state == 3 || state == 4; }

// Check boxes are the view's own; options are drawn as radio buttons in the
// same place.
class StateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Any state but 3 and 4 goes to the base class, which draws a check box only when the check
    // role is set.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int state = index.data(kStateRole).toInt();
        if (!isOption(state)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // setState also fills the check role for options, so initStyleOption reserves the
        // indicator's place and the radio button lands where a check box would be.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w);
        QStyleOptionButton radio;
        radio.rect = box;
        radio.state = (state == 4 ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, w);
        // The indicator flag must go before the item is drawn, or the style would put a check box
        // over the radio button. Without the flag the style no longer keeps that space free, so
        // the left edge moves 4 pixels past the button.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.rect.setLeft(box.right() + 4);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }
};

} // namespace

u_tv::u_tv(QWidget* parent) : QTreeView(parent), model_(new QStandardItemModel(this))
{
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new StateDelegate(this));
}

// The colour is painted, not set in a style sheet or a palette of the
// tree's own: the style caches its pictures (branches, boxes, bars) under
// names that include the palette, and a palette of its own at each open
// would leave names in the cache for every tree ever shown.
void u_tv::setBackground(const QColor& color)
{
    background_ = color;
    viewport()->update();
}

void u_tv::paintEvent(QPaintEvent* e)
{
    // The temporary painter ends with this statement, before the base class opens its own painter
    // on the same viewport.
    if (background_.isValid()) QPainter(viewport()).fillRect(e->rect(), background_);
    QTreeView::paintEvent(e);
}

// Null for any handle outside 1 to items_.size(), which includes the 0 and -1 that callers use for
// "no item". The other methods rely on this as their range check.
QStandardItem* u_tv::item(long handle) const
{
    return handle >= 1 && handle <= items_.size() ? items_.at(int(handle - 1)) : nullptr;
}

long u_tv::handleOf(const QModelIndex& index) const { return index.isValid() ? index.data(kHandleRole).toLongLong() : -1; }

// A parent that is no valid handle puts the item at the top level. The new handle is the old item
// count plus one: with three items stored, the fourth gets 4.
long u_tv::insertItem(long parent, const QString& label, const QString& data, int state)
{
    auto* it = new QStandardItem(label);
    it->setEditable(false);
    it->setData(data, kDataRole);
    it->setData(qlonglong(items_.size() + 1), kHandleRole);
    if (QStandardItem* p = item(parent))
        p->appendRow(it);
    else
        model_->appendRow(it);
    // The item must be in items_ before setState runs, because setState finds it by handle.
    items_.append(it);
    setState(items_.size(), state);
    return items_.size();
}

// Clearing the model deletes the items, so the pointers in items_ have to go with them. Numbering
// starts again at 1, and a handle kept from before may then name a different item.
void u_tv::clearTree()
{
    model_->clear();
    items_.clear();
}

bool u_tv::exists(long handle) const { return item(handle) != nullptr; }
QString u_tv::label(long handle) const { return item(handle) ? item(handle)->text() : QString(); }
QString u_tv::data(long handle) const { return item(handle) ? item(handle)->data(kDataRole).toString() : QString(); }
int u_tv::state(long handle) const { return item(handle) ? item(handle)->data(kStateRole).toInt() : 0; }

void u_tv::setState(long handle, int state)
{
    QStandardItem* it = item(handle);
    if (!it) return;
    it->setData(state, kStateRole);
    // An invalid check role removes the indicator altogether, while Unchecked would still draw an
    // empty box.
    if (state == 0)
        it->setData(QVariant(), Qt::CheckStateRole);
    else
        it->setData(state == 2 || state == 4 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// The first item inserted finds no parent to go under, so handle 1 is the first top-level row
// whenever the tree has items.
long u_tv::root() const { return items_.isEmpty() ? -1 : 1; }

long u_tv::parentOf(long handle) const
{
    QStandardItem* it = item(handle);
    return it && it->parent() ? it->parent()->data(kHandleRole).toLongLong() : -1;
}

long u_tv::firstChild(long handle) const
{
    QStandardItem* it = item(handle);
    return it && it->rowCount() > 0 ? it->child(0)->data(kHandleRole).toLongLong() : -1;
}

namespace {
// Moves by step rows among items with the same parent. A top-level item has a null parent(), so
// its neighbours are taken from the model itself.
QStandardItem* sibling(QStandardItemModel* model, QStandardItem* it, int step)
{
    const int row = it->row() + step;
    QStandardItem* p = it->parent();
    if (row < 0) return nullptr;
    if (p) return row < p->rowCount() ? p->child(row) : nullptr;
    return row < model->rowCount() ? model->item(row) : nullptr;
}
} // namespace

long u_tv::nextSibling(long handle) const
{
    QStandardItem* it = item(handle);
    QStandardItem* s = it ? sibling(model_, it, 1) : nullptr;
    return s ? s->data(kHandleRole).toLongLong() : -1;
}

long u_tv::previousSibling(long handle) const
{
    QStandardItem* it = item(handle);
    QStandardItem* s = it ? sibling(model_, it, -1) : nullptr;
    return s ? s->data(kHandleRole).toLongLong() : -1;
}

// Counts the item and its ancestors: a child of a top-level item gives 2, an unknown handle 0.
int u_tv::level(long handle) const
{
    int n = 0;
    for (QStandardItem* it = item(handle); it; it = it->parent()) ++n;
    return n;
}

void u_tv::selectItem(long handle)
{
    if (QStandardItem* it = item(handle)) setCurrentIndex(it->index());
}

long u_tv::selectedItem() const { return handleOf(currentIndex()); }

bool u_tv::of_is_checked(long handle) const
{
    const int s = state(handle);
    return s == 2 || s == 4;
}

// Returns 1 only when the state changed. A chosen option is not cleared by checked = false; it
// gives way only when a sibling option is chosen.
int u_tv::of_set_checked(long handle, bool checked)
{
    if (!item(handle)) return 0;
    const int s = state(handle);
    if (checked) {
        if (s == 1) {
            setState(handle, 2);
            return 1;
        }
        if (s == 3) {
            setState(handle, 4);
            // Both directions are walked so that one option stays chosen among the siblings. Check
            // boxes between them keep their state, since only state 4 is reset.
            for (long h = previousSibling(handle); h > 0; h = previousSibling(h))
                if (state(h) == 4) setState(h, 3);
            for (long h = nextSibling(handle); h > 0; h = nextSibling(h))
                if (state(h) == 4) setState(h, 3);
            return 1;
        }
        return 0;
    }
    if (s == 2) {
        setState(handle, 1);
        return 1;
    }
    return 0;
}

// Options are set one after another, each clearing the one before: three siblings in states 3, 3,
// 3 end as 3, 3, 4. The result is 0 in every case.
int u_tv::of_check_children(long handle)
{
    if (handle < 1) return 0;
    for (long h = firstChild(handle); h > 0; h = nextSibling(h)) of_set_checked(h, true);
    return 0;
}

// Clears ticked boxes only; a chosen option among the children stays chosen.
int u_tv::of_uncheck_children(long handle)
{
    if (handle < 1) return 0;
    for (long h = firstChild(handle); h > 0; h = nextSibling(h))
        if (state(h) == 2) setState(h, 1);
    return 0;
}

// Reaches the children of each top-level item, but neither the top-level items themselves nor
// deeper levels.
int u_tv::of_check_all()
{
    if (root() < 1) return 0;
    for (long h = root(); h > 0; h = nextSibling(h)) of_check_children(h);
    return 1;
}

int u_tv::of_uncheck_all()
{
    if (root() < 1) return 0;
    for (long h = root(); h > 0; h = nextSibling(h)) of_uncheck_children(h);
    return 1;
}

// Appends to out without emptying it, and looks at direct children only.
int u_tv::of_get_checked_handles(long handle, QList<long>& out) const
{
    if (handle < 1) return 0;
    for (long h = firstChild(handle); h > 0; h = nextSibling(h))
        if (of_is_checked(h)) out << h;
    return 0;
}

int u_tv::of_get_checked_labels(long handle, QStringList& out) const
{
    if (handle < 1) return 0;
    for (long h = firstChild(handle); h > 0; h = nextSibling(h))
        if (of_is_checked(h)) out << label(h);
    return 0;
}

int u_tv::of_get_checked_data(long handle, QStringList& out) const
{
    if (handle < 1) return 0;
    for (long h = firstChild(handle); h > 0; h = nextSibling(h))
        if (of_is_checked(h)) out << data(h);
    return 0;
}

int u_tv::of_get_all_checked_handles(QList<long>& out) const
{
    if (root() < 1) return 0;
    for (long h = root(); h > 0; h = nextSibling(h)) of_get_checked_handles(h, out);
    return 1;
}

int u_tv::of_get_all_checked_labels(QStringList& out) const
{
    if (root() < 1) return 0;
    for (long h = root(); h > 0; h = nextSibling(h)) of_get_checked_labels(h, out);
    return 1;
}

int u_tv::of_get_all_checked_data(QStringList& out) const
{
    if (root() < 1) return 0;
    for (long h = root(); h > 0; h = nextSibling(h)) of_get_checked_data(h, out);
    return 1;
}

bool u_tv::selectionChanging(long, long newHandle) { return !(newHandle > 0 && state_picture_hit); }

int u_tv::clicked(long handle)
{
    if (!state_picture_hit) return 0;
    return of_set_checked(handle, !of_is_checked(handle));
}

void u_tv::pressItem(long handle, bool onPicture, Qt::KeyboardModifiers modifiers)
{
    press(handle, onPicture, modifiers, nullptr);
}

// state_picture_hit is set first because selectionChanging and clicked both read it. A press on
// the picture never reaches the view's own handler, so it neither selects nor opens a branch.
// itemClicked follows for either kind of press. e is null when the call comes from pressItem.
void u_tv::press(long handle, bool onPicture, Qt::KeyboardModifiers modifiers, QMouseEvent* e)
{
    if (!item(handle)) return;
    state_picture_hit = onPicture;
    if (selectionChanging(selectedItem(), handle)) {
        // The view's own press selects, and opens or closes a branch.
        if (e)
            QTreeView::mousePressEvent(e);
        else
            selectItem(handle);
    }
    clicked(handle);
    emit itemClicked(handle, modifiers);
}

void u_tv::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid() || e->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(e);
        return;
    }
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    // This option holds no data of the item, so the flag is set by hand to make the style lay out
    // an indicator.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
    // An item in state 0 shows no picture, so a press at that place counts as a press on the item.
    const bool onPicture = state(handleOf(index)) != 0 && box.contains(e->position().toPoint());
    press(handleOf(index), onPicture, e->modifiers(), e);
}

} // namespace admin
