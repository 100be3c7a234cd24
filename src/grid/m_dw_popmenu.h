#pragma once
// The grid's context menu: ten grid commands that each trigger an event by
// name ("ue_addrow" …) on the target the host assigns. The menu does no grid
// work itself; a command with no target, or a target without the event,
// does nothing, except 打印预览 on a grid, which opens the pop-up preview.
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPoint;

namespace grid {

class m_dw_popmenu : public QObject {
    Q_OBJECT
public:
    explicit m_dw_popmenu(QObject* parent = nullptr);
    ~m_dw_popmenu() override;

    // The object the commands act on; never owned.
    QPointer<QObject> ipo_target;

    // The one top-level item "m_1"; its actions are the twelve items in
    // order (separators included), each named like the item.
    QMenu* m_item() const { return item_; }
    QAction* action(const QString& itemName) const;
    // Chooses a command as a click on it would; false for an unknown item.
    bool choose(const QString& itemName);
    // The event a command triggers; empty for a separator or an unknown item.
    static QString eventOf(const QString& itemName);

    // Shows the menu at a global position and runs the chosen command.
    void popup(const QPoint& globalPos);

private:
    void clicked(const QString& itemName);
    QMenu* item_ = nullptr;
};

} // namespace grid
