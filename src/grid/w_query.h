#pragma once
// Re-reads another window's grid through its own statement narrowed by
// conditions over its columns. Opened with the grid as its parameter.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace rt {
class DataCore;
class DataWindow;
} // namespace rt

namespace grid {

struct ComposedQuery;

#define W_QUERY_CONTROLS(X) X(QTabWidget, tab_1, 20, 20, 1950, 1180, "", 1)

// The conditions page, tabpage_1.
#define W_QUERY_CONDITIONS_CONTROLS(X)                       \
    X(QPushButton, cb_3, 1600, 920, 300, 104, "关闭", 1)     \
    X(QPushButton, cb_2, 1270, 920, 300, 104, "全部显示", 2) \
    X(QPushButton, cb_1, 940, 920, 300, 104, "查询", 3)      \
    X(rt::DataWindow, dw_1, 20, 20, 1880, 860, "", 4)

// The statement page, tabpage_2.
#define W_QUERY_STATEMENT_CONTROLS(X)                            \
    X(QLabel, st_1, 20, 20, 1200, 80, "将要执行的查询语句：", 0) \
    X(QPlainTextEdit, mle_1, 20, 110, 1880, 900, "", 1)

class w_query : public rt::Window {
    Q_OBJECT
public:
    w_query();
    void open() override;

    // Deletes the incomplete rows and composes the condition of the rest.
    ComposedQuery compose();

    KIT_CONTROL_MEMBERS(W_QUERY_CONTROLS)
    QWidget* tabpage_1;
    QWidget* tabpage_2;
    KIT_CONTROL_MEMBERS(W_QUERY_CONDITIONS_CONTROLS)
    KIT_CONTROL_MEMBERS(W_QUERY_STATEMENT_CONTROLS)

private:
    int itemChanged(long row, const QString& column, const QString& data);
    void requery(bool narrowed);

    QPointer<QObject> queryObject_;
    rt::DataCore* idw_query = nullptr;
    QString is_old_select;
    QStringList columns_; // the column list's name "/" type values
};

} // namespace grid
