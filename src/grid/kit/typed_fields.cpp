#include "grid/kit/typed_fields.h"

#include "grid/kit/scan_reader.h"
#include "runtime/dialogs.h"
#include "runtime/window.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace kit {

namespace {

constexpr FieldKind Card = FieldKind::CardNumber;
constexpr FieldKind Password = FieldKind::CardPassword;
constexpr FieldKind Amount = FieldKind::Amount;

// Marks an edit that takes the amount rule.
const char* const kAmountField = "kitAmountField";

const std::vector<TypedField> kFields = {
    // The selling desks and the check-out.
    {"w_sales_pos", "sle_1", Card},
    {"w_sales_pos", "sle_3", Amount},
    {"w_member_jinchangDxiaofei", "sle_1", Card},
    {"w_member_jinchangDxiaofei", "sle_3", Amount},
    {"w_out", "sle_1", Card},
    {"w_out_sk", "sle_car_pass", Password},
    {"w_out_sk", "em_s_jine", Amount},
    {"w_member_password_check", "sle_2", Password},
    // Entry and exit.
    {"w_member_login_out", "sle_1", Card},
    {"w_member_login_out", "sle_2", Password},
    {"w_member_login_out", "sle_4", Card},
    // Points redeemed.
    {"w_dj_oup", "sle_1", Card},
    {"w_dj_oup1", "sle_1", Card},
    {"w_member_card_goods_duixian", "sle_1", Card},
    // Card money: top-up, withdrawal, rebate.
    {"w_member_card_paymoney", "sle_1", Card},
    {"w_member_card_paymoney", "sle_2", Amount},
    {"w_member_card_money_out", "sle_1", Card},
    {"w_member_card_money_out", "sle_2", Amount},
    {"w_member_card_money_sales", "sle_1", Card},
    {"w_member_card_money_sales", "sle_2", Amount},
    // The card's states.
    {"w_member_card_states_lost", "sle_1", Card},
    {"w_member_card_states_lost", "sle_2", Password},
    {"w_member_card_states_stop", "sle_1", Card},
    {"w_member_card_states_stop", "sle_2", Password},
    {"w_member_card_states_start", "sle_1", Card},
    {"w_member_card_states_logoff", "sle_1", Card},
    {"w_member_card_states_logoff", "sle_2", Password},
    // The card's password.
    {"w_member_card_password_stop_change", "sle_4", Card},
    {"w_member_card_password_stop_change", "sle_1", Password},
    {"w_member_card_password_stop_change", "sle_2", Password},
    {"w_member_card_password_stop_change", "sle_3", Password},
    {"w_card_pass_mody", "sle_4", Card},
    {"w_card_pass_mody", "sle_1", Password},
    {"w_card_pass_mody", "sle_2", Password},
    {"w_card_pass_mody", "sle_3", Password},
};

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

const std::vector<TypedField>& typedFields() { return kFields; }

std::vector<TypedField> typedFieldsOf(const QString& className)
{
    std::vector<TypedField> of;
    for (const TypedField& f : kFields)
        if (className == QLatin1String(f.window)) of.push_back(f);
    return of;
}

void attachTypedFields(rt::Window* w)
{
    // Once a window: opened again, it keeps the rules it has.
    if (w->property("kitTypedFields").toBool()) return;
    w->setProperty("kitTypedFields", true);
    ScanReader* reader = nullptr;
    for (const TypedField& f : typedFieldsOf(w->className())) {
        auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(f.field));
        if (!edit) continue;
        if (f.kind == FieldKind::Amount) {
            new AmountRule(edit);
            continue;
        }
        if (!reader) reader = readerOf(w);
        reader->keepReadsIn(edit);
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
