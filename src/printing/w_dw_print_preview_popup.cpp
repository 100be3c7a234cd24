/*
 * Shows a copy of a caller's report as a print preview, with a column of controls for paging,
 * zooming, choosing pages and printing. open copies the source grid into dw_print, switches the
 * preview on and connects its signals; from then on the buttons and mouse handlers act on that
 * copy. idb_zoom holds the preview zoom as a factor and is shared by the zoom box, the mouse zoom
 * and the drag, so each change of zoom has to update it. The page display is refreshed through the
 * posted event ue_set_page. The receipt form works without mouse handling and prints through its
 * own function.
 */
#include "printing/w_dw_print_preview_popup.h"

#include "printing/print_choice.h"
#include "printing/print_entry.h"

#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printpreview.h"
#include "runtime/object.h"
#include "runtime/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

constexpr int kMaxZoom = 1000; // the preview's largest zoom, per cent

// A whole number as the runtime reads one: 0 for text that is not a number.
int toInt(const QString& text)
{
    bool ok = false;
    // The text is read as a double, so 12.7 gives 12 by cutting off the fraction. The clamp comes
    // before the cast because converting a double outside the range of int is undefined.
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? int(std::clamp(v, -2.0e9, 2.0e9)) : 0;
}

// Rounding is needed because a factor such as 1.15 times 100 can come out just below 115, which a
// plain cast would turn into 114.
QString percentText(double factor) { return QString::number(std::lround(factor * 100)) + QLatin1Char('%'); }

} // namespace

w_dw_print_preview_popup::w_dw_print_preview_popup(bool receipt) :
    rt::Window(receipt ? QStringLiteral("w_dw_print_preview_popup_danju") : QStringLiteral("w_dw_print_preview_popup"),
               rt::WindowType::Popup),
    receipt_(receipt)
{
    setUnitsSize(3472, 2000);
    KIT_CREATE_CONTROLS(W_DW_PRINT_PREVIEW_POPUP_CONTROLS);
    ddlb_pre->setEditable(true);
    // Keeps a typed zoom from being added to the list as a new entry.
    ddlb_pre->setInsertPolicy(QComboBox::NoInsert);
    ddlb_pre->addItems({QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("125%"), QStringLiteral("100%"),
                        QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%")});
    em_page->setReadOnly(true);
    em_page->setFocusPolicy(Qt::NoFocus);

    // textActivated comes only from the operator's choice, so the setCurrentText calls in this
    // class do not apply the zoom again.
    connect(ddlb_pre, &QComboBox::textActivated, this, [this] { applyPreviewZoom(); });
    // A zoom typed into the box applies when the operator commits it.
    connect(ddlb_pre->lineEdit(), &QLineEdit::textEdited, this, [this] { zoomEdited_ = true; });
    connect(ddlb_pre->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!zoomEdited_) return;
        // editingFinished also comes when the box merely loses the focus. Clearing the flag first
        // means that Enter followed by leaving the box applies the zoom once.
        zoomEdited_ = false;
        applyPreviewZoom();
    });
    connect(em_font, &QLineEdit::textEdited, this, [this] { fontEdited_ = true; });
    connect(em_font, &QLineEdit::editingFinished, this, [this] {
        if (!fontEdited_) return;
        fontEdited_ = false;
        applyContentZoom();
    });
    connect(cb_font_1, &QPushButton::clicked, this, [this] { stepContentZoom(-5); });
    connect(cb_font_2, &QPushButton::clicked, this, [this] { stepContentZoom(5); });
    connect(cbx_rule, &QCheckBox::clicked, this, [this](bool checked) {
        dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=%1").arg(checked ? "Yes" : "No"));
    });
    connect(cb_first, &QPushButton::clicked, this, [this] {
        if (auto* pv = dw_print->printPreview()) pv->ScrollToRow(0);
    });
    connect(cb_prior, &QPushButton::clicked, this, [this] { dw_print->ScrollPriorPage(); });
    connect(cb_next, &QPushButton::clicked, this, [this] { dw_print->ScrollNextPage(); });
    connect(cb_last, &QPushButton::clicked, this, [this] {
        if (auto* pv = dw_print->printPreview()) pv->ScrollToRow(9999999);
    });
    connect(cb_option, &QPushButton::clicked, this, [this] { chooseRangeAndCopies(); });
    connect(cb_printer, &QPushButton::clicked, this, [this] { setUpPrinter(); });
    connect(cb_print, &QPushButton::clicked, this, [this] { printCopy(); });
    connect(cb_exit, &QPushButton::clicked, this, [this] { closeWindow(); });
    // Posted rather than called, so the page is read after the row change is through.
    dw_print->onRowFocusChanged = [this](long) { rt::postEvent(this, "ue_set_page"); };
}

