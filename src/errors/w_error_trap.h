#pragma once
// The error report window: opened with the status of a failed statement (a
// transaction or a grid's own error, see DbStatus), it appends the report to
// "err_info.txt", shows it and lets the operator mail it.
#include "errors/db_status.h"
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QTableWidget>
#include <functional>

class QGroupBox;
class QPushButton;
class QUrl;

namespace errors {

// The report row: one line per column, labelled, scrolling as a whole.
class ErrorRowView : public QTableWidget {
    Q_OBJECT
public:
    explicit ErrorRowView(QWidget* parent = nullptr);
    static const QStringList& columns();
    void setRow(const QList<QString>& values); // in the order of columns()
    QString value(const QString& column) const;
    bool hasRow() const { return shown_; }

private:
    bool shown_ = false;
};

#define W_ERROR_TRAP_CONTROLS(X)                                 \
    X(QPushButton, cb_1, 160, 1280, 448, 104, "发送邮件", 1)     \
    X(QPushButton, cb_print, 704, 1280, 448, 104, "停止滚动", 2) \
    X(QPushButton, cb_continue, 1248, 1280, 448, 104, "继续", 3) \
    X(QPushButton, cb_exit, 1760, 1280, 448, 104, "关闭", 4)     \
    X(QGroupBox, gb_1, 32, 16, 2222, 1216, "错误信息", 0)        \
    X(ErrorRowView, dw_error, 64, 84, 2158, 1128, "", 5)

class w_error_trap : public rt::Window {
    Q_OBJECT
public:
    w_error_trap();

    void open() override;
    void timer() override;

    // Writes and shows a report for status; false when there is nothing to
    // report (no runtime error and both status codes 0).
    bool report(const DbStatus& status);

    QString of_build_report(const DbStatus& t, const QString& databaseText, const QString& userName,
                            const QString& applicationName);
    int of_append_report(const DbStatus& t, const QString& databaseText, const QString& userName,
                         const QString& applicationName);
    int of_center();

    // The operator's actions.
    void mailReport();
    void dumpConnectionSettings();
    void scrollStep();
    void toggleScrolling();
    double timerInterval() const { return timerInterval_; }

    QString is_report;
    double idc_scroll_interval = 0.2; // seconds; 0 pauses the scrolling
    double idc_saved_interval = 0;
    long il_scroll_pos = 0;

    KIT_CONTROL_MEMBERS(W_ERROR_TRAP_CONTROLS)

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setTimerInterval(double seconds);
    double timerInterval_ = 0;
    bool stepping_ = false;
};

// Hands a mailto: address to the desktop's mail program; true when it was
// taken. Tests replace it.
using MailHandOff = std::function<bool(const QUrl&)>;
MailHandOff setMailHandOff(MailHandOff handOff);

} // namespace errors
