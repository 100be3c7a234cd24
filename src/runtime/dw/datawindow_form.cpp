// The free-form view: the current row's items where the definition draws them.
#include "runtime/dw/datawindow_p.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace rt {

using namespace rt::dw;

namespace {

// Shows the current row of a data window as a form: a canvas paints the lines, shapes and
// pictures, while child widgets on it hold columns, computed fields and texts. build() makes the
// canvas and its items from the layout; refresh() then fills, colours and shows or hides them for
// the current row, and does nothing before a canvas exists. Each item keeps a pointer into the
// layout's object list, so that list must stay in place until the next build(). Left presses on
// the canvas, and Tab, other keys and focus reaching the view, become calls on the shared Impl.
QColor propColor(const Props& p, const QString& key, const QString& dflt)
{
    bool ok = false;
    const qint64 n = propDefault(p.get(key, dflt)).toLongLong(&ok);
    return ok ? colorFromNumber(n) : QColor();
}

// Draws the lines, rectangles and ellipses; the other objects are widgets on it.
class FormCanvas : public QWidget {
public:
    FormCanvas(DataWindow::Impl* d, QWidget* parent) : QWidget(parent), d_(d) { }

protected:
    // The background is painted, not set in a palette: the items keep the
    // palette they inherit, under whose key the style caches their pictures.
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        const Layout& L = d_->layout;
        const long row = d_->q->GetRow();
        const QColor band = d_->rowColor(L.detailColor, row);
        p.fillRect(e->rect(),
                   band.isValid()                 ? band
                       : L.controlColor.isValid() ? L.controlColor
                                                  : palette().color(QPalette::Window));
        const bool hasRow = row > 0;
        for (const Slot& s : L.objects) {
            const QString& t = s.obj.type;
            // Without a current row the detail objects are skipped; those of other bands are still
            // drawn, judged as row 0.
            if (s.obj.band == QLatin1String("detail") && !hasRow) continue;
            if (!d_->shown(hasRow ? d_->q->GetRow() : 0, s)) continue;
            const Props& pr = s.obj.props;
            if (s.isPicture()) {
                // Already scaled to the object's size.
                if (!s.picture.isNull()) p.drawImage(QPoint(L.scaleX(s.x), L.scaleY(s.y)), s.picture);
                continue;
            }
            QPen pen(propColor(pr, QStringLiteral("pen.color"), QStringLiteral("0")));
            // Scaling may round a thin pen down to 0, so one pixel is the least.
            pen.setWidth(std::max(1, L.scaleY(pr.getInt(QStringLiteral("pen.width"), 1))));
            p.setPen(pen);
            // The slot's y may be shifted from the y property, and y1 and y2 need the same shift:
            // a slot at 300 whose property says 100 gives 200, so a y1 of 120 is drawn at 320
            // before scaling.
            const int offset = s.y - pr.getInt(QStringLiteral("y"));
            if (t == QLatin1String("line")) {
                p.drawLine(L.scaleX(pr.getInt(QStringLiteral("x1"))), L.scaleY(pr.getInt(QStringLiteral("y1")) + offset),
                           L.scaleX(pr.getInt(QStringLiteral("x2"))), L.scaleY(pr.getInt(QStringLiteral("y2")) + offset));
                continue;
            }
            const QRect r(L.scaleX(s.x), L.scaleY(s.y), L.scaleX(s.width), L.scaleY(s.height));
            const QColor fill = propColor(pr, QStringLiteral("brush.color"), QStringLiteral("16777215"));
            // Set for each shape, as the painter keeps the last brush; an empty one leaves the
            // inside unpainted.
            p.setBrush(fill.isValid() ? QBrush(fill) : QBrush());
            if (t == QLatin1String("rectangle") || t == QLatin1String("roundrectangle"))
                p.drawRect(r);
            else if (t == QLatin1String("ellipse"))
                p.drawEllipse(r);
        }
    }

private:
    DataWindow::Impl* d_;
};

} // namespace

