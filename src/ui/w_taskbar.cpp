/*
 * Keeps a sheet and its button in step through one number: of_add_sheet appends both to parallel
 * vectors and returns their position, which sheet and button keep and pass back in later calls.
 * Control runs both ways. A click gives the button the focus, which leads to of_activate and
 * raises the sheet; a state change of the sub-window leads to the sheet's activate or deactivate,
 * which restyles the button. Slots are never erased, so a number stays right after other sheets
 * close.
 */
#include "ui/w_taskbar.h"

#include "runtime/units.h"
#include "ui/colors.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace ui {

cv_taskbar_button::cv_taskbar_button(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // A QLabel takes no focus by default, and focusInEvent is how a click reaches the bar.
    setFocusPolicy(Qt::ClickFocus);
    // Needed for the Window colour that setLook puts in the palette to be painted.
    setAutoFillBackground(true);
    rt::place(this, 0, 0, 400, 88);
    of_show_inactive();
}

void cv_taskbar_button::of_show_active() { setLook(true); }

void cv_taskbar_button::of_show_inactive() { setLook(false); }

// Active: lowered, bold, button highlight; inactive: raised, normal, button face.
void cv_taskbar_button::setLook(bool active)
{
    active_ = active;
    setFrameStyle(QFrame::Panel | (active ? QFrame::Sunken : QFrame::Raised));
    QFont f = font();
    f.setWeight(active ? QFont::Bold : QFont::Normal);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, qcolor(active ? 134217748 : 67108864));
    setPalette(pal);
}

void cv_taskbar_button::focusInEvent(QFocusEvent* e)
{
    QLabel::focusInEvent(e);
    if (iw_bar) iw_bar->of_activate(il_index);
}

void cv_taskbar_button::mouseDoubleClickEvent(QMouseEvent*)
{
    if (iw_bar) iw_bar->of_close_sheet(il_index);
}

w_taskbar::w_taskbar() : rt::Window(QStringLiteral("w_taskbar"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("任务栏"));
    // Always above the frame, not taking the focus from the sheets.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setUnitsSize(2400, 200);
}

void w_taskbar::onResize(int, int) { of_layout(); }

cv_taskbar_button* w_taskbar::button(long index) const { return valid(index) ? iuo_buttons[index - 1].data() : nullptr; }

long w_taskbar::of_add_sheet(rt::Window* sheet)
{
    // Both vectors grow by one here, so n fits either of them. The position set below lasts until
    // the next of_layout.
    const long n = count() + 1;
    iw_sheets.emplace_back(sheet);
    auto* b = new cv_taskbar_button(this);
    rt::place(b, (n - 1) * 425, 0, rt::unitWidth(b), rt::unitHeight(b));
    b->of_set_bar(this);
    b->of_set_index(n);
    b->show();
    iuo_buttons.emplace_back(b);
    return n;
}

void w_taskbar::of_layout()
{
    setUpdatesEnabled(false);
    long existing = 0;
    for (const auto& b : iuo_buttons) existing += b ? 1 : 0;
    // With no live button left, the slot width below would divide by zero.
    if (existing > 0) {
        int width = 0, stepX = 0, stepY = 0;
        if (ii_alignment == 1 || ii_alignment == 3) {
            // In a bar 2400 units wide, four buttons get slots of 2388 / 4 = 597 and a width of
            // 585. Three get 796, which the cap cuts to 731, so they start at 12, 755 and 1498.
            const int slot = (rt::unitWidth(this) - 12) / int(existing);
            width = std::min(slot - 12, 731);
            stepX = width + 12;
        } else if (ii_alignment == 0 || ii_alignment == 2) {
            width = 215;
            stepY = 102;
        }
        // Counts live buttons only, so the row closes up over a removed one while the vector
        // positions stay put.
        int k = 0;
        for (const auto& b : iuo_buttons) {
            if (!b) continue;
            rt::place(b, k * stepX + 12, k * stepY + 14, std::max(width, 0), 88);
            ++k;
        }
    }
    setUpdatesEnabled(true);
}

