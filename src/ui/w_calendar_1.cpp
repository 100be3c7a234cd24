/*
 * Shows a month as 42 numbered cells and keeps one text note per day in an ini file. The grid
 * paints the cells and handles their mouse events, while the window holds the selection, the hover
 * state and the editor. A selection goes through ue_select_cell, which marks the cell, has
 * of_selected_date build the date from the cell's text and the month lists, and loads that day's
 * note. The enabled state of uo_1 doubles as the record of an unsaved edit, so the paths that
 * change day or month, or close the window, ask about saving first. The grid must be filled before
 * a day is selected, because the date is read back from the cell texts.
 */
#include "ui/w_calendar_1.h"

#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/profile.h"
#include "ui/colors.h"
#include "ui/edge.h"
#include "ui/uo_xp_button.h"
#include "runtime/core/files.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTime>

namespace ui {

namespace {

// The list box shows these texts in this order and of_month_number looks them up again, so a
// text's index plus 1 is the month number.
const char* const kMonths[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                               "七月", "八月", "九月", "十月", "十一月", "十二月"};
// Shown in sle_date when no day is selected, and compared there by save() and closequery() to tell
// that there is no date to save under.
const QString kNoDay = QStringLiteral("没选中日期!");
const QString kNotes = rt::programFileName(rt::ProgramFile::CalendarNotes);
const QString kSection = QStringLiteral("RECORD");
constexpr int kFirstYear = 2000, kLastYear = 2099;

// Accepts ASCII digits only; QChar::isDigit would also take digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

// ---------------------------------------------------------------- notes file

// A note is one ini value: backslashes, line breaks and tabs are escaped, a
// leading "[" too, and a value with blanks or quotes at its ends is quoted,
// since the reader trims values and takes off one pair of quotes.
QString w_calendar_1::encodeNote(const QString& note)
{
    QString out;
    out.reserve(note.size() + 8);
    for (QChar c : note) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else
            out += c;
    }
    // Done after the loop, which would otherwise double this backslash. Only the first character
    // is looked at, since a bracket further on is not escaped.
    if (out.startsWith(QLatin1Char('['))) out.insert(0, QLatin1Char('\\'));
    auto edgy = [](QChar c) { return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\''); };
    // A note of "a" with a blank after it is stored in double quotes so that the blank survives
    // trimming. A line break at the end needs no quotes, because by now it is a backslash and an
    // n.
    if (!out.isEmpty() && (edgy(out.front()) || edgy(out.back()))) out = QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

QString w_calendar_1::decodeNote(const QString& stored)
{
    QString out;
    out.reserve(stored.size());
    // Works in one pass from the left, taking escapes as pairs. The stored characters a,
    // backslash, backslash, n give a, backslash, n and not a line break, which separate
    // replacements could get wrong. A single backslash at the end is kept.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        if (c != QLatin1Char('\\') || i + 1 == stored.size()) {
            out += c;
            continue;
        }
        const QChar n = stored.at(i + 1);
        if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('[') && i == 0)
            out += QLatin1Char('[');
        else {
            // Not one of ours (a note written by hand): kept as it stands.
            out += c;
            // Only the backslash has been taken; the character after it is read as an ordinary one
            // in the next round.
            continue;
        }
        ++i;
    }
    return out;
}

QString w_calendar_1::of_read_note(const QString& key) const
{
    // A day without an entry reads as an empty note, since the default passed is empty.
    return decodeNote(rt::ProfileString(kNotes, kSection, key, QString()));
}

void w_calendar_1::writeNote(const QString& key, const QString& note)
{
    // A note of blanks only is passed as a null string and not as encoded text. On failure uo_1
    // stays enabled, so the edit still counts as unsaved and closequery() can see it.
    if (rt::SetProfileString(kNotes, kSection, key, note.trimmed().isEmpty() ? QString() : encodeNote(note)) != 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("备忘录没有保存：calendar.INI 无法写入!"), rt::Icon::StopSign);
        return;
    }
    uo_1->setEnabled(false);
}

// ---------------------------------------------------------------- month grid

