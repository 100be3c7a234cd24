/*
 * Loads a report into a popup from the open parameter and drives its paging, zoom and rulers
 * through Describe and Modify strings. open() fills dw_print, disables the buttons and posts
 * ue_scale, then ue_setpage; ue_scale closes the waiting message and enables the controls, and
 * ue_setpage writes the page label. Paging, scrolling and the settings dialog post ue_setpage
 * again. Typed and stepped zoom share the text of sle_scale, with is_old_scale and scaleEdited_
 * guarding a typed value until it is committed.
 */
#include "printing/w_dw_prnpreview.h"

#include "printing/print_entry.h"

#include "grid/kit/forms.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/printpreview.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {
constexpr int kMinScale = 10;
constexpr int kMaxScale = 400;

// A number as the runtime reads one: 0 for text that is not a number.
double toNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}
} // namespace

w_dw_prnpreview::w_dw_prnpreview() : rt::Window(QStringLiteral("w_dw_prnpreview"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("打印预览"));
    setUnitsSize(3600, 2400);
    KIT_CREATE_CONTROLS(W_DW_PRNPREVIEW_CONTROLS);
    st_edge->setFrameShape(QFrame::Panel);
    st_edge->setFrameShadow(QFrame::Sunken);
    // The frame covers the same area as dw_print and has to stay behind it.
    st_edge->lower();
    // The bar is a pair of arrows: it stays in the middle of a small range.
    vsb_scale->setOrientation(Qt::Vertical);
    vsb_scale->setRange(0, 2);
    vsb_scale->setValue(1);
    connect(vsb_scale, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderSingleStepSub) scaleUp();
        if (action == QAbstractSlider::SliderSingleStepAdd) scaleDown();
    });
    // Putting the value back to 1 leaves room for a step either way. The nested setValue(1)
    // changes nothing, so it emits no further signal.
    connect(vsb_scale, &QScrollBar::valueChanged, this, [this] { vsb_scale->setValue(1); });
    sle_scale->installEventFilter(this);
    connect(sle_scale, &QLineEdit::textEdited, this, [this] { scaleEdited_ = true; });
    connect(sle_scale, &QLineEdit::editingFinished, this, [this] {
        if (!scaleEdited_) return;
        // Cleared before the commit, because commitScale moves the focus away and that makes
        // editingFinished fire a second time.
        scaleEdited_ = false;
        commitScale();
    });
    connect(cb_rule, &QPushButton::clicked, this, [this] { switchRulers(); });
    connect(cb_next, &QPushButton::clicked, this, [this] {
        dw_print->ScrollNextPage();
        rt::postEvent(this, "ue_setpage");
    });
    connect(cb_prior, &QPushButton::clicked, this, [this] {
        dw_print->ScrollPriorPage();
        rt::postEvent(this, "ue_setpage");
    });
    connect(cb_print, &QPushButton::clicked, this, [this] { sys_print_report(*dw_print); });
    connect(cb_option, &QPushButton::clicked, this, [this] { printSettings(); });
    connect(cb_close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_dw_prnpreview::open()
{
    const rt::Message& m = rt::open_parameter();
    const QString name = m.stringParm;
    QObject* object = m.powerObjectParm;
    auto retrieve = [this](const QString& dataObject) {
        if (!dw_print->SetDataObject(dataObject)) return;
        dw_print->SetTransObject(rt::sqlca());
        kit::retrieveGrid(dw_print);
    };
    // A name in the parameter wins over an object.
    if (!name.trimmed().isEmpty()) {
        retrieve(name);
    } else if (auto* grid = qobject_cast<rt::DataWindow*>(object)) {
        // The syntax has to be in place before the state that belongs to it is loaded. The sort
        // then runs on the copy only.
        dw_print->Create(grid->Describe(QStringLiteral("DataWindow.Syntax")));
        dw_print->SetFullState(grid->GetFullState());
        dw_print->Sort();
    } else if (auto* store = qobject_cast<rt::DataStore*>(object)) {
        retrieve(store->DataObject());
    }
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview=yes"));
    if (rt::dw::PrintPreview* pv = dw_print->printPreview())
        connect(pv, &rt::dw::PrintPreview::scrollVertical, this, [this] { rt::postEvent(this, "ue_setpage"); });
    // Nothing can be clicked until ue_scale enables the controls again.
    for (QWidget* c : std::initializer_list<QWidget*>{cb_close, cb_next, cb_option, cb_print, cb_prior, cb_rule, sle_scale})
        c->setEnabled(false);
    st_page->hide();
    message_ = rt::openWindow(QStringLiteral("w_message"), QStringLiteral("正在接收数据.."));
    // An orientation of 0 becomes 2, the value the settings dialog writes for rb_t.
    if (dw_print->Describe(QStringLiteral("DataWindow.Print.Orientation")) == QLatin1String("0"))
        dw_print->Modify(QStringLiteral("DataWindow.Print.Orientation=2"));
    rt::postEvent(this, "ue_scale");
    rt::postEvent(this, "ue_setpage");
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=yes"));
}

void w_dw_prnpreview::ue_scale()
{
    sle_scale->setText(QStringLiteral("100"));
    if (message_) message_->closeWindow();
    dw_print->show();
    st_page->show();
    for (QWidget* c : std::initializer_list<QWidget*>{cb_close, cb_option, cb_rule, sle_scale}) c->setEnabled(true);
    // Printing and paging need at least one row; closing, settings, rulers and scale work on an
    // empty report too.
    const bool rows = dw_print->RowCount() > 0;
    for (QWidget* c : std::initializer_list<QWidget*>{cb_print, cb_prior, cb_next}) c->setEnabled(rows);
}

void w_dw_prnpreview::ue_setpage()
{
    // An answer that is not a number counts as 0, so the label then shows 0 rather than failing.
    const int count = int(toNumber(dw_print->Describe(QStringLiteral("Evaluate('pagecount()', 1)"))));
    ii_current_page = int(toNumber(dw_print->Describe(QStringLiteral("Evaluate('page()', 1)"))));
    st_page->setText(QStringLiteral("第%1页（共%2页）").arg(ii_current_page).arg(count));
}

void w_dw_prnpreview::onResize(int, int)
{
    // The button's gap above is repeated below it: with y 20 and height 100 the report starts at 2
    // * 20 + 100 = 140.
    const int top = 2 * rt::unitY(cb_next) + rt::unitHeight(cb_next);
    const int width = std::max(0, workSpaceWidth());
    const int height = std::max(0, workSpaceHeight() - top);
    rt::place(dw_print, 0, top, width, height);
    rt::place(st_edge, 0, top, width, height);
}

void w_dw_prnpreview::scaleUp() { stepScale(1); }
void w_dw_prnpreview::scaleDown() { stepScale(-1); }

void w_dw_prnpreview::stepScale(int step)
{
    const double v = toNumber(sle_scale->text());
    // At a limit the text stays and the same zoom is sent again: 400 stepped up remains 400, while
    // 100 becomes 101. setText does not emit textEdited, so a step never marks the field as typed
    // in.
    if (step > 0 ? v < kMaxScale : v > kMinScale) sle_scale->setText(QString::number(v + step));
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=%1").arg(toNumber(sle_scale->text())));
}

void w_dw_prnpreview::commitScale()
{
    const double v = toNumber(sle_scale->text());
    // Both limits are allowed. Typing 500 brings back the text saved when the field got the focus
    // and leaves the report's zoom alone.
    if (v < kMinScale || v > kMaxScale)
        sle_scale->setText(is_old_scale);
    else
        dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=%1").arg(v));
    cb_rule->setFocus();
}

void w_dw_prnpreview::switchRulers()
{
    // The report itself is asked for the ruler state, so there is no separate flag to keep in
    // step.
    const bool on = dw_print->Describe(QStringLiteral("DataWindow.Print.Preview.Rulers"))
                        .compare(QLatin1String("yes"), Qt::CaseInsensitive)
        == 0;
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=%1").arg(on ? "no" : "yes"));
}

void w_dw_prnpreview::printSettings()
{
    rt::openResponse(QStringLiteral("w_dw_prnpreview_printer"), QVariant::fromValue<QObject*>(dw_print), this);
}

bool w_dw_prnpreview::eventFilter(QObject* watched, QEvent* e)
{
    // Runs before the field handles the event and does not consume it; the saved text is what
    // commitScale falls back on.
    if (watched == sle_scale && e->type() == QEvent::FocusIn) {
        is_old_scale = sle_scale->text().trimmed();
        sle_scale->selectAll();
    }
    return rt::Window::eventFilter(watched, e);
}

} // namespace printing