void w_dw_print_preview_popup::open()
{
    idw_source = rt::open_parameter().powerObjectParm;
    // The preview works on its own copy: zoom, rulers, range and copies
    // chosen here never reach the caller's grid.
    if (const auto* source = dynamic_cast<const rt::DataCore*>(idw_source.data())) {
        // The syntax comes first because it builds the report that the full state is then laid
        // into.
        dw_print->Create(source->Describe(QStringLiteral("DataWindow.Syntax")));
        dw_print->SetFullState(source->GetFullState());
    }
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview=yes DataWindow.Print.Preview.Rulers=yes"));
    cbx_rule->setChecked(true);
    // Has to follow the Modify that switches the preview on: connectPreview connects nothing when
    // there is no preview object.
    connectPreview();
    ue_set_page();
    setWindowTitle(dw_print->Describe(QStringLiteral("DataWindow.Print.DocumentName"))
                   + (receipt_ ? QStringLiteral("  单据预览") : QStringLiteral("  预览")));
    ddlb_pre->setCurrentText(QStringLiteral("100%"));
    em_font->setText(QStringLiteral("100"));
    cb_exit->setFocus();
    if (dw_print->RowCount() == 0) {
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("没有数据,不能打印！"));
        closeWindow();
    }
}

void w_dw_print_preview_popup::connectPreview()
{
    rt::dw::PrintPreview* pv = dw_print->printPreview();
    if (!pv) return;
    auto refresh = [this] { rt::postEvent(this, "ue_set_page"); };
    connect(pv, &rt::dw::PrintPreview::pageChanged, this, refresh);
    connect(pv, &rt::dw::PrintPreview::scrollVertical, this, refresh);
    if (receipt_) return; // the receipt preview has no mouse zoom or drag
    connect(pv, &rt::dw::PrintPreview::mousePressed, this, [this](Qt::MouseButton button, int x, int y, long) {
        if (button == Qt::LeftButton) leftPress(x, y);
        if (button == Qt::RightButton) rightPress();
    });
    connect(pv, &rt::dw::PrintPreview::mouseMoved, this, [this](Qt::MouseButtons buttons, int x, int y) {
        // The drag ends with the button: a page that went on following the
        // pointer after the release could not be left alone.
        if (buttons & Qt::LeftButton)
            mouseMove(x, y);
        else
            ib_dragging = false;
    });
    // A click reaches pageClicked in every mode, but does something there only while a zoom flag
    // is set.
    connect(pv, &rt::dw::PrintPreview::clicked, this, [this](int, int, long) { pageClicked(); });
}

void w_dw_print_preview_popup::ue_set_page()
{
    // An answer that is no number reads as 0, so the display falls back to 0 instead of showing
    // the raw text.
    ii_page_count = toInt(dw_print->Describe(QStringLiteral("Evaluate('pagecount()', 1)")));
    const int page = toInt(dw_print->Describe(QStringLiteral("Evaluate('page()', 1)")));
    em_page->setText(QString::number(page) + (receipt_ ? QStringLiteral(" / ") : QStringLiteral("/"))
                     + QString::number(ii_page_count));
}

