#include "cards/w_member_make_card_view.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/unit_of_work.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace cards {

w_member_make_card_view::w_member_make_card_view()
    : rt::Window(QStringLiteral("w_member_make_card_view"), rt::WindowType::Child)
{
    setWindowTitle(QStringLiteral("会员卡发卡"));
    setUnitsSize(3700, 2100);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_MEMBER_MAKE_CARD_VIEW_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_member_card_list"));
    kit::rejectWrongFormatsOf(dw_1);
    dw_1->onClicked = [this](int, int, long row, const QString&) {
        if (row > 0) dw_1->SetRow(row);
        return 0;
    };
    dw_1->onDoubleClicked = [this](int, int, long row, const QString&) {
        if (row > 0) edit();
        return 0;
    };
    connect(cb_查询, &QPushButton::clicked, this, [this] { find(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { openCard({}); });
    connect(cb_修改, &QPushButton::clicked, this, [this] { edit(); });
    connect(cb_删除, &QPushButton::clicked, this, [this] { deleteCard(); });
    connect(cb_导入excel, &QPushButton::clicked, this, [this] { exportList(); });
    connect(cb_退出, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_member_make_card_view::open() { reload(); }

void w_member_make_card_view::reload() { kit::retrieveGrid(dw_1); }

void w_member_make_card_view::openCard(const QVariant& cardNo)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_make_card_start"), cardNo);
    // The list shows the card issued or edited once the form closes; a list
    // closed meanwhile takes its connection with it.
    if (w) connect(w, &rt::Window::closed, this, [this] { reload(); });
}

void w_member_make_card_view::find()
{
    dw_1->SetSort(QString());
    rt::openResponse(QStringLiteral("w_dw_filter"), QVariant::fromValue<QObject*>(dw_1), this);
    reload();
    dw_1->Filter();
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("没有找到指定条件的客户资料！\r\n现在重新显示所有客户资料！"),
                       rt::Icon::Exclamation);
        dw_1->SetFilter(QString());
        dw_1->Filter();
        return;
    }
    dw_1->SetRow(1);
    dw_1->ScrollToRow(1);
}

void w_member_make_card_view::edit()
{
    dw_1->AcceptText();
    const long row = dw_1->GetRow();
    if (row < 1) return;   // an empty list has no card to edit
    openCard(dw_1->GetItemString(row, QStringLiteral("会员卡号")));
}

void w_member_make_card_view::deleteCard()
{
    const long row = dw_1->GetRow();
    if (row >= 1
        && rt::MessageBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), rt::Icon::Question,
                          rt::Buttons::YesNo, 1)
            == 1) {
        rt::UnitOfWork unit;
        dw_1->DeleteRow(row);
        if (dw_1->Update(true, false) == 1 && unit.commit() == 0) dw_1->ResetUpdate();
    }
    reload();
}

bool w_member_make_card_view::exportList()
{
    QString path = rt::dialogs().saveFile(QStringLiteral("请输入保存的文件名"), QString(),
                                          QStringLiteral("excel files(*.xls)"));
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    if (QFileInfo::exists(path)
        && rt::MessageBox(QStringLiteral("保存"), QStringLiteral("文件") + path + QStringLiteral("已经存在，是否要覆盖?"),
                          rt::Icon::Question, rt::Buttons::YesNo, 1)
            != 1)
        return false;
    if (dw_1->SaveAs(path, rt::SaveAsType::HTMLTable, true) != 1) return false;
    rt::MessageBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    return true;
}

} // namespace cards
