#include "admin/w_data_dele_all.h"

#include "grid/kit/controls.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace admin {

namespace {
const QString kTitle = QStringLiteral("数据清除");
}

std::vector<QCheckBox*> addClearingChoices(QWidget* window, int x, int y)
{
    static const std::pair<const char*, const char*> kBoxes[] = {
        {"cbx_kcs", "库存数"},       {"cbx_czk", "储值卡"}, {"cbx_hyk", "会员卡"},    {"cbx_srlb", "收入类别"},
        {"cbx_fylb", "费用类别"},    {"cbx_jbr", "经办人"}, {"cbx_spfl", "商品分类"}, {"cbx_khfl", "客户分类"},
        {"cbx_gysfl", "供应商分类"}, {"cbx_ck", "仓库"},    {"cbx_bm", "部门"},       {"cbx_zh", "账户"},
        {"cbx_gys", "供应商"},       {"cbx_kh", "客户"},    {"cbx_hp", "货品"},       {"cbx_1", "全部业务单据"},
    };
    std::vector<QCheckBox*> boxes;
    int i = 0;
    for (const auto& [name, text] : kBoxes) {
        auto* b = new QCheckBox(QString::fromUtf8(text), window);
        b->setObjectName(QString::fromLatin1(name));
        rt::place(b, x + (i % 4) * 520, y + (i / 4) * 110, 500, 90);
        boxes.push_back(b);
        ++i;
    }
    QCheckBox* stock = boxes.front();
    QCheckBox* goods = boxes[14];
    // Stock cannot be kept for goods that are cleared.
    QObject::connect(goods, &QCheckBox::clicked, goods, [stock](bool ticked) {
        if (ticked) stock->setChecked(false);
        stock->setEnabled(!ticked);
    });
    return boxes;
}

void clearingNotAvailable()
{
    rt::MessageBox(kTitle, QStringLiteral("本系统不提供数据清除，没有清除任何数据。"), rt::Icon::Exclamation);
}

w_data_dele_all::w_data_dele_all() : rt::Window(QStringLiteral("w_data_dele_all"), rt::WindowType::Popup)
{
    setWindowTitle(kTitle);
    setUnitsSize(2200, 900);
    addClearingChoices(this, 80, 80);
    cb_ok = new QPushButton(QStringLiteral("确定"), this);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_cancel = new QPushButton(QStringLiteral("取消"), this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    rt::place(cb_ok, 1300, 700, 360, 110);
    rt::place(cb_cancel, 1720, 700, 360, 110);
    connect(cb_ok, &QPushButton::clicked, this, [] { clearingNotAvailable(); });
    connect(cb_cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::fixSize(this);
}

w_data_dele_all_asa::w_data_dele_all_asa() :
    MaintenanceDialog(QStringLiteral("w_data_dele_all_asa"), kTitle, QStringLiteral("确定"), 2200, 900)
{
    addClearingChoices(this, 80, 80);
}

void w_data_dele_all_asa::action() { clearingNotAvailable(); }

} // namespace admin
