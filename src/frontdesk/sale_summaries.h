#pragma once
// The sales summaries: the goods sold in a period (w_xshz_yyr), and one
// goods item's sales by day in a period (w_xshz_sp_date, the goods chosen
// in a type-ahead list). The print copies the result into dw_print, whose
// heading shows the period (and the goods) of the rows on screen.
#include "grid/kit/controls.h"
#include "grid/w_diglog.h"

class QLineEdit;
class QPushButton;

namespace frontdesk {

class w_xshz_yyr : public grid::w_diglog {
    Q_OBJECT
public:
    w_xshz_yyr();

protected:
    w_xshz_yyr(const QString& className, const QString& title, const QString& resultObject, const QString& printObject);
    void query() override;
    void print() override;

    // Reads the summary under the progress window; the period is kept only
    // once the rows are its own. False (and the message) when none.
    bool retrieveSummary(const QDateTime& start, const QDateTime& end, const QVariantList& more = {});
    // The heading texts of the print beside the period.
    virtual void setPrintHeading() { }

    grid::wfc_u_dw* dw_print;
    QDateTime idt_start, idt_end;
};

// The goods are typed into sle_1 or chosen in the list dw_2, which pb_1
// shows and hides.
#define W_XSHZ_SP_DATE_CONTROLS(X)                   \
    X(QLineEdit, sle_1, 2320, 260, 700, 90, "", 1)   \
    X(QPushButton, pb_1, 3030, 260, 100, 90, "▼", 2) \
    X(grid::wfc_u_dw, dw_2, 2320, 360, 810, 900, "", 3)

class w_xshz_sp_date : public w_xshz_yyr {
    Q_OBJECT
public:
    w_xshz_sp_date();
    void open() override;

protected:
    void query() override;
    void print() override;
    void setPrintHeading() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes current the first goods whose text begins with what was typed.
    void typeAhead(const QString& typed);
    void takeCurrent();
    void moveIn(long row);

    KIT_CONTROL_MEMBERS(W_XSHZ_SP_DATE_CONTROLS)
    QString is_goods_name;
};

} // namespace frontdesk