void w_taskbar::of_activate(long index)
{
    if (!valid(index)) return;
    rt::Window* sheet = iw_sheets[index - 1];
    if (sheet && sheet != iw_current) {
        // Set before the sub-window is activated: that fires the sheet's activate, which calls
        // back in here and must find the sheet already current, or it would activate it again.
        iw_current = sheet;
        if (QMdiSubWindow* sub = sheet->subWindow(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        sheet->setFocus();
    }
    if (cv_taskbar_button* b = button(index)) b->of_show_active();
}

void w_taskbar::of_deactivate(long index)
{
    if (!valid(index)) return;
    if (cv_taskbar_button* b = button(index)) b->of_show_inactive();
    of_layout();
}

void w_taskbar::of_remove(long index)
{
    if (!valid(index)) return;
    // Deletion clears the QPointer in the vector, so button(index) gives null from now on and
    // of_layout passes over the slot.
    if (cv_taskbar_button* b = button(index)) delete b;
    of_layout();
}

void w_taskbar::of_close_sheet(long index)
{
    if (!valid(index)) return;
    rt::Window* sheet = iw_sheets[index - 1];
    if (sheet && !sheet->isClosed() && sheet->windowTitle() != QStringLiteral("系统导航")) sheet->closeWindow();
}

void w_taskbar::of_close_others()
{
    // Starts at 2, so the sheet registered first stays open. Closing inside the loop is fine
    // because count() does not shrink.
    for (long i = 2; i <= count(); ++i) {
        rt::Window* sheet = iw_sheets[i - 1];
        if (sheet && !sheet->isClosed()) sheet->closeWindow();
    }
}

void w_taskbar::of_set_button_text(long index, const QString& text)
{
    if (cv_taskbar_button* b = button(index)) b->of_set_text(text);
}

// ---------------------------------------------------------------- sheets

w_taskbar_sheet::w_taskbar_sheet(const QString& className, QWidget* parent) : w_sheet_ancestor(className, parent) { }

// Looks the bar up on each call, so a sheet holds no pointer to it and its reports do nothing
// while the bar is closed.
w_taskbar* w_taskbar_sheet::bar()
{
    auto* w = qobject_cast<w_taskbar*>(rt::findWindow(QStringLiteral("w_taskbar")));
    return w && !w->isClosed() ? w : nullptr;
}

void w_taskbar_sheet::open()
{
    // An index of 0 means not registered; the test keeps a second open from adding another button.
    if (w_taskbar* b = bar(); b && il_index == 0) {
        il_index = b->of_add_sheet(this);
        b->of_set_button_text(il_index, windowTitle());
        b->of_layout();
    }
}

void w_taskbar_sheet::activate()
{
    // A sheet that never registered passes 0, which the bar's range check turns away.
    if (w_taskbar* b = bar()) b->of_activate(il_index);
}

void w_taskbar_sheet::deactivate()
{
    if (w_taskbar* b = bar()) b->of_deactivate(il_index);
}

void w_taskbar_sheet::onClose()
{
    if (w_taskbar* b = bar()) b->of_remove(il_index);
}

long w_taskbar_sheet::ue_set_button_text(const QString& text)
{
    if (w_taskbar* b = bar()) b->of_set_button_text(il_index, text);
    return 0;
}

void w_taskbar_sheet::showEvent(QShowEvent* e)
{
    w_sheet_ancestor::showEvent(e);
    // A sheet's activation is its sub-window's.
    if (QMdiSubWindow* sub = subWindow(); sub && !watching_) {
        // Show events can recur; the flag keeps the connection single, so each change is reported
        // once.
        watching_ = true;
        // Reacts only when the active bit flips. Maximizing a sheet that stays active has the bit
        // in both states and reports nothing.
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
            if (!(was & Qt::WindowActive) && (now & Qt::WindowActive))
                activate();
            else if ((was & Qt::WindowActive) && !(now & Qt::WindowActive))
                deactivate();
        });
    }
}

// "a/b/c/d" puts "d" in the fourth argument and "c" in the fifth. Missing parts become empty and
// parts past the fourth are dropped, but an empty text leaves the outputs untouched.
void w_taskbar_sheet::of_split(const QString& text, QString& part1, QString& part2, QString& part4, QString& part3)
{
    if (text.isEmpty()) return;
    QStringList parts;
    QString rest = text;
    for (;;) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            // A blank tail is dropped, so "a/" equals "a", while an empty middle part keeps its
            // place: "a//c" has "c" third.
            if (!rest.trimmed().isEmpty()) parts << rest;
            break;
        }
        parts << rest.left(slash);
        rest = rest.mid(slash + 1);
    }
    auto at = [&](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    part1 = at(0);
    part2 = at(1);
    part4 = at(3);
    part3 = at(2);
}

} // namespace ui