dw_calendar::dw_calendar(w_calendar_1* window, QWidget* parent) : QWidget(parent), win_(window)
{
    setObjectName(QStringLiteral("dw_calendar"));
    setMouseTracking(true);
    // This runs while the window is still being constructed; of_is_weekend can be used already
    // because it depends on its argument alone.
    for (int n = 1; n <= 42; ++n) cell(n).back = window->of_is_weekend(n) == 1 ? kWeekend : kWeekday;
}

int dw_calendar::cellNumber(const QString& name)
{
    // Gives 7 for "t_7" and 0 for "t_date" or "t_43", and callers use the 0 as "not a day cell".
    // The digit test is needed because toInt would also accept a sign or blanks after the
    // underscore.
    if (!name.startsWith(QLatin1String("t_")) || name.size() < 3 || !isDigit(name.at(2))) return 0;
    bool ok = false;
    const int n = name.mid(2).toInt(&ok);
    return ok && n >= 1 && n <= 42 ? n : 0;
}

QString dw_calendar::text(const QString& name) const
{
    if (name == QLatin1String("t_date")) return t_date;
    if (name == QLatin1String("t_time")) return t_time;
    const int n = cellNumber(name);
    return n ? cell(n).text : QString();
}

void dw_calendar::setText(const QString& name, const QString& text)
{
    if (name == QLatin1String("t_date"))
        t_date = text;
    else if (name == QLatin1String("t_time"))
        t_time = text;
    else if (const int n = cellNumber(name))
        cell(n).text = text;
    update();
}

void dw_calendar::ue_init()
{
    setUpdatesEnabled(false);
    ++rows_;
    // Only the texts go. Colours, borders and the selected cell's name stay, so the selection
    // keeps its place in the grid when the month changes.
    for (Cell& c : cells_) c.text.clear();
    setUpdatesEnabled(true);
}

void dw_calendar::ue_show_month(const QString& year, const QString& monthName)
{
    const QString month = win_->of_month_number(monthName);
    // An unknown month name arrives as "Error", which gives 0 days and leaves the cells empty.
    const int days = win_->of_days_in_month(year, month);
    ue_init();
    t_date = year + QStringLiteral("年") + month + QStringLiteral("月");
    const QDate firstDay =
        QDate::fromString(year + QLatin1Char('/') + month + QStringLiteral("/01"), QStringLiteral("yyyy/MM/dd"));
    // Sunday is column 1. February 2024 starts on a Thursday, weekday 4, so day 1 goes to cell 5
    // and day 29 to cell 33.
    const int first = win_->of_weekday(firstDay) + 1;
    for (int i = 1; i <= days && first + i - 1 <= 42; ++i) {
        QString text = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // The key has the form 2024/02/05, the same as of_selected_date builds and save() cuts out
        // of sle_date; the three must agree or notes are not found again.
        const QString note = win_->of_read_note(year + QLatin1Char('/') + month + QLatin1Char('/') + text);
        // The mark follows the two-digit day, so of_selected_date can still take the day from the
        // first two characters.
        if (!note.trimmed().isEmpty()) text += QStringLiteral("\r\n        ●");
        cell(first + i - 1).text = text;
    }
    win_->st_month->setText(QString::number(month.toInt()));
    update();
}

void dw_calendar::ue_select_date(const QString& date)
{
    const int day = date.right(2).toInt();
    const QDate first = QDate::fromString(date.left(8) + QStringLiteral("01"), QStringLiteral("yyyy/MM/dd"));
    // The weekday of the 1st, 0 to 6, plus the day gives the cell directly: 4 + 29 = 33 for
    // 2024/02/29. The largest result is 6 + 31 = 37.
    const int n = win_->of_weekday(first) + day;
    if (first.isValid() && n >= 1 && n <= 37) ue_select_cell(QStringLiteral("t_%1").arg(n));
}

