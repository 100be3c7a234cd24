#include "grid/kit/typed_fields.h"

#include "grid/kit/scan_reader.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QVariantMap>
#include <algorithm>

namespace kit {

namespace {

// Marks an edit that takes the amount rule.
const char* const kAmountField = "kitAmountField";
// A declared field's kind, as an int.
const char* const kKind = "kitFieldKind";
// The order fields were declared in.
const char* const kOrder = "kitFieldOrder";
// What the window calls a declared edit.
const char* const kName = "kitFieldName";
// A grid's declared columns: lower-case name to kind.
const char* const kColumnKinds = "kitColumnKinds";
// The text a read put into an edit whole.
const char* const kRead = "kitReadWhole";
// A window a desk waits on.
const char* const kWaitsOnDesk = "kitWaitsOnDesk";
// A new card's form: its grid, and the grid's column of the number.
const char* const kNewCardGrid = "kitNewCardGrid";
const char* const kNewCardColumn = "kitNewCardColumn";
// A picker's search of cards.
const char* const kCardSearch = "kitCardSearch";

// The window w is in: a window inside another (a sheet) is its own.
rt::Window* windowOf(QWidget* w)
{
    while (w && !qobject_cast<rt::Window*>(w)) w = w->parentWidget();
    return static_cast<rt::Window*>(w);
}

// The program put the keyboard into the amount (a card check passed, a
// refusal named it): its text is selected. A click or Tab keeps its own
// behaviour, and so does the window coming back to the front.
class AmountRule : public QObject {
public:
    explicit AmountRule(QLineEdit* amount) : QObject(amount), amount_(amount)
    {
        amount->setProperty(kAmountField, true);
        amount->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() == Qt::OtherFocusReason)
            amount_->selectAll();
        return false;
    }

private:
    QLineEdit* amount_;
};

// A box answered while an amount had its window's keyboard (a question, a
// notice, not only a refusal): the next keys replace the amount, never add
// to it.
void selectAmountAfterBox(QWidget* keyboard)
{
    auto* amount = qobject_cast<QLineEdit*>(keyboard);
    if (!amount || !amount->property(kAmountField).toBool()) return;
    if (amount->window()->focusWidget() == amount) amount->selectAll();
}

// The order a refusal names where reads go in: the first the window has.
int rank(ReadsGo go)
{
    switch (go) {
    case ReadsGo::CardField: return 0;
    case ReadsGo::CardSearch: return 1;
    case ReadsGo::CodeField: return 2;
    case ReadsGo::FixedCard: return 3;
    case ReadsGo::Nowhere: break;
    }
    return 4;
}

ScanReader* readerOf(QWidget* w)
{
    for (QObject* child : w->children())
        if (auto* reader = dynamic_cast<ScanReader*>(child)) return reader;
    return new ScanReader(w);
}

} // namespace

void declareFields(QWidget* window, std::initializer_list<DeclaredField> fields)
{
    for (const DeclaredField& f : fields) {
        if (!f.field) qFatal("%s declares a field it does not have", qPrintable(window ? window->objectName() : QString()));
        if (f.column) {
            auto* grid = qobject_cast<rt::DataWindow*>(f.field);
            if (!grid || grid->columnNumber(QString::fromUtf8(f.column)) == 0)
                qFatal("%s declares a column %s its grid does not have",
                       qPrintable(window ? window->objectName() : QString()), f.column);
            QVariantMap columns = grid->property(kColumnKinds).toMap();
            columns.insert(QString::fromUtf8(f.column).toLower(), int(f.kind));
            grid->setProperty(kColumnKinds, columns);
            continue;
        }
        f.field->setProperty(kKind, int(f.kind));
        if (!f.name.isEmpty()) f.field->setProperty(kName, f.name);
        // Declared first, offered a read first (one behind a box).
        static int declared = 0;
        f.field->setProperty(kOrder, ++declared);
    }
}

void declareWaitsOnDesk(QWidget* window) { window->setProperty(kWaitsOnDesk, true); }

bool waitsOnDesk(const QWidget* window) { return window && window->property(kWaitsOnDesk).toBool(); }

void declareNewCardNumber(QWidget* window, QWidget* grid, const char* column)
{
    auto* dw = qobject_cast<rt::DataWindow*>(grid);
    if (!dw || dw->columnNumber(QString::fromUtf8(column)) == 0)
        qFatal("%s declares a new card's number it does not have", qPrintable(window->objectName()));
    window->setProperty(kNewCardGrid, QVariant::fromValue<QObject*>(grid));
    window->setProperty(kNewCardColumn, QByteArray(column));
}

