#pragma once
// The quick search: an edit box whose confirmed text searches a result grid
// for the rows whose chosen column begins with it, a pop-up menu for the
// column and the most rows, and the grid that lists them and hands the
// picked row back to the edit box.
#include "runtime/dw/datawindow.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <array>
#include <optional>

class QAction;

namespace grid {

class uo_editfind;
class wfc_n_cst_dwsrv_sort;

class uo_editfind_dw : public rt::DataWindow {
    Q_OBJECT
public:
    explicit uo_editfind_dw(QWidget* parent = nullptr);
    ~uo_editfind_dw() override;

    // The search: the grid's own statement narrowed to the rows whose search
    // column begins with is_find_text, matched literally.
    Q_INVOKABLE void showend();
    long ue_lbuttonup(int x, int y, long row, const QString& object);
    long ue_key(int key);
    void of_draw_arrow_asc(int x);
    void of_draw_arrow_desc(int x);
    int of_select_range(long row);
    void of_pick_row(long row);

    int clicked(int xpos, int ypos, long row, const QString& objectName) override;
    int doubleClicked(int xpos, int ypos, long row, const QString& objectName) override;
    int keyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void rowFocusChanged(long currentRow) override;
    int retrieveRow(long row) override;

    QString is_find_text;
    QString is_key_column;
    QString is_show_column;
    QString is_find_column;
    QPointer<uo_editfind> iuo_edit;
    long il_max_rows = 20;
    QString sortedColumn() const;
    QString sortedOrder() const; // "A", "D" or ""

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void drawArrow(int x, const int (*lines)[5]);

    bool ib_pending_click = false;
    long il_click_row = 0;
    bool ib_enter_pressed = false;
    // Header clicks sort through the grid's one sort service.
    wfc_n_cst_dwsrv_sort* sort_ = nullptr;
};

class m_popmenu_find : public QMenu {
    Q_OBJECT
public:
    explicit m_popmenu_find(QWidget* parent = nullptr);
    // Items in menu order: 1-4 the fields, 5 the separator, 6-9 the limits.
    QAction* item(int number) const { return items_.at(size_t(number - 1)); }
    bool checked(int number) const { return marks_.at(size_t(number - 1)); }
    Q_INVOKABLE void clickItem(int number);

    QPointer<uo_editfind_dw> idw_result;

private:
    void mark(int first, int number);
    std::array<QAction*, 9> items_{};
    std::array<bool, 9> marks_{};
};

class uo_editfind : public QLineEdit {
    Q_OBJECT
public:
    explicit uo_editfind(QWidget* parent = nullptr);
    ~uo_editfind() override;

    void of_set_fields(const QString& list);
    // The operator changed the text and confirmed it.
    void modified();
    // The right button: the menu, made on first use.
    void rbuttondown(const QPoint& pointer);

    QPointer<uo_editfind_dw> idw_result;
    std::optional<qint64> il_key;
    QPointer<m_popmenu_find> im_popmenu;
    QString is_field_code;
    QString is_field_name;
    QString is_field_pinyin;
    QString is_field_custom;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool edited_ = false;
};

} // namespace grid