void dw_calendar::ue_select_cell(const QString& name)
{
    setUpdatesEnabled(false);
    // A name that is not a day cell leaves the selection alone, but the date and the note below
    // are still refreshed.
    if (const int n = cellNumber(name)) {
        // The old cell gets its colour and border back before the new cell's are saved. When the
        // same cell is selected again, this order makes the border saved below the original one
        // and not the 5 that marks a selection.
        if (const int old = cellNumber(win_->idwo_selected)) {
            cell(old).back = win_->is_select_color;
            cell(old).border = win_->is_select_border;
        }
        win_->idwo_selected = name;
        win_->is_select_color = win_->of_is_weekend(n) == 1 ? kWeekend : kWeekday;
        // The clicked cell is normally the hovered one too, so when the pointer leaves it must get
        // the selected colour back and not the one from before the click.
        win_->is_hover_color = kSelected;
        win_->is_select_border = cell(n).border;
        cell(n).back = kSelected;
        cell(n).border = 5;
    }
    setUpdatesEnabled(true);
    update();
    // Reads the cell named by idwo_selected, which must be set by now. A cell without a day gives
    // "Error", and the editor is emptied and disabled.
    const QString date = win_->of_selected_date(QStringLiteral("date"));
    if (date == QLatin1String("Error")) {
        win_->sle_date->setText(kNoDay);
        win_->of_show_note();
        win_->mle_record->setEnabled(false);
    } else {
        win_->sle_date->setText(QStringLiteral("日期：") + date);
        win_->of_show_note();
        win_->mle_record->setEnabled(true);
    }
}

void dw_calendar::ue_mousemove(const QString& name)
{
    if (win_->ib_note_hot) win_->setNoteColours(false);
    // Moves inside one cell end here, which saves a repaint for each of them.
    if (name == win_->is_hover_cell) return;
    auto giveBack = [&] {
        if (const int h = cellNumber(win_->is_hover_cell)) cell(h).back = win_->is_hover_color;
    };
    const int n = cellNumber(name);
    // Border 5 marks the selected cell; it takes no hover colour, but the cell left behind still
    // gets its own back.
    if (n && cell(n).border == 5) {
        giveBack();
        win_->is_hover_cell.clear();
    } else if (n) {
        giveBack();
        win_->is_hover_cell = name;
        // The colour is saved before kHover overwrites it, and after giveBack(), which still needs
        // the previous cell's colour from this same member.
        win_->is_hover_color = cell(n).border == 0 ? cell(n).back : kSelected;
        cell(n).back = kHover;
    } else {
        giveBack();
        win_->is_hover_cell.clear();
    }
    update();
}

void dw_calendar::clicked(int row, const QString& name)
{
    if (row <= 0) return;
    // A note being edited is offered for saving before another day is shown,
    // and the day being edited, clicked again, keeps its text.
    if (cellNumber(name) && name == win_->idwo_selected && win_->noteEdited()) return;
    // This must come before the selection changes: saving takes its date from sle_date and its
    // text from the editor, and ue_select_cell replaces both.
    if (cellNumber(name) && name != win_->idwo_selected) win_->of_confirm_save();
    ue_select_cell(name);
}

QString dw_calendar::objectAt(QPoint p) const
{
    for (int n = 1; n <= 42; ++n)
        if (cell(n).rect.contains(p)) return QStringLiteral("t_%1").arg(n);
    if (dateRect_.contains(p)) return QStringLiteral("t_date");
    if (timeRect_.contains(p)) return QStringLiteral("t_time");
    return {};
}

void dw_calendar::resizeEvent(QResizeEvent*)
{
    const int head = 28, names = 22;
    dateRect_ = QRect(4, 0, width() / 2 - 4, head);
    timeRect_ = QRect(width() / 2, 0, width() / 2 - 4, head);
    headRect_ = QRect(0, head, width(), names);
    const int top = head + names;
    // The grid of 410 by 350 gives cells of 58 by 50. Cell 9 is in the second row and second
    // column, so it starts at (58, 100). The 4 pixels left over on the right belong to no cell,
    // and the height is kept at 1 or more in a very low grid.
    const int cw = width() / 7, ch = std::max(1, (height() - top) / 6);
    for (int n = 1; n <= 42; ++n) cell(n).rect = QRect(((n - 1) % 7) * cw, top + ((n - 1) / 7) * ch, cw, ch);
}