DwFormView::DwFormView(DataWindow::Impl* d, QWidget* parent) : QScrollArea(parent), d_(d)
{
    setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size build() gives it, and the view scrolls when it is smaller.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
}

void DwFormView::build()
{
    // The items point at widgets of the old canvas, so they go before it does.
    items_.clear();
    // setWidget would delete the old canvas at once, maybe inside its own event.
    if (QWidget* old = takeWidget()) d_->putAside(old);
    canvas_ = new FormCanvas(d_, this);
    // Labels pass their presses up to the canvas, where this filter sees them too.
    canvas_->installEventFilter(this);
    const Layout& L = d_->layout;
    int right = 0, bottom = 0;
    for (const Slot& s : L.objects) {
        const QRect r(L.scaleX(s.x), L.scaleY(s.y), std::max(1, L.scaleX(s.width)), std::max(1, L.scaleY(s.height)));
        // QRect::right() is the last pixel inside: x 10 and width 50 give 59, counted as 60.
        // Objects that get no widget count as well, so the canvas has room for the painted ones.
        right = std::max(right, r.right() + 1);
        bottom = std::max(bottom, r.bottom() + 1);
        QWidget* w = nullptr;
        // A protect expression may free the item on some rows, so it still gets an editor, which
        // refresh() enables or disables by row. A constant other than blank or 0 gives a label
        // instead.
        const bool takesInput = s.isColumn() && !L.readOnly && !s.displayOnly && s.tabOrder != 0
            && (s.protect.hasExpr() || s.protect.dflt.trimmed().isEmpty() || s.protect.dflt.trimmed() == QLatin1String("0"));
        if (takesInput) {
            w = d_->createEditor(s, canvas_);
            // Presses go through the grid's clicked event before the focus
            // moves, Tab through the grid's order: the window's Tab order
            // reaches the form as one stop, its view.
            w->setFocusPolicy(Qt::NoFocus);
            for (QWidget* part : w->findChildren<QWidget*>()) part->setFocusPolicy(Qt::NoFocus);
        } else if (s.isColumn() || s.isCompute() || s.obj.type == QLatin1String("text")) {
            auto* l = new QLabel(canvas_);
            l->setObjectName(s.obj.name);
            l->setFont(s.font);
            l->setAlignment(s.align | Qt::AlignVCenter);
            l->setTextFormat(Qt::PlainText);
            w = l;
        } else {
            continue;
        }
        w->setGeometry(r);
        items_.push_back({&s, w, {}, {}});
    }
    // A furthest edge of 400 gives 404; a layout without objects gives 4.
    canvas_->resize(std::max(right + 4, 1), std::max(bottom + 4, 1));
    setWidget(canvas_);
    refresh();
}

void DwFormView::refresh()
{
    if (!canvas_) return;
    const long row = d_->q->GetRow();
    for (Item& it : items_) {
        QWidget* w = it.widget;
        if (!w) continue;
        const Slot& s = *it.slot;
        const bool detail = s.obj.band == QLatin1String("detail");
        w->setVisible((!detail || row > 0) && d_->shown(row, s));
        // Asks about the item relative to the canvas, so items are filled even while the form
        // itself is hidden. An item hidden here keeps its old text and colours until a refresh
        // shows it again.
        if (!w->isVisibleTo(canvas_)) continue;
        colour(it, d_->rowColor(s.color, row), d_->rowColor(s.background, row));
        // This property tells the editors from the labels; widgetOf() relies on it too.
        if (w->property("dwColumn").isValid()) {
            // Refilling the open editor would overwrite what has been typed but not yet stored.
            if (w == d_->editor && d_->dirty) continue;
            d_->fillEditor(w, d_->editText(row, s.column));
            w->setEnabled(d_->editable(row, s));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(d_->shownText(row, s));
        }
    }
    canvas_->update();
}

