#pragma once
// The system's data grid: a DataWindow bound to the shared transaction,
// sorting by header clicks, logging its database errors, with a row counter,
// row colour schemes and the optional selection, type-ahead and
// double-click list services.
#include "grid/wfc_n_cst_dwsrv_doubleclickedlist.h"
#include "grid/wfc_n_cst_dwsrv_dropdownsearch.h"
#include "grid/wfc_n_cst_dwsrv_rowselection.h"
#include "grid/wfc_n_cst_dwsrv_sort.h"
#include "runtime/dw/datawindow.h"

#include <QPointer>

namespace grid {

class wfc_u_dw : public rt::DataWindow {
    Q_OBJECT
public:
    explicit wfc_u_dw(QWidget* parent = nullptr);
    ~wfc_u_dw() override;

    // Hands the row counter text to target's one-string operation (setText,
    // showMessage); a function target is called with it.
    Q_INVOKABLE void of_show_row_count(QObject* target);
    void of_show_row_count(const std::function<void(const QString&)>& target);
    QString rowCountText() const;
    // Windows extend these; the grid's own do nothing.
    virtual long ue_key(int key, Qt::KeyboardModifiers flags) { return 0; }
    virtual long ue_enter() { return 0; }
    int of_set_doubleclickedlist(std::optional<bool> on);
    int of_set_dropdownsearch(std::optional<bool> on);
    Q_INVOKABLE void of_set_row_colors(int scheme);
    int of_set_rowselection(std::optional<bool> on);
    int of_set_sort(std::optional<bool> on);
    int of_set_flag(std::optional<bool> on);

    QPointer<wfc_n_cst_dwsrv_doubleclickedlist> inv_doubleclickedlist;
    QPointer<wfc_n_cst_dwsrv_dropdownsearch> inv_dropdownsearch;
    QPointer<wfc_n_cst_dwsrv_rowselection> inv_rowselection;
    QPointer<wfc_n_cst_dwsrv_sort> inv_sort;

    int clicked(int xpos, int ypos, long row, const QString& objectName) override;
    int doubleClicked(int xpos, int ypos, long row, const QString& objectName) override;
    int editChanged(long row, const QString& column, const QString& text) override;
    void itemFocusChanged(long row, const QString& column) override;
    int dbError(long code, const QString& text, const QString& sql, rt::Buffer buffer, long row) override;
    int keyDown(int key, Qt::KeyboardModifiers modifiers) override;
    int processEnter() override;

private:
    bool ib_flag = false;
};

} // namespace grid