void dw_calendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(QColor(26, 39, 54));
    p.drawText(dateRect_, Qt::AlignLeft | Qt::AlignVCenter, t_date);
    p.drawText(timeRect_, Qt::AlignRight | Qt::AlignVCenter, t_time);
    static const char* const names[] = {"日", "一", "二", "三", "四", "五", "六"};
    const int cw = width() / 7;
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(i * cw, headRect_.top(), cw, headRect_.height()), Qt::AlignCenter, QString::fromUtf8(names[i]));
    p.setFont(font());
    for (const Cell& c : cells_) {
        p.fillRect(c.rect, qcolor(c.back));
        if (c.border == 5) {
            drawEdge(p, c.rect.adjusted(0, 0, -1, -1), QColor(255, 255, 255), QColor(128, 128, 128), false);
        } else {
            p.setPen(QColor(220, 220, 220));
            // An outline drawn with drawRect reaches one pixel past the rectangle's width and
            // height, so it is shrunk to stay inside the cell.
            p.drawRect(c.rect.adjusted(0, 0, -1, -1));
        }
        p.setPen(QColor(26, 39, 54));
        // Trimming takes blanks off the ends only, so a day with a note still shows as two lines,
        // the number and the mark.
        p.drawText(c.rect, Qt::AlignCenter, QString(c.text).replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed());
    }
}

void dw_calendar::mouseMoveEvent(QMouseEvent* e) { ue_mousemove(objectAt(e->position().toPoint())); }

void dw_calendar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const QString name = objectAt(e->position().toPoint());
    // Places outside the day cells are passed as row 0, which clicked() ignores.
    clicked(cellNumber(name) ? 1 : 0, name);
}

// ---------------------------------------------------------------- window

w_calendar_1::w_calendar_1() : w_anc_xe(QStringLiteral("w_calendar_1"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("日历工具"));
    maxBox = false;
    resize(660, 440);
    QWidget* ws = workspace();
    ws->setMouseTracking(true);
    ws->installEventFilter(this);

    st_2 = new QLabel(QStringLiteral("备忘录："), ws);
    uo_2 = new uo_xp_button(ws);
    uo_1 = new uo_xp_button(ws);
    mle_record = new QPlainTextEdit(ws);
    sle_date = new QLineEdit(ws);
    st_month = new QLabel(ws);
    ddlb_month = new QComboBox(ws);
    st_nextmonth = new QLabel(QStringLiteral("下月 ▶"), ws);
    st_priormonth = new QLabel(QStringLiteral("◀ 上月"), ws);
    ddlb_year = new QComboBox(ws);
    grid = new dw_calendar(this, ws);
    const std::pair<QWidget*, const char*> names[] = {{st_2, "st_2"},
                                                      {uo_2, "uo_2"},
                                                      {uo_1, "uo_1"},
                                                      {mle_record, "mle_record"},
                                                      {sle_date, "sle_date"},
                                                      {st_month, "st_month"},
                                                      {ddlb_month, "ddlb_month"},
                                                      {st_nextmonth, "st_nextmonth"},
                                                      {st_priormonth, "st_priormonth"},
                                                      {ddlb_year, "ddlb_year"}};
    for (const auto& [w, name] : names) w->setObjectName(QLatin1String(name));

    st_priormonth->setGeometry(10, 10, 56, 24);
    ddlb_year->setGeometry(70, 8, 80, 26);
    ddlb_month->setGeometry(156, 8, 80, 26);
    st_nextmonth->setGeometry(242, 10, 56, 24);
    st_month->setGeometry(330, 2, 60, 36);
    grid->setGeometry(10, 42, 410, 350);
    sle_date->setGeometry(432, 42, 210, 26);
    st_2->setGeometry(432, 74, 210, 20);
    mle_record->setGeometry(432, 96, 210, 250);
    uo_1->setGeometry(432, 360, 100, 28);
    uo_2->setGeometry(542, 360, 100, 28);
    QFont big = st_month->font();
    big.setPixelSize(28);
    big.setBold(true);
    st_month->setFont(big);
    st_month->setAlignment(Qt::AlignCenter);
    sle_date->setReadOnly(true);
    for (QLabel* l : {st_nextmonth, st_priormonth}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }

    // The controls' constructors.
    setNoteColours(false);
    mle_record->installEventFilter(this);
    for (const char* m : kMonths) ddlb_month->addItem(QString::fromUtf8(m));
    ddlb_month->setCurrentIndex(QDate::currentDate().month() - 1);
    for (int y = kFirstYear; y <= kLastYear; ++y) ddlb_year->addItem(QString::number(y));
    // A current year outside the list is held to its nearest end, since setCurrentText changes
    // nothing when no entry matches.
    ddlb_year->setCurrentText(QString::number(std::clamp(QDate::currentDate().year(), kFirstYear, kLastYear)));

    connect(mle_record, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText also emits textChanged; loadingNote_ keeps a note that is merely being
        // loaded from counting as an edit.
        if (!loadingNote_) uo_1->setEnabled(true);
    });
    // activated comes only from the user's choice, so nextMonth() and priorMonth() can set the
    // lists from code and call monthChanged() once themselves.
    connect(ddlb_month, &QComboBox::activated, this, [this] { monthChanged(); });
    connect(ddlb_year, &QComboBox::activated, this, [this] { monthChanged(); });
    connect(uo_1, &uo_xp_button::clicked, this, [this] { save(); });
    connect(uo_2, &uo_xp_button::clicked, this, [this] { closeCalendar(); });
}