void w_dw_print_preview_popup::ue_zoom(const QString& text)
{
    QString zoom = QStringLiteral("100");
    if (text == QLatin1String("smooth") || text == QLatin1String("user")) {
        // 100 %
    } else if (text.startsWith(QLatin1Char('\n'))) {
        // A line feed marks a plain percentage: a line feed followed by 125 gives 125. pageClicked
        // sends its zoom in this form.
        zoom = text.mid(1, 20);
    } else if (!text.isEmpty()) {
        // Otherwise the text is a ratio: one digit, a separator that is skipped, then up to two
        // digits. 3:2 gives 150 and 1:10 gives 10.
        const int n = toInt(text.left(1));
        const int d = toInt(text.mid(2, 2));
        // A ratio with no divisor is no zoom: the preview stays at 100 %.
        if (d != 0) zoom = QString::number(std::lround(double(n) / d * 100));
    }
    // The preview, the factor and the box always show the same zoom: one the
    // preview cannot take leaves all three at the zoom it has.
    bool ok = false;
    double percent = zoom.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(percent) || percent < 1)
        percent = dw_print->printPreview() ? dw_print->printPreview()->zoom() : 100;
    // Whole per cent only, with the top at kMaxZoom: 1025 becomes 1000, and 66.7 becomes 67.
    percent = std::min<double>(std::lround(percent), kMaxZoom);
    dw_print->SetRedraw(false);
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=\"%1\"").arg(percent));
    dw_print->SetRedraw(true);
    // Taken from the rounded and limited value, so a factor that pageClicked raised too far is
    // brought back here.
    idb_zoom = percent / 100;
    ddlb_pre->setCurrentText(percentText(idb_zoom));
    il_hscroll_pos = toInt(dw_print->Describe(QStringLiteral("DataWindow.HorizontalScrollPosition")));
    rt::postEvent(this, "ue_set_page");
}

void w_dw_print_preview_popup::applyPreviewZoom()
{
    const QString text = ddlb_pre->currentText();
    const int at = text.indexOf(QLatin1Char('%'));
    // Takes the digits before the per cent sign, or the whole text without one: 125% and 125 both
    // give 125, while a word gives 0 and is turned down below.
    const int percent = toInt(at < 0 ? text : text.left(at));
    if (percent < 1) {
        // Not a zoom: the box shows the zoom the preview keeps.
        ddlb_pre->setCurrentText(percentText(idb_zoom));
        return;
    }
    const int applied = std::min(percent, kMaxZoom);
    dw_print->Modify(QStringLiteral("DataWindow.Print.Preview.Zoom=%1").arg(applied));
    // The mouse zoom and the drag go on from the zoom shown.
    idb_zoom = applied / 100.0;
}

void w_dw_print_preview_popup::applyContentZoom()
{
    // This zoom enlarges the report's content, not the view of the page. An empty edit counts as
    // 100; text that is no number reads as 0 and is raised to the minimum of 50.
    int v = 100;
    if (!em_font->text().isEmpty()) v = toInt(em_font->text());
    if (v < 50) {
        em_font->setText(QStringLiteral("50"));
        v = 50;
    }
    dw_print->Modify(QStringLiteral("DataWindow.Zoom=%1").arg(v));
}

void w_dw_print_preview_popup::stepContentZoom(int step)
{
    if (em_font->text().isEmpty()) em_font->setText(QStringLiteral("100"));
    // The sum may fall below the minimum, since applyContentZoom corrects it: 50 with a step of -5
    // gives 45 and ends at 50 again.
    em_font->setText(QString::number(toInt(em_font->text()) + step));
    applyContentZoom();
}

void w_dw_print_preview_popup::chooseRangeAndCopies()
{
    // Only an answer the dialog has checked (a range of page numbers, one or
    // more copies) reaches the grid, as numbers; a cancel changes nothing.
    const auto choice = readPrintChoice(rt::openResponse(QStringLiteral("w_print_setup")));
    if (!choice) return;
    ii_range_type = choice->rangeType;
    // Holds the range rebuilt from the checked spans, not the text as it was typed.
    is_page_range = rangeText(choice->spans);
    ii_copies = choice->copies;
    applyPrintChoice(*dw_print, *choice);
}

void w_dw_print_preview_popup::setUpPrinter()
{
    rt::dw::PrintSetup();
    dw_print->SetRedraw(true);
    // Sets the zoom from the box again once the printer dialog has closed, whether or not anything
    // was changed in it.
    applyPreviewZoom();
}

void w_dw_print_preview_popup::printCopy()
{
    if (receipt_) {
        sys_print_danju(*dw_print);
        return;
    }
    // 0 is the printer's default orientation. It is set on the preview's copy, so the caller's
    // grid keeps its own.
    dw_print->Modify(QStringLiteral("DataWindow.Print.Orientation=0"));
    sys_print_report(*dw_print);
}

