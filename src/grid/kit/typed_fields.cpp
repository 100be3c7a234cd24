#include "grid/kit/typed_fields.h"

#include "grid/kit/scan_reader.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QEvent>
#include <algorithm>
#include <QFocusEvent>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace kit {

namespace {

// Marks an edit that takes the amount rule.
const char* const kAmountField = "kitAmountField";
// A declared field's kind, as an int.
const char* const kKind = "kitFieldKind";
// The order fields were declared in.
const char* const kOrder = "kitFieldOrder";
// A grid's columns that take codes, comma-separated.
const char* const kCodeColumns = "kitCodeColumns";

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

// A box answered while an amount had its window's keyboard: whatever the
// box said of it, the next keys replace it.
void selectAmountAfterBox(QWidget* keyboard)
{
    auto* amount = qobject_cast<QLineEdit*>(keyboard);
    if (!amount || !amount->property(kAmountField).toBool()) return;
    if (amount->window()->focusWidget() == amount) amount->selectAll();
}

ScanReader* readerOf(rt::Window* w)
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
            QStringList columns = f.field->property(kCodeColumns).toStringList();
            columns << QString::fromLatin1(f.column);
            f.field->setProperty(kCodeColumns, columns);
            continue;
        }
        f.field->setProperty(kKind, int(f.kind));
        // Declared first, offered a read first (one behind a box).
        static int declared = 0;
        f.field->setProperty(kOrder, ++declared);
    }
}

FieldKind declaredKind(const QWidget* field)
{
    for (const QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
        const QVariant kind = w->property(kKind);
        if (kind.isValid()) return FieldKind(kind.toInt());
        // A grid's cell: by the column being edited.
        if (const auto* grid = qobject_cast<const rt::DataWindow*>(w)) {
            const QWidget* cell = grid->editWidget();
            if (!cell || !(cell == field || cell->isAncestorOf(field))) return FieldKind::None;
            const QStringList codes = grid->property(kCodeColumns).toStringList();
            return codes.contains(grid->GetColumnName(), Qt::CaseInsensitive) ? FieldKind::Code : FieldKind::None;
        }
        // A combo box's edit, a spin box's: the box's.
        if (w != field && !qobject_cast<const QComboBox*>(w) && !qobject_cast<const QAbstractSpinBox*>(w)) break;
    }
    return FieldKind::None;
}

void attachTypedFields(rt::Window* w)
{
    // Once a window: opened again, it keeps the rules it has.
    if (w->property("kitTypedFields").toBool()) return;
    w->setProperty("kitTypedFields", true);
    ScanReader* reader = nullptr;
    QList<QLineEdit*> edits = w->findChildren<QLineEdit*>();
    std::stable_sort(edits.begin(), edits.end(), [](const QLineEdit* a, const QLineEdit* b) {
        return a->property(kOrder).toInt() < b->property(kOrder).toInt();
    });
    for (QLineEdit* edit : edits) {
        if (edit->window() != w->window()) continue;
        switch (declaredKind(edit)) {
        case FieldKind::Amount: new AmountRule(edit); break;
        case FieldKind::CardNumber:
        case FieldKind::CardPassword:
            if (!reader) reader = readerOf(w);
            reader->keepReadsIn(edit);
            break;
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