QWidget* newCardNumber(const QWidget* window, QString* column)
{
    if (!window) return nullptr;
    auto* grid = qobject_cast<rt::DataWindow*>(window->property(kNewCardGrid).value<QObject*>());
    if (!grid || !grid->isVisible() || !grid->isEnabled() || grid->RowCount() < 1) return nullptr;
    const QString name = QString::fromUtf8(window->property(kNewCardColumn).toByteArray());
    // The form's edit mode protects the number.
    if (grid->Describe(name + QStringLiteral(".Protect")) == QLatin1String("1")) return nullptr;
    if (column) *column = name;
    return grid;
}

void declareCardSearch(QWidget* window, QLineEdit* search)
{
    declareFields(window, {{search, FieldKind::CardText}});
    search->setProperty(kCardSearch, true);
}

bool isCardSearch(const QWidget* field) { return field && field->property(kCardSearch).toBool(); }

ReadsGo readsGoTo(const QWidget* window, QString* codeField)
{
    // A card field is named before a search, a search before codes, and a
    // card's number shown but fixed only where nothing else takes a read.
    ReadsGo where = ReadsGo::Nowhere;
    const auto note = [&where, codeField](ReadsGo go, const QString& name = {}) {
        if (rank(go) >= rank(where)) return;
        where = go;
        if (codeField && go == ReadsGo::CodeField) *codeField = name;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (windowOf(w) != window) continue;
        if (auto* grid = qobject_cast<rt::DataWindow*>(w)) {
            const QVariantMap columns = grid->property(kColumnKinds).toMap();
            for (auto c = columns.cbegin(); c != columns.cend(); ++c) {
                const FieldKind kind = FieldKind(c.value().toInt());
                if (!takesReads(kind)) continue;
                const bool fixed = grid->Describe(c.key() + QStringLiteral(".Protect")) == QLatin1String("1");
                if (kind == FieldKind::Code)
                    note(fixed ? ReadsGo::Nowhere : ReadsGo::CodeField,
                         grid->Describe(c.key() + QStringLiteral("_t.text")).trimmed());
                else
                    note(fixed ? ReadsGo::FixedCard : ReadsGo::CardField);
            }
        } else if (qobject_cast<QLineEdit*>(w) && w->property(kKind).isValid()) {
            const FieldKind kind = FieldKind(w->property(kKind).toInt());
            if (isCardSearch(w))
                note(ReadsGo::CardSearch);
            else if (kind == FieldKind::Code)
                note(ReadsGo::CodeField, w->property(kName).toString());
            else if (takesReads(kind))
                note(ReadsGo::CardField);
        }
    }
    return where;
}

FieldKind declaredKind(const QWidget* field)
{
    // The field, or what holds it: a combo box or a spin box its edit, a
    // grid its view and its cells' editors.
    for (const QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        const QVariant kind = w->property(kKind);
        if (kind.isValid()) return FieldKind(kind.toInt());
        if (const auto* grid = qobject_cast<const rt::DataWindow*>(w)) {
            const QVariant column = grid->property(kColumnKinds).toMap().value(grid->GetColumnName().toLower());
            return column.isValid() ? FieldKind(column.toInt()) : FieldKind::None;
        }
    }
    return FieldKind::None;
}

void whenTyped(QLineEdit* edit, std::function<void()> react)
{
    rt::Window* w = windowOf(edit);
    if (!w) qFatal("%s is in no window", qPrintable(edit->objectName()));
    readerOf(w)->whenTyped(edit, std::move(react));
}

bool holdsRead(const QLineEdit* edit)
{
    const QVariant read = edit->property(kRead);
    return read.isValid() && read.toString() == edit->text();
}

void markRead(QLineEdit* edit) { edit->setProperty(kRead, edit->text()); }

bool takesReads(FieldKind kind)
{
    return kind == FieldKind::CardNumber || kind == FieldKind::CardText || kind == FieldKind::Code;
}

void attachTypedFields(rt::Window* w)
{
    // Once a window: opened again, it keeps the rules it has.
    if (w->property("kitTypedFields").toBool()) return;
    w->setProperty("kitTypedFields", true);
    // Every window reads: where it declared nothing, a read is refused.
    ScanReader* reader = readerOf(w);
    QList<QLineEdit*> edits = w->findChildren<QLineEdit*>();
    std::stable_sort(edits.begin(), edits.end(), [](const QLineEdit* a, const QLineEdit* b) {
        return a->property(kOrder).toInt() < b->property(kOrder).toInt();
    });
    for (QLineEdit* edit : edits) {
        // A window inside this one has rules of its own.
        if (windowOf(edit) != w) continue;
        switch (declaredKind(edit)) {
        case FieldKind::Amount: new AmountRule(edit); break;
        case FieldKind::CardNumber: reader->keepReadsIn(edit); break;
        default: break;
        }
    }
}

void attachTypedFieldsToEveryWindow()
{
    static const bool attached = [] {
        rt::addOpeningStep(attachTypedFields);
        rt::addAfterBoxStep(selectAmountAfterBox);
        return true;
    }();
    (void)attached;
}

} // namespace kit
