#pragma once
// The check-state tree: items addressed by handles 1, 2, 3 … in insertion
// order, each with a state picture (0 none, 1 clear box, 2 ticked box,
// 3 clear option, 4 chosen option). A press on an item's picture switches
// it (a chosen option clears its sibling options) without moving the
// selection; a press elsewhere on the item only selects it.
#include <QColor>
#include <QTreeView>
#include <QVector>

class QStandardItem;
class QStandardItemModel;

namespace admin {

class u_tv : public QTreeView {
    Q_OBJECT
public:
    explicit u_tv(QWidget* parent = nullptr);

    // Inserts an item under parent (0: at the top level); its handle.
    long insertItem(long parent, const QString& label, const QString& data, int state);
    void clearTree();

    bool exists(long handle) const;
    QString label(long handle) const;
    QString data(long handle) const;
    int state(long handle) const; // 0 when the item cannot be read
    void setState(long handle, int state);

    // Navigation; -1 when there is no such item.
    long root() const;
    long parentOf(long handle) const;
    long firstChild(long handle) const;
    long nextSibling(long handle) const;
    long previousSibling(long handle) const;
    int level(long handle) const; // 1 for a top-level item
    void selectItem(long handle);
    long selectedItem() const;

    bool of_is_checked(long handle) const;
    int of_set_checked(long handle, bool checked);
    int of_check_children(long handle);
    int of_uncheck_children(long handle);
    int of_check_all();
    int of_uncheck_all();
    int of_get_checked_handles(long handle, QList<long>& out) const;
    int of_get_checked_labels(long handle, QStringList& out) const;
    int of_get_checked_data(long handle, QStringList& out) const;
    // The same over every top-level item; 0 for an empty tree.
    int of_get_all_checked_handles(QList<long>& out) const;
    int of_get_all_checked_labels(QStringList& out) const;
    int of_get_all_checked_data(QStringList& out) const;

    // The tree's background; invalid: the palette's.
    void setBackground(const QColor& color);

    // Whether the last press on an item landed on its state picture.
    bool state_picture_hit = false;

    // A press on handle as the operator makes it: on the picture or not,
    // with Ctrl or not. Runs the click handling.
    void pressItem(long handle, bool onPicture, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

signals:
    // After the control's own click handling, with the item's new state.
    void itemClicked(long handle, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Whether the selection may move from old to new; by default it may
    // not while the last press was on a picture.
    virtual bool selectionChanging(long oldHandle, long newHandle);

private:
    int clicked(long handle);
    void press(long handle, bool onPicture, Qt::KeyboardModifiers modifiers, QMouseEvent* e);
    QStandardItem* item(long handle) const;
    long handleOf(const QModelIndex& index) const;
    QStandardItemModel* model_;
    QVector<QStandardItem*> items_;
    QColor background_;
};

} // namespace admin
