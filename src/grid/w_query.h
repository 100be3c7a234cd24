#pragma once
// Re-reads another window's grid through its own statement narrowed by
// conditions over its columns. Opened with the grid as its parameter.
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

class w_query : public rt::Window {
    Q_OBJECT
public:
    w_query();
    void open() override;

    // Deletes the incomplete rows and composes the condition of the rest.
    ComposedQuery compose();

    QTabWidget* tab_1;
    QWidget* tabpage_1;
    QWidget* tabpage_2;
    QPushButton* cb_3;
    QPushButton* cb_2;
    QPushButton* cb_1;
    rt::DataWindow* dw_1;
    QLabel* st_1;
    QPlainTextEdit* mle_1;

private:
    int itemChanged(long row, const QString& column, const QString& data);
    void requery(bool narrowed);

    QPointer<QObject> queryObject_;
    rt::DataCore* idw_query = nullptr;
    QString is_old_select;
    QStringList columns_; // the column list's name "/" type values
};

} // namespace grid
