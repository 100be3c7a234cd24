#include "grid/w_jbxx.h"
#include "runtime/focus.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/units.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace grid {

namespace {
// The editor's grid: its keys reach the window's shortcuts, and a database
// error is reported by the save's own warning only.
class EditorGrid : public wfc_u_dw {
public:
    EditorGrid(w_jbxx* window) : wfc_u_dw(window), window_(window) { }
    // A shortcut is taken here: passed on, the key would reach the window
    // and run the command a second time.
    int keyDown(int key, Qt::KeyboardModifiers flags) override
    {
        if (window_->shortcut(key, flags)) return 1;
        return wfc_u_dw::keyDown(key, flags);
    }
    int dbError(long, const QString&, const QString&, rt::Buffer, long) override { return 1; }
    // Enter moves on to the next field, as Tab does.
    int processEnter() override
    {
        wfc_u_dw::processEnter();
        QWidget* to = QApplication::focusWidget();
        if (!to || !isAncestorOf(to)) to = editWidget() ? editWidget() : (focusProxy() ? focusProxy() : this);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(to, &tab);
        return 1;
    }

private:
    w_jbxx* window_;
};
} // namespace

w_jbxx::w_jbxx(const QString& className, const QString& dataObject) : w_public(className)
{
    kit::registerDefinitions();
    setUnitsSize(2800, 1700);
    KIT_CREATE_CONTROLS(W_JBXX_CONTROLS);
    dw_1 = new EditorGrid(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    rt::place(dw_1, 80, 200, 2640, 1140);
    rt::setTabOrder({dw_1, cb_1, cb_2, cb_3, cb_4});
    gb_1->lower();
    gb_2->lower();
    dw_1->SetDataObject(dataObject);
    // Its own close asks its own question (closequery), not whether to save.
    closeWithoutQuestion();
    connect(cb_4, &QPushButton::clicked, this, [this] { closeWindow(); });
}

int w_jbxx::closequery()
{
    // Asked already, with the other windows the program is closing.
    if (unsavedWorkSettled()) return 0;
    dw_1->AcceptText();
    if (!hasUnsavedWork()) return 0;
    return rt::MessageBox(QStringLiteral("提示!"), QStringLiteral("数据已更改，是否退出？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 2)
            == 1
        ? 0
        : 1;
}

void w_jbxx::open()
{
    kit::retrieveGrid(dw_1);
    // The work starts in the list, not on a button.
    dw_1->tabInto();
}

bool w_jbxx::shortcut(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl alone: with Shift as well nothing happens.
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier) return false;
    switch (key) {
    case Qt::Key_I: ue_insert(); return true;
    case Qt::Key_D: ue_delete(); return true;
    case Qt::Key_S: ue_save(); return true;
    case Qt::Key_X: closeWindow(); return true;
    default: return false;
    }
}

void w_jbxx::keyPressEvent(QKeyEvent* e)
{
    if (!shortcut(e->key(), e->modifiers())) w_public::keyPressEvent(e);
}

void w_jbxx::ue_insert()
{
    const long r = dw_1->InsertRow(0);
    dw_1->ScrollToRow(r);
    dw_1->SetRow(r);
    dw_1->SetColumn(1);
    dw_1->setFocus();
}

void w_jbxx::ue_delete() { dw_1->DeleteRow(dw_1->GetRow()); }

bool w_jbxx::ue_save()
{
    if (dw_1->AcceptText() != 1) return false;
    if (dw_1->ModifiedCount() == 0 && dw_1->DeletedCount() == 0) return true;
    rt::UnitOfWork unit;
    QString refusal;
    const UpdateResult updated = updateRows(refusal);
    if (updated == UpdateResult::Refused) {
        refuseSave(unit, refusal);
        return false;
    }
    // The flags stay until the commit has succeeded: a failed commit keeps
    // every change to save again.
    if (updated != UpdateResult::Updated || unit.commit() != 0) {
        // Rolled back before the box: the unit holds the write lock.
        unit.rollback();
        rt::MessageBox(QStringLiteral("警告!"), QStringLiteral("数据保存失败！\r\n有可能是输入的记录重复，请检查！"),
                       rt::Icon::StopSign);
        return false;
    }
    dw_1->ResetUpdate();
    rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据保存成功!"));
    return true;
}

w_jbxx::UpdateResult w_jbxx::updateRows(QString&)
{
    return dw_1->Update(true, false) == 1 ? UpdateResult::Updated : UpdateResult::Failed;
}

void w_jbxx::refuseSave(rt::UnitOfWork& unit, const QString& refusal)
{
    unit.rollback();
    rt::MessageBox(QStringLiteral("警告"), refusal);
}

bool w_jbxx::hasUnsavedWork() { return kit::gridHasChanges(dw_1); }

} // namespace grid
