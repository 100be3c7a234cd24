/*
 * Holds the shared handling of a window's controls: placing them, ordering the Tab key, binding
 * keys to buttons, noticing changed values, refusing input and fixing the window's size.
 * ControlBuilder works in two steps, with setUp() for each control and finish() once after the
 * last. Key bindings and the fixed size work through event filters that are children of the window
 * and are deleted with it. ShownValues compares a snapshot from keep() with the values shown
 * later.
 */
#include "grid/kit/controls.h"

#include "runtime/focus.h"
#include "runtime/units.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace kit {

void ControlBuilder::setUp(QWidget* c, const char* name, QRect units, const char* text, int tab)
{
    c->setObjectName(QString::fromUtf8(name));
    rt::place(c, units.x(), units.y(), units.width(), units.height());
    if (text && *text) setControlText(c, QString::fromUtf8(text));
    // A tab number above 0 puts the control in the Tab order. With 0 a control that Tab could
    // reach takes focus by click only; a label, which takes no focus, is left alone.
    if (tab > 0)
        tabbed_.emplace_back(tab, c);
    else if (c->focusPolicy() & Qt::TabFocus)
        c->setFocusPolicy(Qt::ClickFocus);
}

void ControlBuilder::finish()
{
    // Controls may be created in any order: sle_2 with tab 2 made before sle_1 with tab 1 still
    // comes second. Equal numbers keep their order of creation.
    std::stable_sort(tabbed_.begin(), tabbed_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> order;
    for (const auto& [tab, control] : tabbed_) order << control;
    rt::setTabOrder(order);
}

// The first matching type decides where the text goes, and a control of another type is left
// unchanged. A combo box gets one item per line, added to those it already has.
void setControlText(QWidget* c, const QString& text)
{
    if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(c))
        e->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(c))
        g->setTitle(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(c))
        p->setPlainText(text);
    else if (auto* x = qobject_cast<QComboBox*>(c))
        x->addItems(text.split(QLatin1Char('\n')));
}

namespace {

// The window's key bindings. Keys reach it when the focused control does
// not take them (an edit leaves Return and Esc to its window).
class KeyBindings : public QObject {
public:
    explicit KeyBindings(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    static KeyBindings* of(QWidget* window)
    {
        // One filter serves a window, so the default button and the bound keys are looked up
        // together. The class has no Q_OBJECT macro, hence dynamic_cast.
        for (QObject* c : window->children())
            if (auto* k = dynamic_cast<KeyBindings*>(c)) return k;
        return new KeyBindings(window);
    }

    // The pointers turn null when a button is deleted, so a binding that outlives its button
    // presses nothing.
    QPointer<QAbstractButton> defaultButton;
    std::vector<std::pair<int, QPointer<QAbstractButton>>> keys;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || o != parent()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift, Ctrl, Alt and the like leave the key to others. The keypad flag is let through
        // because the keypad's Enter carries it.
        if (k->modifiers() & ~Qt::KeypadModifier) return false;
        QAbstractButton* target = nullptr;
        // Enter belongs to a dialog's default button (or to the button the
        // operator moved to there); elsewhere it presses nothing, so that a
        // reader's trailing Enter never hits the button last focused.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && defaultButton) {
            // With nothing focused, or a focused control that is no push button, the default
            // button is taken.
            auto* focused = qobject_cast<QPushButton*>(static_cast<QWidget*>(parent())->focusWidget());
            target = focused ? focused : defaultButton.data();
        }
        // The default button goes before a binding of Enter, and among bindings of one key the
        // first whose button still exists wins.
        for (const auto& [key, button] : keys)
            if (!target && key == k->key()) target = button;
        // A disabled or hidden button does not swallow the key, which goes on to the window's own
        // handling.
        if (!target || !target->isEnabled() || target->isHidden()) return false;
        target->click();
        return true;
    }
};

} // namespace

void setDefaultButton(QWidget* window, QAbstractButton* button) { KeyBindings::of(window)->defaultButton = button; }

void bindKey(QWidget* window, int key, QAbstractButton* button) { KeyBindings::of(window)->keys.emplace_back(key, button); }

namespace {
// Refuses the maximised state where no window manager refuses it.
class FixedSize : public QObject {
public:
    explicit FixedSize(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The event comes after the state has changed, so the state is set back. That raises a
        // second event, which finds both bits clear and ends there.
        if (o == parent() && e->type() == QEvent::WindowStateChange) {
            auto* w = static_cast<QWidget*>(o);
            if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
                w->setWindowState(w->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        }
        return false;
    }
};
} // namespace

QString ShownValues::now() const
{
    QStringList values;
    for (const QWidget* c : controls_->findChildren<const QWidget*>()) {
        // A grid's editors belong to the grid, which knows its own changes.
        bool inGrid = false;
        // Climbs from the control towards controls_ and stops at the first scroll area, so editors
        // nested deeper in a grid are left out as well.
        for (const QWidget* p = c->parentWidget(); p && p != controls_ && !inGrid; p = p->parentWidget())
            inGrid = qobject_cast<const QAbstractScrollArea*>(p) != nullptr;
        if (inGrid) continue;
        if (const auto* e = qobject_cast<const QLineEdit*>(c))
            values << e->text();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(c); b && b->isCheckable())
            values << QString::number(b->isChecked());
        else if (const auto* box = qobject_cast<const QComboBox*>(c))
            values << box->currentText();
        else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(c))
            values << spin->text();
        else
            continue;
        // The name is part of the entry, as in sle_1=100, so the same value moved to another field
        // counts as a change.
        values.last().prepend(c->objectName() + QLatin1Char('='));
    }
    return values.join(QChar(0x1e));
}

void ShownValues::keep() { kept_ = now(); }

// Compares values, not keystrokes: text that was changed and then typed back counts as unchanged.
bool ShownValues::changed() const { return now() != kept_; }

void refusedIn(QLineEdit* field)
{
    field->setFocus();
    // With the text selected, the next key typed replaces the refused value.
    field->selectAll();
}

void refuse(QLineEdit* field, const Refusal& why)
{
    const QPointer<QLineEdit> refused(field);
    rt::MessageBox(why.title, why.text, why.icon);
    // The window may have gone while the box was up (the program ending).
    if (refused) refusedIn(refused);
}

void fixSize(QWidget* window)
{
    // Call this once the window has its final size, since the size at this moment becomes the
    // fixed one.
    new FixedSize(window);
    window->setFixedSize(window->size());
    // Without the customising hint the window manager adds its own buttons.
    const Qt::WindowFlags f = window->windowFlags();
    // A frameless window keeps its flags, as it has no title bar to hold buttons. Changing the
    // flags hides a window already on screen, so this belongs before it is shown.
    if (!(f & Qt::FramelessWindowHint))
        window->setWindowFlags(
            (f | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
            & ~Qt::WindowMaximizeButtonHint);
}

} // namespace kit