void w_calendar_1::open()
{
    w_anc_xe::open();
    uo_1->of_set_default_look(true);
    uo_1->of_set_caption(QStringLiteral("保  存"));
    uo_2->of_set_caption(QStringLiteral("关  闭"));
    uo_2->of_set_default_look(true);
    rt::app().skin_name = QStringLiteral("defaultskin");
    // The base open() has already loaded a skin under the earlier skin_name, so it is dropped and
    // loaded again under the name just set.
    of_release_skin();
    of_init_skin();
    runTimer(1);
    const QDate today = QDate::currentDate();
    const int year = std::clamp(today.year(), kFirstYear, kLastYear);
    // Moving the year can make the day impossible: 29 February 2104 is held to 2099, where the day
    // becomes 28.
    const QDate shown(year, today.month(), std::min(today.day(), QDate(year, today.month(), 1).daysInMonth()));
    grid->setText(QStringLiteral("t_date"), shown.toString(QStringLiteral("yyyy年MM月")));
    // Called once by hand so that the time is there before the first tick.
    timer();
    grid->ue_show_month(ddlb_year->currentText(), ddlb_month->currentText());
    // Needs the cell texts that ue_show_month has just written, because the selected date is read
    // from them.
    grid->ue_select_date(shown.toString(QStringLiteral("yyyy/MM/dd")));
    // A new button starts out enabled, which noteEdited() would take for an unsaved edit.
    uo_1->setEnabled(false);
}

