#pragma once
// The calendar tool: one month as a grid of day cells with a running clock,
// month and year lists and buttons, and a free-text note per day kept in
// "calendar.INI" [RECORD] under the key yyyy/mm/dd. Days with a note carry a
// mark. The window is skinned, always with "defaultskin".
#include "ui/w_anc_xe.h"

#include <QDate>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ui {

class uo_xp_button;
class w_calendar_1;

// The month grid: 42 day cells t_1 … t_42, six rows of seven with Sunday
// first, under the heading t_date and the clock t_time. Selection and hover
// state live in the window.
class dw_calendar : public QWidget {
    Q_OBJECT
public:
    static constexpr quint32 kWeekend = 15780518, kWeekday = 15793151, kSelected = 2685455, kHover = 12381951;
    struct Cell {
        QString text;
        quint32 back = kWeekday;
        int border = 0; // 5: the selected cell
        QRect rect;
    };

    explicit dw_calendar(w_calendar_1* window, QWidget* parent);

    void ue_init();
    void ue_show_month(const QString& year, const QString& monthName);
    void ue_select_date(const QString& date);
    // name: an object of the grid ("t_5", "t_date" …); empty for none.
    void ue_select_cell(const QString& name);
    void ue_mousemove(const QString& name);
    void clicked(int row, const QString& name);

    // The object under a point of the grid: a cell, t_date, t_time or "".
    QString objectAt(QPoint p) const;
    Cell& cell(int n) { return cells_[n - 1]; }
    const Cell& cell(int n) const { return cells_[n - 1]; }
    static int cellNumber(const QString& name); // 0 when not a day cell
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    int rowCount() const { return rows_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    w_calendar_1* win_;
    std::array<Cell, 42> cells_{};
    QString t_date, t_time;
    QRect dateRect_, timeRect_, headRect_;
    int rows_ = 0;
};

class w_calendar_1 : public w_anc_xe {
    Q_OBJECT
public:
    w_calendar_1();

    void open() override;
    void timer() override;
    int closequery() override;

    int of_is_weekend(int cell) const;
    QString of_month_number(const QString& name) const;
    QString of_selected_date(const QString& part) const;
    QString of_weekday_name(const QDate& d) const;
    int of_days_in_month(const QString& year, const QString& month) const;
    QString of_read_note(const QString& key) const;
    int of_weekday(const QDate& d) const;
    void of_show_note();
    int of_confirm_save();

    // The save and close buttons' actions, the month buttons and lists.
    Q_INVOKABLE void save();
    Q_INVOKABLE void closeCalendar();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void priorMonth();
    Q_INVOKABLE void monthChanged();
    // The note editor's hover colours on, and (the pointer over the window) off.
    void noteHover();
    void windowMouseMove();
    bool noteEdited() const;
    void setNoteColours(bool hot);

    QLabel* st_2;
    uo_xp_button* uo_2;
    uo_xp_button* uo_1;
    QPlainTextEdit* mle_record;
    QLineEdit* sle_date;
    QLabel* st_month;
    QComboBox* ddlb_month;
    QLabel* st_nextmonth;
    QLabel* st_priormonth;
    QComboBox* ddlb_year;
    dw_calendar* grid;

    // Shared with the grid.
    bool ib_note_hot = false;
    QString is_hover_cell; // empty: none
    quint32 is_hover_color = 0;
    quint32 is_select_color = 0;
    int is_select_border = 0;
    QString idwo_selected; // empty: unset

    static QString encodeNote(const QString& note);
    static QString decodeNote(const QString& stored);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void writeNote(const QString& key, const QString& note);
    bool loadingNote_ = false;
    bool closingByButton_ = false;
};

} // namespace ui
