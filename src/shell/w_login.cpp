#include "shell/w_login.h"

#include "shell/program.h"
#include "shell/window_center.h"

#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/globals.h"
#include "runtime/object.h"
#include "runtime/secrets.h"
#include "runtime/transaction.h"
#include "runtime/units.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace shell {

namespace {
QLabel* picture(QWidget* parent, const char* name, const QString& file, const QString& fallback)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    const QPixmap pm(rt::localPath(file));
    if (!pm.isNull()) {
        l->setPixmap(pm);
        l->setScaledContents(true);
    } else {
        l->setText(fallback);
    }
    return l;
}
} // namespace

w_login::w_login() : rt::Window(QStringLiteral("w_login"), rt::WindowType::Main)
{
    setWindowTitle(QStringLiteral("操作员登录"));
    setUnitsSize(1650, 960);

    st_3 = new QLabel(QStringLiteral("请选择操作员，输入口令后登录"), this);
    st_3->setObjectName(QStringLiteral("st_3"));
    p_2 = picture(this, "p_2", QStringLiteral("pics\\login_key.png"), QString());
    sle_1 = new QLineEdit(this);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    sle_1->setEchoMode(QLineEdit::Password);
    ddlb_1 = new QComboBox(this);
    ddlb_1->setObjectName(QStringLiteral("ddlb_1"));
    st_2 = new QLabel(QStringLiteral("口  令："), this);
    st_2->setObjectName(QStringLiteral("st_2"));
    st_1 = new QLabel(QStringLiteral("操作员："), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    cb_2 = new QPushButton(QStringLiteral("取消"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    cb_1 = new QPushButton(QStringLiteral("登录"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    gb_1 = new QGroupBox(this);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    p_1 = picture(this, "p_1", QStringLiteral("pics\\login.png"), QStringLiteral("健身俱乐部会员管理系统"));
    p_1->setStyleSheet(QStringLiteral("QLabel { background: #2f6ea5; color: white; font-size: 16pt; }"));

    rt::place(p_1, 0, 0, 1650, 240);
    rt::place(gb_1, 60, 270, 1530, 420);
    rt::place(p_2, 110, 360, 146, 160);
    rt::place(st_1, 320, 350, 300, 80);
    rt::place(ddlb_1, 640, 340, 820, 92);
    rt::place(st_2, 320, 500, 300, 80);
    rt::place(sle_1, 640, 490, 820, 92);
    rt::place(st_3, 60, 730, 780, 80);
    rt::place(cb_1, 880, 780, 330, 104);
    rt::place(cb_2, 1260, 780, 330, 104);
    gb_1->lower();

    connect(cb_1, &QPushButton::clicked, this, [this] { login(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(sle_1, &QLineEdit::returnPressed, cb_1, &QPushButton::click);
    window_center(this);
}

void w_login::open()
{
    ddlb_1->setFocus();
    rt::Transaction& t = rt::sqlca();
    rt::Cursor c = t.declare(QStringLiteral("SELECT u_id FROM operator"));
    names_.clear();
    int rc = c.open();
    if (rc == 0) {
        rt::Row r;
        while ((rc = c.fetch(r)) == 0) names_ << r.str(0);
        c.close();
    }
    t.commit();
    if (rc < 0) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据库连接错误，请连系统软件供应商!"), rt::Icon::StopSign);
        endProgram();
        return;
    }
    ddlb_1->clear();
    ddlb_1->addItems(names_);
    if (!names_.isEmpty()) ddlb_1->setCurrentIndex(0);
    sle_1->setFocus();
}

void w_login::login()
{
    const QString name = ddlb_1->currentText();
    // Only the chosen operator's hash is read, and only for this check.
    bool passwordOk = false;
    QString flag;
    if (names_.contains(name)) {
        rt::Transaction& t = rt::sqlca();
        rt::Row r;
        if (t.selectInto(QStringLiteral("SELECT u_password, qx FROM operator WHERE u_id = ?"), {name}, r) == 0) {
            passwordOk = !r.isNull(0) && rt::verifyPassword(r.str(0), sle_1->text());
            flag = r.str(1);
        }
        t.commit();
    }
    if (!passwordOk) {
        sle_1->setFocus();
        sle_1->clear();
        rt::MessageBox(QStringLiteral("错误"), QStringLiteral("您输入的口令不正确，请确认后重新输入!"), rt::Icon::StopSign);
        return;
    }
    if (flag != QLatin1String("1")) {
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("此用户不具备计算机使用权限，请与管理员联系"),
                       rt::Icon::StopSign);
        return;
    }

    rt::app().current_operator.loginName = name;
    rt::app().current_operator_name = name;

    // A change of operator finds the frame open: it takes the new
    // operator's rights before anything else can be chosen.
    if (rt::Window* frame = rt::findWindow(QStringLiteral("w_main"))) {
        rt::open(QStringLiteral("w_main"));
        rt::triggerEvent(frame, "ue_operator_changed");
    } else {
        rt::open(QStringLiteral("w_main"));
    }
    closeWindow();
}

} // namespace shell
