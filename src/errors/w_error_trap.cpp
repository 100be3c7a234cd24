/*
 * Shows an error report, appends it to a log and offers it for mailing. open() decodes the status
 * from the open parameter and calls report(), which combines it with rt::runtime_error, writes the
 * log block and then fills the row view; report() may run again while the window stays open. The
 * composed text is kept in is_report, which mailReport sends. A timer scrolls the row view while
 * it has the focus, and mouse presses pause or resume it through the event filter.
 */
#include "errors/w_error_trap.h"

#include "errors/report_text.h"
#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/centring.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

namespace errors {

namespace {

// Holds the one current hand-off for the whole program, created on first use with the desktop's
// URL opener.
MailHandOff& mailSlot()
{
    static MailHandOff handOff = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return handOff;
}

// Subject and body are percent-encoded before parsing, so that characters of the report cannot
// break the address: "&" becomes "%26" and a line end "%0D%0A".
QUrl mailtoUrl(const QString& subject, const QString& body)
{
    return QUrl::fromEncoded(
        "mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body), QUrl::StrictMode);
}

// The error's text with the explanation of its number; the error record
// itself stays as it was, so a second report does not explain it twice.
QString explainedText(const rt::RuntimeError& re) { return re.text + runtimeExplanation(re.number); }

} // namespace

// Returns the previous hand-off, so that a caller can put it back afterwards.
MailHandOff setMailHandOff(MailHandOff handOff)
{
    MailHandOff old = std::move(mailSlot());
    mailSlot() = std::move(handOff);
    return old;
}

// ---- the report row ----------------------------------------------------------

ErrorRowView::ErrorRowView(QWidget* parent) : QTableWidget(parent)
{
    // Same order as columns() and as the values given to setRow; all three have to change
    // together.
    static const QStringList labels = {
        QStringLiteral("错误代码"),       QStringLiteral("错误信息"),        QStringLiteral("窗口/菜单"),
        QStringLiteral("对象"),           QStringLiteral("事件/函数"),       QStringLiteral("行号"),
        QStringLiteral("日期时间"),       QStringLiteral("服务器名"),        QStringLiteral("数据库名"),
        QStringLiteral("应用程序名"),     QStringLiteral("SQL语句错误代码"), QStringLiteral("数据库错误代码"),
        QStringLiteral("数据库错误信息"), QStringLiteral("用户名"),
    };
    setColumnCount(1);
    setRowCount(int(labels.size()));
    setVerticalHeaderLabels(labels);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A table cell has no item until one is set, and setRow and value() use the items without a
    // null check.
    for (int r = 0; r < rowCount(); ++r) setItem(r, 0, new QTableWidgetItem);
}

const QStringList& ErrorRowView::columns()
{
    static const QStringList names = {
        QStringLiteral("errornum"),       QStringLiteral("message"),
        QStringLiteral("where"),          QStringLiteral("object"),
        QStringLiteral("event"),          QStringLiteral("line"),
        QStringLiteral("datetime_error"), QStringLiteral("server_name_error"),
        QStringLiteral("database_error"), QStringLiteral("APPLICATION_ERROR"),
        QStringLiteral("SQLCA_error"),    QStringLiteral("SQLDBCA_error"),
        QStringLiteral("SQLTEXT_error"),  QStringLiteral("UserID"),
    };
    return names;
}

void ErrorRowView::setRow(const QList<QString>& values)
{
    // Surplus values are ignored; with too few, the remaining lines keep their earlier text.
    for (int r = 0; r < values.size() && r < rowCount(); ++r) item(r, 0)->setText(values[r]);
    shown_ = true;
    resizeRowsToContents();
}

QString ErrorRowView::value(const QString& column) const
{
    // Column names match case-sensitively; an unknown name, or a view that was never filled, gives
    // an empty string.
    const int r = int(columns().indexOf(column));
    if (!shown_ || r < 0) return QString();
    return item(r, 0)->text();
}

// ---- the window ----------------------------------------------------------------

w_error_trap::w_error_trap() : rt::Window(QStringLiteral("w_error_trap"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("系统错误报告"));
    setUnitsSize(2286, 1504);

    KIT_CREATE_CONTROLS(W_ERROR_TRAP_CONTROLS);
    // The group box covers the same area, so the row view is put on top of it.
    dw_error->raise();

    connect(cb_1, &QPushButton::clicked, this, [this] { mailReport(); });
    // Sets no timer itself: scrolling stops because dw_error loses the focus, which eventFilter
    // sees.
    connect(cb_print, &QPushButton::clicked, this, [this] { cb_continue->setFocus(); });
    connect(cb_continue, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(cb_exit, &QPushButton::clicked, this, [this] {
        setTimerInterval(0);
        closeWindow();
    });
    connect(dw_error->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // scrollStep moves the same bar; stepping_ keeps its own moves from being taken for the
        // operator's.
        if (!stepping_) il_scroll_pos = value; // the operator scrolled
    });
    // Both objects are watched because focus events arrive at the table itself, mouse presses at
    // its viewport.
    dw_error->installEventFilter(this);
    dw_error->viewport()->installEventFilter(this);
}

void w_error_trap::open()
{
    of_center();
    // toggleScrolling resumes with this value, so it is saved before the first pause sets the
    // interval to 0.
    idc_saved_interval = idc_scroll_interval;
    const std::optional<DbStatus> status = DbStatus::fromVariant(rt::open_parameter().parm);
    // A parameter that is no status, or a status with nothing to report, closes the window at
    // once.
    if (!status || !report(*status)) closeWindow();
}

bool w_error_trap::report(const DbStatus& status)
{
    const rt::RuntimeError& re = rt::runtime_error();
    // A message text alone does not count; one of the three numbers has to be non-zero.
    if (status.sqlCode == 0 && status.sqlDbCode == 0 && re.number == 0) return false;

    const QString application = rt::app().appName;
    const QString user = systemUserName();
    // The explanation is added to a copy, which serves both the log and the row; status keeps the
    // plain text.
    const QString databaseText = status.sqlErrText + databaseExplanation(status.sqlDbCode);

    // Logged before it is shown; this call also sets is_report. The text goes in unmasked, as
    // composeReport masks the whole report.
    of_append_report(status, databaseText, user, application);
    // Has to follow the order of columns(). The row does not pass through composeReport, so its
    // two free texts are masked here.
    dw_error->setRow({
        QString::number(re.number),
        maskSecrets(explainedText(re)),
        re.windowMenu,
        re.object,
        re.objectEvent,
        QString::number(re.line),
        reportDateTime(reportNow()),
        status.serverName.toUpper(),
        status.database.toLower(),
        application.toUpper(),
        QString::number(status.sqlCode),
        QString::number(status.sqlDbCode),
        maskSecrets(databaseText),
        user,
    });
    return true;
}

QString w_error_trap::of_build_report(const DbStatus& t, const QString& databaseText, const QString& userName,
                                      const QString& applicationName)
{
    const rt::RuntimeError& re = rt::runtime_error();
    ReportFacts f;
    f.at = reportNow();
    f.number = re.number;
    f.text = explainedText(re);
    f.windowMenu = re.windowMenu;
    f.object = re.object;
    f.objectEvent = re.objectEvent;
    f.line = re.line;
    f.sqlCode = t.sqlCode;
    f.sqlDbCode = t.sqlDbCode;
    f.databaseText = databaseText;
    f.application = applicationName;
    f.database = t.database;
    f.server = t.serverName;
    f.user = userName;
    // Kept for mailReport, which sends the latest report only.
    is_report = composeReport(f);
    return is_report;
}

int w_error_trap::of_append_report(const DbStatus& t, const QString& databaseText, const QString& userName,
                                   const QString& applicationName)
{
    // The additional line end leaves an empty line between two reports in the log.
    const QString block = of_build_report(t, databaseText, userName, applicationName) + QStringLiteral("\r\n");
    // Appending never touches earlier reports; a file that cannot be opened
    // costs this report only.
    rt::appendLog(QStringLiteral("err_info.txt"), block.toUtf8(), QStringLiteral("错误报告"));
    return 1;
}

// Turns the success flag into the codes 1 and -1.
int w_error_trap::of_center() { return rt::centreOnScreen(this, rt::Oversize::AtOne) ? 1 : -1; }

void w_error_trap::mailReport()
{
    // The operator chooses the recipients and sends in the mail program.
    const MailHandOff& handOff = mailSlot();
    // An empty hand-off counts as a failure, just like one that returns false.
    if (!handOff || !handOff(mailtoUrl(QStringLiteral("错误报告"), is_report))) {
        rt::MessageBox(QStringLiteral("邮件发送"), QStringLiteral("邮件发送失败!"), rt::Icon::Information);
        return;
    }
    // Nothing is sent yet: the operator sends it from the mail program.
    rt::MessageBox(QStringLiteral("邮件发送"), QStringLiteral("已用邮件程序打开错误报告，请在邮件程序中发送。"),
                   rt::Icon::Information);
}

void w_error_trap::dumpConnectionSettings()
{
    rt::appendLog(QStringLiteral("app_ini.txt"), connectionDump(rt::sqlca()).toUtf8(), QStringLiteral("错误报告"));
}

// One timer tick. With a bar maximum of 10 the position runs 4, 8, 12 and then, being past the
// end, back to 1; the bar itself stops at 10.
void w_error_trap::scrollStep()
{
    QScrollBar* bar = dw_error->verticalScrollBar();
    if (bar->maximum() < il_scroll_pos)
        il_scroll_pos = 1;
    else
        il_scroll_pos += 4;
    // Otherwise valueChanged would overwrite il_scroll_pos with the value the bar limited, 10
    // instead of 12.
    stepping_ = true;
    bar->setValue(int(il_scroll_pos));
    stepping_ = false;
}

void w_error_trap::toggleScrolling()
{
    // Swaps 0.2 for 0 and back. A pause is stored in idc_scroll_interval, so regaining the focus
    // does not end it.
    idc_scroll_interval = idc_scroll_interval == 0 ? idc_saved_interval : 0;
    setTimerInterval(idc_scroll_interval);
}

void w_error_trap::timer() { scrollStep(); }

void w_error_trap::setTimerInterval(double seconds)
{
    // Zero or a negative number means off; the value is kept so that timerInterval() can report
    // it.
    timerInterval_ = seconds > 0 ? seconds : 0;
    runTimer(timerInterval_);
}

// A double click on the window writes the masked connection settings to their log file.
void w_error_trap::mouseDoubleClickEvent(QMouseEvent* e)
{
    dumpConnectionSettings();
    e->accept();
}

bool w_error_trap::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == dw_error) {
        // Gaining the focus starts the timer with the current interval, which is 0 during a pause;
        // losing it stops the timer but leaves that interval alone.
        if (e->type() == QEvent::FocusIn)
            setTimerInterval(idc_scroll_interval);
        else if (e->type() == QEvent::FocusOut)
            setTimerInterval(0);
    } else if (watched == dw_error->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto* me = static_cast<QMouseEvent*>(e);
        // The right button stops only the timer, so the next focus-in starts it again; the left
        // button changes the stored interval.
        if (me->button() == Qt::RightButton)
            setTimerInterval(0);
        else if (me->button() == Qt::LeftButton)
            toggleScrolling();
    }
    // The event is passed on in every case, so selection and focus handling of the table go on as
    // usual.
    return rt::Window::eventFilter(watched, e);
}

} // namespace errors
