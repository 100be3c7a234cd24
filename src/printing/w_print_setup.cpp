/*
 * Asks for a page range and a number of copies and returns them as one string. The radio buttons
 * keep ii_range_type, and leaving an edited field checks it at once. confirm() repeats the checks,
 * because OK must not depend on those earlier warnings, and only then stores the values and
 * closes. answered_ tells closequery() whether a button has already supplied the result.
 */
#include "printing/w_print_setup.h"
#include "grid/kit/controls.h"

#include "printing/print_choice.h"

#include "runtime/dialogs.h"
#include "runtime/dw/print.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace printing {

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kCopies = QStringLiteral("打印份数应该是大于或等于1的数值!!!");
const QString kBadRange = QStringLiteral("页码范围不正确，请按“1,3,5-12”的样式填写页码!!!");
} // namespace

w_print_setup::w_print_setup() : rt::Window(QStringLiteral("w_print_setup"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("打印"));
    setUnitsSize(1900, 900);
    KIT_CREATE_CONTROLS(W_PRINT_SETUP_CONTROLS);
    // The boxes are siblings of the controls they surround, so they go to the back to avoid
    // covering them.
    gb_2->lower();
    gb_1->lower();
    kit::fixSize(this);
    kit::setDefaultButton(this, cb_1);
    kit::bindKey(this, Qt::Key_Escape, cb_2);
    // setChecked does not emit clicked, so the handler below does not run and the range field is
    // disabled by hand.
    rb_all->setChecked(true);
    sle_page_range->setEnabled(false);
    em_copy->installEventFilter(this);

    connect(rb_all, &QRadioButton::clicked, this, [this] {
        ii_range_type = 1;
        sle_page_range->setEnabled(false);
    });
    connect(rb_range, &QRadioButton::clicked, this, [this] {
        ii_range_type = 2;
        sle_page_range->setEnabled(true);
        sle_page_range->setFocus();
    });
    connect(rb_curr, &QRadioButton::clicked, this, [this] {
        ii_range_type = 3;
        sle_page_range->setEnabled(false);
    });
    connect(sle_page_range, &QLineEdit::textEdited, this, [this] { rangeModified_ = true; });
    connect(sle_page_range, &QLineEdit::editingFinished, this, [this] {
        if (!rangeModified_) return;
        // Cleared first, because the message box in checkRange takes the focus and could finish
        // the edit again.
        rangeModified_ = false;
        checkRange();
    });
    connect(cb_1, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cb_2, &QPushButton::clicked, this, [this] {
        // Set before closing, so that closequery() leaves the return value alone.
        answered_ = true;
        closeWithReturn(-1);
    });
}

void w_print_setup::open()
{
    ii_range_type = 1;
    ii_copies = 1;
}

int w_print_setup::closequery()
{
    // A close other than by the two buttons is a cancel.
    if (!answered_) setReturnValue(-1);
    return 0;
}

bool w_print_setup::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == em_copy && e->type() == QEvent::FocusOut) checkCopies();
    return rt::Window::eventFilter(watched, e);
}

void w_print_setup::checkRange()
{
    const QString text = sle_page_range->text();
    const int at = illegalRangeCharacter(text);
    if (at == 0) return;
    rt::MessageBox(kTitle, QStringLiteral("页码范围中第%1位是非法字符，请修改!!!").arg(at));
    sle_page_range->setFocus();
    // Positions count from 1, with 0 for no illegal character, while setSelection counts from 0:
    // position 3 selects from index 2.
    sle_page_range->setSelection(at - 1, 1);
}

void w_print_setup::checkCopies()
{
    if (copiesOf(em_copy->text()) >= 1) return;
    kit::refuse(em_copy, {kTitle, kCopies});
}

void w_print_setup::confirm()
{
    // Works on local copies, so a refused OK leaves the members matching the radio buttons.
    int type = ii_range_type;
    QString range = is_page_range;
    if (type == 1) range = QStringLiteral("0");
    if (type == 2) {
        range = sle_page_range->text();
        // An empty range field means all pages.
        if (range.isEmpty()) {
            type = 1;
            range = QStringLiteral("0");
        }
    }
    // Checked again here: a range or copies that would print nothing or the
    // wrong pages keeps the dialog open.
    if (type == 2) {
        const int at = illegalRangeCharacter(range);
        if (at != 0) {
            checkRange();
            return;
        }
        const auto spans = rt::dw::parsePageRange(range);
        // Legal characters alone do not make a range; the text must also parse to at least one
        // span.
        if (!spans || spans->empty()) {
            kit::refuse(sle_page_range, {kTitle, kBadRange});
            return;
        }
    }
    const int copies = copiesOf(em_copy->text());
    if (copies < 1) {
        kit::refuse(em_copy, {kTitle, kCopies});
        return;
    }
    ii_range_type = type;
    is_page_range = range;
    ii_copies = copies;
    answered_ = true;
    // Two copies of a range give "2&1,3,5-12&2", all pages once "1&0&1", and the current page once
    // "3&&1", with the middle part empty.
    closeWithReturn(QStringLiteral("%1&%2&%3").arg(ii_range_type).arg(is_page_range).arg(ii_copies));
}

} // namespace printing