// An item's own colours, set only when they change (each palette set is a
// new one, and the style caches pictures under it); an item without them,
// or with the application's text colour (most definitions name black),
// inherits its palette.
void DwFormView::colour(Item& it, QColor color, const QColor& background)
{
    // Both roles must match, because the palette below sets both to the one colour.
    if (color == QApplication::palette().color(QPalette::Text)
        && color == QApplication::palette().color(QPalette::WindowText))
        color = QColor();
    // New items start with two invalid colours, so one that needs none returns here without a
    // palette ever being set.
    if (it.color == color && it.background == background) return;
    it.color = color;
    it.background = background;
    QWidget* w = it.widget;
    w->setAutoFillBackground(background.isValid());
    if (!color.isValid() && !background.isValid()) {
        w->setPalette(QPalette());
        return;
    }
    QPalette pal;
    if (color.isValid()) {
        // Labels draw with WindowText and Window, edit fields with Text and Base, so both pairs
        // are set.
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::Text, color);
    }
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Base, background);
    }
    w->setPalette(pal);
}

// Finds editors only: a column shown as a label gives nullptr.
QWidget* DwFormView::widgetOf(int column) const
{
    for (const Item& it : items_)
        if (it.slot->column == column && it.widget && it.widget->property("dwColumn").isValid()) return it.widget;
    return nullptr;
}

// In canvas coordinates; an unknown or hidden item gives an empty rectangle.
QRect DwFormView::itemRect(const QString& name) const
{
    for (const Item& it : items_)
        if (it.widget && it.slot->obj.name.compare(name, Qt::CaseInsensitive) == 0 && it.widget->isVisible())
            return it.widget->geometry();
    return QRect();
}

QString DwFormView::objectAt(const QPoint& pos) const
{
    if (!canvas_) return QString();
    // The last drawn is on top.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->widget && it->widget->isVisible() && it->widget->geometry().contains(pos)) return it->slot->obj.name;
    return QString();
}

QPoint DwFormView::canvasPoint(const QWidget* from, const QPoint& pos) const
{
    // mapFrom needs a widget that is an ancestor of the canvas.
    return canvas_ ? canvas_->mapFrom(from, pos) : QPoint();
}

bool DwFormView::eventFilter(QObject* o, QEvent* e)
{
    if (o == canvas_ && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        const QPoint pos = me->position().toPoint();
        // childAt returns the innermost widget, such as the line edit inside a combo box; the
        // climb ends at the canvas's direct child, which is what the items hold.
        QWidget* child = canvas_->childAt(pos);
        while (child && child->parentWidget() != canvas_) child = child->parentWidget();
        QString name;
        // A press on bare canvas reports the current row with an empty name and column 0; an item
        // outside the detail band reports row 0.
        long row = d_->q->GetRow();
        int column = 0;
        for (const Item& it : items_) {
            if (!child || it.widget != child) continue;
            name = it.slot->obj.name;
            column = it.slot->column;
            if (it.slot->obj.band != QLatin1String("detail")) row = 0;
        }
        const QPoint units = d_->unitsOf(canvas_, pos);
        if (e->type() == QEvent::MouseButtonDblClick)
            d_->doublePress(units, row, name);
        else
            d_->press(units, row, name, column);
        return true;
    }
    return QScrollArea::eventFilter(o, e);
}

bool DwFormView::event(QEvent* e)
{
    // Taken here because QWidget::event would use Tab to move the focus on before keyPressEvent
    // saw it.
    if (QKeyEvent* k = tabPress(e)) {
        keyPressEvent(k);
        return true;
    }
    return QScrollArea::event(e);
}

void DwFormView::keyPressEvent(QKeyEvent* e)
{
    if (!d_->handleKey(e, false)) QScrollArea::keyPressEvent(e);
}

void DwFormView::focusInEvent(QFocusEvent* e)
{
    QScrollArea::focusInEvent(e);
    // Tab enters forwards and Shift+Tab backwards; focus gained in other ways, such as by a click,
    // skips this and goes straight to the editor.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        d_->enter(e->reason() == Qt::TabFocusReason);
    d_->openEditor(true);
}

} // namespace rt