void w_calendar_1::timer()
{
    grid->setText(QStringLiteral("t_time"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
}

int w_calendar_1::of_is_weekend(int cell) const
{
    // Rows hold seven cells from Sunday on, so the remainder is 1 for Sunday and 0 for Saturday: 8
    // and 14 are weekend cells. The other answer is -1, which counts as true in a condition, so
    // callers compare with 1.
    return cell >= 1 && cell <= 42 && (cell % 7 == 0 || cell % 7 == 1) ? 1 : -1;
}

QString w_calendar_1::of_month_number(const QString& name) const
{
    // Returns two digits, "03" for the third entry, as the note keys need them. The "Error"
    // returned for an unknown name converts to 0 with toInt.
    for (int i = 0; i < 12; ++i)
        if (name == QString::fromUtf8(kMonths[i])) return QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    rt::MessageBox(QStringLiteral("错误"), QStringLiteral("不能识别的月份!"), rt::Icon::StopSign);
    return QStringLiteral("Error");
}

QString w_calendar_1::of_selected_date(const QString& part) const
{
    if (!dw_calendar::cellNumber(idwo_selected)) return QStringLiteral("Error");
    const QString text = grid->text(idwo_selected).trimmed();
    if (text.isEmpty()) return QStringLiteral("Error");
    // Takes the two day digits and ignores the note mark after them; a text that starts with some
    // other character is read from its second one.
    const QString day = isDigit(text.at(0)) ? text.left(2) : text.mid(1, 2);
    // The year comes from the grid's heading but the month from the list box, so after a change of
    // the lists ue_show_month must run before the two belong together.
    const QString year = grid->text(QStringLiteral("t_date")).left(4);
    const QString month = of_month_number(ddlb_month->currentText());
    const QString p = part.toLower();
    if (p == QLatin1String("year")) return year;
    if (p == QLatin1String("month")) return month;
    if (p == QLatin1String("day")) return day;
    return year + QLatin1Char('/') + month + QLatin1Char('/') + day;
}

QString w_calendar_1::of_weekday_name(const QDate& d) const
{
    static const char* const names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    return d.isValid() ? QString::fromUtf8(names[of_weekday(d)]) : QString();
}

int w_calendar_1::of_days_in_month(const QString& year, const QString& month) const
{
    const QDate first(year.toInt(), month.toInt(), 1);
    return first.isValid() ? first.daysInMonth() : 0;
}

int w_calendar_1::of_weekday(const QDate& d) const
{
    // 6 January 1980 was a Sunday, so the remainder of the distance is the weekday with Sunday as
    // 0. Earlier dates give negative remainders, which the added 7 corrects: the day before gives
    // -1, then 6, Saturday.
    const qint64 n = QDate(1980, 1, 6).daysTo(d);
    return int(((n % 7) + 7) % 7);
}

void w_calendar_1::of_show_note()
{
    const QString date = of_selected_date(QStringLiteral("date"));
    // Held only around setPlainText, so that the textChanged handler leaves uo_1 as it is.
    loadingNote_ = true;
    mle_record->setPlainText(date == QLatin1String("Error") ? QString() : of_read_note(date));
    loadingNote_ = false;
}

bool w_calendar_1::noteEdited() const { return uo_1->isEnabled(); }

int w_calendar_1::of_confirm_save()
{
    if (!noteEdited()) return 1;
    if (rt::MessageBox(QStringLiteral("提示"), QStringLiteral("修改内容未保存!需要保存吗?"), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        == 1) {
        save();
        return 1;
    }
    // Declining gives the edit up. Clearing the flag also keeps monthChanged() from asking a
    // second time after nextMonth() or priorMonth() has asked.
    uo_1->setEnabled(false);
    return -1;
}

void w_calendar_1::save()
{
    const QString date = sle_date->text().trimmed();
    if (date.isEmpty() || date == kNoDay) return;
    // sle_date holds a label followed by the date, and the last ten characters, such as
    // 2024/02/05, are the key.
    writeNote(date.right(10), mle_record->toPlainText());
    // Fills the grid again so that the day's note mark appears or goes; the selection and the
    // editor are not touched.
    grid->ue_show_month(ddlb_year->currentText(), ddlb_month->currentText());
}

void w_calendar_1::closeCalendar() { closeWindow(); }

// Every way of closing asks about an edited note, not only the close button.
int w_calendar_1::closequery()
{
    // Returns 1 while an edited note is still unsaved and 0 once it is written or given up.
    if (!noteEdited()) return 0;
    if (rt::MessageBox(QStringLiteral("提示"), QStringLiteral("修改内容未保存!需要保存吗?"), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        != 1) {
        uo_1->setEnabled(false);
        return 0;
    }
    const QString date = sle_date->text().trimmed();
    if (date.isEmpty() || date == kNoDay) return 1;
    writeNote(date.right(10), mle_record->toPlainText());
    // writeNote disables uo_1 only on success, so a failed write leaves the edit standing and
    // gives 1.
    return noteEdited() ? 1 : 0;
}

void w_calendar_1::monthChanged()
{
    // The lists already show the new month, but sle_date still holds the old day, so the note is
    // saved under the right date.
    of_confirm_save();
    grid->ue_show_month(ddlb_year->currentText(), ddlb_month->currentText());
    // The selection stays on the same cell, not the same day: cell 33 is 29 February 2024 and then
    // 28 March. If the cell is empty in the new month, no day is selected.
    grid->ue_select_cell(idwo_selected);
}

void w_calendar_1::nextMonth()
{
    // Asked before the lists move, so that the redraw after saving still shows the month the note
    // belongs to.
    of_confirm_save();
    const int year = ddlb_year->currentText().trimmed().toInt();
    if (ddlb_month->currentText().trimmed() == QString::fromUtf8(kMonths[11])) {
        // The list's last year has no January after it.
        if (year == 2050 || year >= kLastYear) {
            rt::MessageBox(QStringLiteral("提示"), QStringLiteral("已经到达年份上限!"));
            return;
        }
        ddlb_year->setCurrentText(QString::number(year + 1));
        ddlb_month->setCurrentIndex(0);
    } else {
        // The current month's number counts from 1 and the list from 0, so the number is already
        // the next entry's index: March, 3, selects April.
        ddlb_month->setCurrentIndex(of_month_number(ddlb_month->currentText().trimmed()).toInt());
    }
    monthChanged();
}

void w_calendar_1::priorMonth()
{
    of_confirm_save();
    const int year = ddlb_year->currentText().trimmed().toInt();
    if (ddlb_month->currentText().trimmed() == QString::fromUtf8(kMonths[0])) {
        if (year == kFirstYear) {
            rt::MessageBox(QStringLiteral("提示"), QStringLiteral("已经到达年份下限!"));
            return;
        }
        ddlb_year->setCurrentText(QString::number(year - 1));
        ddlb_month->setCurrentIndex(11);
    } else {
        // Two less, once for counting from 0 and once for the step back: March, 3, selects index
        // 1, February.
        ddlb_month->setCurrentIndex(of_month_number(ddlb_month->currentText().trimmed()).toInt() - 2);
    }
    monthChanged();
}

void w_calendar_1::setNoteColours(bool hot)
{
    QPalette pal = mle_record->palette();
    pal.setColor(QPalette::Base, hot ? QColor(238, 255, 238) : QColor(237, 237, 237));
    pal.setColor(QPalette::Text, hot ? QColor(0, 0, 255) : QColor(26, 39, 54));
    mle_record->setPalette(pal);
    // Keeps the colours' current state, so the mouse handlers set a new palette only when the
    // pointer enters or leaves the editor.
    ib_note_hot = hot;
}

void w_calendar_1::noteHover()
{
    if (!ib_note_hot) setNoteColours(true);
}

void w_calendar_1::windowMouseMove()
{
    if (ib_note_hot) setNoteColours(false);
    // The pointer is outside the grid here, so the cell hovered last gets its colour back; the
    // grid itself sees no move that would do it.
    if (const int h = dw_calendar::cellNumber(is_hover_cell)) {
        grid->cell(h).back = is_hover_color;
        grid->update();
    }
    is_hover_cell.clear();
}

bool w_calendar_1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == mle_record && (e->type() == QEvent::Enter || e->type() == QEvent::HoverMove))
        noteHover();
    else if (watched == workspace() && e->type() == QEvent::MouseMove)
        windowMouseMove();
    else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == st_nextmonth)
            nextMonth();
        else if (watched == st_priormonth)
            priorMonth();
    }
    // Handled events are passed on as well, so the editor, the labels and the workspace still get
    // their normal treatment.
    return w_anc_xe::eventFilter(watched, e);
}

void w_calendar_1::mouseMoveEvent(QMouseEvent* e)
{
    // The base class goes first, as it handles dragging, the sizing cursors and the caption
    // buttons' hover.
    w_anc_xe::mouseMoveEvent(e);
    windowMouseMove();
}

} // namespace ui
