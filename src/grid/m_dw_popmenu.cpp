#include "grid/m_dw_popmenu.h"

#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/window.h"

#include <QAction>
#include <QMenu>

namespace grid {

namespace {

struct Command {
    const char* item;
    const char* text;
    const char* event;
};

// The names of two items do not match their events (m_count, m_print).
const Command kCommands[] = {
    {"m_addrow", "增加行", "ue_addrow"},
    {"m_delrow", "删除行", "ue_delrow"},
    {"m_1", "-", ""},
    {"m_sort", "综合排序", "ue_sort"},
    {"m_filter", "条件过滤", "ue_filter"},
    {"m_find", "字符查找", "ue_find"},
    {"m_replace", "字符替换", "ue_replace"},
    {"m_count", "统计指标", "ue_statistic"},
    {"m_visible", "字段显示", "ue_visible"},
    {"m_2", "-", ""},
    {"m_preview", "打印预览", "ue_print_preview"},
    {"m_print", "打印设置", "ue_print_setup"},
};

} // namespace

m_dw_popmenu::m_dw_popmenu(QObject* parent) : QObject(parent), item_(new QMenu(QStringLiteral("m_1")))
{
    setObjectName(QStringLiteral("m_dw_popmenu"));
    item_->setObjectName(QStringLiteral("m_item"));
    for (const Command& c : kCommands) {
        const QString name = QString::fromLatin1(c.item);
        QAction* a = qstrcmp(c.text, "-") == 0 ? item_->addSeparator() : item_->addAction(QString::fromUtf8(c.text));
        a->setObjectName(name);
        if (!a->isSeparator()) connect(a, &QAction::triggered, this, [this, name] { clicked(name); });
    }
}

m_dw_popmenu::~m_dw_popmenu() { delete item_; }

QAction* m_dw_popmenu::action(const QString& itemName) const
{
    for (QAction* a : item_->actions())
        if (a->objectName() == itemName) return a;
    return nullptr;
}

QString m_dw_popmenu::eventOf(const QString& itemName)
{
    for (const Command& c : kCommands)
        if (itemName == QLatin1String(c.item)) return QString::fromLatin1(c.event);
    return {};
}

bool m_dw_popmenu::choose(const QString& itemName)
{
    QAction* a = action(itemName);
    if (!a) return false;
    a->trigger();
    return true;
}

void m_dw_popmenu::popup(const QPoint& globalPos) { item_->popup(globalPos); }

void m_dw_popmenu::clicked(const QString& itemName)
{
    const QString event = eventOf(itemName);
    // Without a target there is nobody to ask: the command does nothing.
    if (event.isEmpty() || !ipo_target) return;
    if (rt::triggerEvent(ipo_target, event.toLatin1().constData())) return;
    // A grid without a preview of its own shows its rows in the pop-up preview.
    if (itemName == QLatin1String("m_preview") && qobject_cast<rt::DataWindow*>(ipo_target.data())) {
        const QString preview = QStringLiteral("w_dw_print_preview_popup");
        // One still open shows another grid: it gives way to this one.
        if (rt::Window* open = rt::findWindow(preview)) open->closeWindow();
        rt::openWindow(preview, QVariant::fromValue<QObject*>(ipo_target.data()));
    }
}

} // namespace grid