void w_dw_print_preview_popup::onResize(int newWidth, int newHeight)
{
    // The width of cb_first stands for the whole column of controls. If it were 400 units in a
    // window of 3472, the page would be 3472 - 400 - 63 = 3009 wide and the column would start at
    // 3472 - 400 - 27 = 3045.
    const int column = rt::unitWidth(cb_first);
    auto setX = [](QWidget* w, int x) { rt::place(w, x, rt::unitY(w), rt::unitWidth(w), rt::unitHeight(w)); };
    // A window narrower or lower than the column leaves the page no room,
    // not a negative size.
    rt::place(dw_print, rt::unitX(dw_print), rt::unitY(dw_print), std::max(0, newWidth - column - 63),
              std::max(0, newHeight - rt::unitY(dw_print) - 12));
    const int x = newWidth - column - 27;
    for (QWidget* w : std::initializer_list<QWidget*>{cb_first, cb_prior, cb_last, cb_next, cb_printer, cb_print, cb_exit,
                                                      cb_option, cbx_rule, ddlb_pre, st_1, st_scale, st_font, em_font})
        setX(w, x);
    // These three are placed relative to st_1 and em_font, so they have to come after the loop
    // that moves those two.
    setX(em_page, rt::unitX(st_1) + rt::unitWidth(st_1) + 4);
    setX(cb_font_1, rt::unitX(em_font) + 9);
    setX(cb_font_2, rt::unitX(em_font) + rt::unitWidth(em_font) - rt::unitWidth(cb_font_2) - 9);
}

void w_dw_print_preview_popup::keyPressEvent(QKeyEvent* e)
{
    // Escape closes only the report preview; in the receipt form the key goes on to the base
    // window.
    if (!receipt_ && e->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    rt::Window::keyPressEvent(e);
}

void w_dw_print_preview_popup::setMouseModes(bool drag, bool zoomIn, bool zoomOut)
{
    // The flags do not exclude each other here: with both zoom flags set, one click would run
    // through both branches of pageClicked, so a caller should set one mode at a time.
    ib_drag_mode = drag;
    ib_zoom_in = zoomIn;
    ib_zoom_out = zoomOut;
}

void w_dw_print_preview_popup::leftPress(int x, int y)
{
    // Set in every mode; mouseMove also asks for ib_drag_mode before it moves anything. The point
    // and the scroll positions stored here are the base from which the whole drag is measured.
    ib_dragging = true;
    il_drag_x = x;
    il_drag_y = y;
    il_last_y = y;
    if (dw_print->RowCount() == 0) return;
    il_hscroll_pos = toInt(dw_print->Describe(QStringLiteral("DataWindow.HorizontalScrollPosition")));
    il_vscroll_pos = toInt(dw_print->Describe(QStringLiteral("DataWindow.VerticalScrollPosition")));
    if (ib_drag_mode)
        if (auto* pv = dw_print->printPreview()) pv->viewport()->setCursor(Qt::ClosedHandCursor);
}

void w_dw_print_preview_popup::mouseMove(int x, int y)
{
    if (!ib_drag_mode || !ib_dragging) return;
    rt::dw::PrintPreview* pv = dw_print->printPreview();
    // The factor divides the distances below, so it must be above zero. At a factor of 2, a
    // pointer 50 to the right of the press gives dx = 25, and the scroll position becomes 25 less
    // than it was at the press.
    if (!pv || idb_zoom <= 0) return;
    // Both axes count from the press, so the page follows the pointer.
    const int dx = int(std::trunc((x - il_drag_x) / idb_zoom));
    const int dy = int(std::trunc((y - il_drag_y) / idb_zoom));
    pv->setHorizontalScrollPosition(il_hscroll_pos - dx);
    pv->setVerticalScrollPosition(il_vscroll_pos - dy);
    il_last_y = y;
}

void w_dw_print_preview_popup::pageClicked()
{
    if (ib_zoom_in) {
        // From 1.0 this gives 1.25, sent to ue_zoom as 125. The event is triggered, not posted, so
        // idb_zoom already holds the zoom really applied when the next line runs.
        idb_zoom += 0.25;
        rt::triggerEvent(this, "ue_zoom", {QStringLiteral("\n") + QString::number(idb_zoom * 100)});
    }
    if (ib_zoom_out) {
        // A step that would reach zero or less is dropped, and the zoom stays as it is.
        if (idb_zoom - 0.1 <= 0) return;
        idb_zoom -= 0.1;
        rt::triggerEvent(this, "ue_zoom", {QStringLiteral("\n") + QString::number(idb_zoom * 100)});
    }
}

void w_dw_print_preview_popup::rightPress()
{
    // A right click leaves whichever mode is on and also ends a drag in progress.
    ib_zoom_out = false;
    ib_zoom_in = false;
    ib_drag_mode = false;
    ib_dragging = false;
}

} // namespace printing
