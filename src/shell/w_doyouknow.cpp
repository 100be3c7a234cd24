/*
 * Shows usage tips one at a time and carries the position over between runs through the setup
 * profile. open() restores the number of the last tip shown and queues a click on cb_next, so the
 * first tip takes the same path as later ones. Closing through cb_close writes the number and the
 * checkbox back, then brings the main frame forward.
 */
#include "shell/w_doyouknow.h"

#include "shell/program.h"
#include "shell/window_center.h"
#include "grid/kit/controls.h"
#include "grid/kit/picture.h"

#include "runtime/external.h"
#include "runtime/profile.h"
#include "runtime/queued_calls.h"
#include "runtime/units.h"
#include "runtime/core/files.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace shell {

namespace {
const QString kSetup = rt::programFileName(rt::ProgramFile::Setup);
const QString kUser = QStringLiteral("user");
} // namespace

// The profile stores a tip's position in this list, so reordering or inserting entries changes
// which tip a stored number leads to.
QStringList w_doyouknow::tips()
{
    return {
        QStringLiteral("“会员管理”：您可以方便的帮你管理会员卡相关情况，包括会员卡的日常操作以及会员卡改密码，返利等。"),
        QStringLiteral("“消费管理”：您可以帮你查询商品小量排行，商品利润排行，会员消费排行等。"),
        QStringLiteral("“商品管理”：帮你管理商品相关的信息包括商品基本信息，商品入库，商品出库，兑换商品设置等。"),
        QStringLiteral("“信息提醒”：可以帮你提醒你日常最需要了解的包括会员生日，卡到期时间，商品库存等"),
        QStringLiteral("“统计报表”：对商品销售以及会员卡消费生成各种报表，已帮助你的经营和管理。"),
        QStringLiteral("“基本资料”：这里是你第一次使用软件时必须设置的根据你的情况输入基本资料。"),
        QStringLiteral("“系统管理”：主要帮助用户对用户口令和密码的更改。"),
        QStringLiteral("“常用工具”：帮助拥护进行数据备份，恢复等日常操作意见一些日常用的小工具。"),
        QStringLiteral("“系统帮助”：帮助用户更进一步了解我们的软件包括技术支持的官方网站等"),
        QStringLiteral("熟练掌握快捷键可以使您事半功倍。"),
    };
}

w_doyouknow::w_doyouknow() : rt::Window(QStringLiteral("w_doyouknow"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("每日一帖"));
    setUnitsSize(1750, 1150);

    KIT_CREATE_CONTROLS(W_DOYOUKNOW_CONTROLS);
    QFont f = st_1->font();
    f.setPointSize(14);
    f.setBold(true);
    st_1->setFont(f);
    kit::showPicture(p_1, QStringLiteral("pics\\tip.ico"), {QStringLiteral("提示"), 0, false}, QSize(32, 32));
    mle_1->setReadOnly(true);
    // The picture overlaps the text box's top left corner and would be hidden beneath it
    // otherwise.
    p_1->raise();

    // Return presses the focused button; the focus starts on cb_close.
    kit::setDefaultButton(this, cb_close);
    kit::fixSize(this);
    connect(cb_next, &QPushButton::clicked, this, [this] { nextTip(); });
    connect(cb_close, &QPushButton::clicked, this, [this] { closeAndStore(); });
    kit::bindKey(this, Qt::Key_Escape, cb_close);
}

void w_doyouknow::open()
{
    window_center(this);
    rt::place(p_1, rt::unitX(mle_1) + 25, rt::unitY(mle_1) + 25, rt::unitWidth(p_1), rt::unitHeight(p_1));
    tips_ = tips();
    if (rt::ProfileString(kSetup, kUser, QStringLiteral("doyouknow"), QStringLiteral("0")) == QLatin1String("1"))
        cbx_1->setChecked(true);
    bool ok = false;
    // Text that is not a number leaves ok false and counts as 0, meaning no tip shown yet.
    const int stored = rt::ProfileString(kSetup, kUser, QStringLiteral("dykshow"), QStringLiteral("0")).trimmed().toInt(&ok);
    // A hand-edited number outside the list starts the list again.
    current_ = ok && stored >= 0 && stored <= tips_.size() ? stored : 0;
    // The first tip shows once the window is on screen.
    rt::callLater(cb_next, [b = cb_next] { b->click(); });
    cb_close->setFocus();
}

void w_doyouknow::nextTip()
{
    const int n = int(tips_.size());
    if (n == 0) return;
    // current_ counts from 1, with 0 before the first tip. With ten tips, a stored 3 leads to 4,
    // read at index 3, while 10 wraps round to 1.
    current_ = (current_ <= 0 || current_ >= n) ? 1 : current_ + 1;
    // The blank lines keep the tip below the picture.
    mle_1->setPlainText(QStringLiteral("\n\n\n\n\n\n    ") + tips_.at(current_ - 1));
}

void w_doyouknow::closeAndStore()
{
    // Stores the tip on screen, not the next one, because nextTip advances before it shows.
    rt::SetProfileString(kSetup, kUser, QStringLiteral("dykshow"), QString::number(current_));
    rt::SetProfileString(kSetup, kUser, QStringLiteral("doyouknow"),
                         cbx_1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    closeWindow();
    // The frame is looked up by its caption, so its title must stay equal to frameTitle().
    rt::ext::BringWindowToTop(rt::ext::FindWindow(frameTitle()));
}

} // namespace shell
