#include "admin/w_about.h"

#include "admin/f_window_center.h"
#include "grid/kit/controls.h"
#include "grid/kit/picture.h"

#include "runtime/desktop.h"
#include "runtime/files.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "runtime/units.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace admin {

namespace {
QLabel* text(QWidget* parent, const char* name, const QString& t)
{
    auto* l = new QLabel(t, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QString webSite()
{
    return rt::ProfileString(QStringLiteral("setup.ini"), QStringLiteral("help"), QStringLiteral("website"), QString())
        .trimmed();
}
} // namespace

w_about::w_about() : rt::Window(QStringLiteral("w_about"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("关于软件"));
    const QString site = webSite();
    st_10 = text(this, "st_10", QStringLiteral("运行环境：Linux 桌面，Qt 与 SQLite"));
    st_8 = text(this, "st_8", QString());
    shl_1 = text(this, "shl_1", site.isEmpty() ? QStringLiteral("Korvan软件")
                                               : QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()));
    st_9 = text(this, "st_9", QStringLiteral("公司网站："));
    st_6 = text(this, "st_6", QStringLiteral("警告：本软件受著作权法保护，未经授权不得复制或传播。"));
    st_5 = text(this, "st_5", QStringLiteral("版权所有 © Korvan软件"));
    st_4 = text(this, "st_4", QStringLiteral("软件开发及技术支持：Korvan软件"));
    st_3 = text(this, "st_3", QStringLiteral("会员卡、消费、商品、提醒、报表与系统管理"));
    st_2 = text(this, "st_2", QStringLiteral("版本 1.0"));
    st_1 = text(this, "st_1", QStringLiteral("健身俱乐部会员管理系统"));
    phl_1 = text(this, "phl_1", QString());
    gb_2 = new QGroupBox(this);
    gb_2->setObjectName(QStringLiteral("gb_2"));
    cb_1 = new QPushButton(QStringLiteral("确定"), this);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    p_2 = text(this, "p_2", QString());
    st_7 = text(this, "st_7", QStringLiteral("系统管理员："));
    gb_1 = new QGroupBox(this);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    r_1 = new QFrame(this);
    r_1->setObjectName(QStringLiteral("r_1"));
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: #2f6ea5; }"));

    QFont big = st_1->font();
    big.setPointSize(16);
    big.setBold(true);
    st_1->setFont(big);
    st_1->setStyleSheet(QStringLiteral("QLabel#st_1 { color: white; }"));
    kit::showPicture(p_2, QStringLiteral("pics\\logo.ico"), {QString(), 0, false}, QSize(64, 64));
    kit::showPicture(phl_1, QStringLiteral("pics\\logo.ico"), {QString(), 0, false}, QSize(32, 32));
    if (!site.isEmpty()) {
        phl_1->setCursor(Qt::PointingHandCursor);
        phl_1->setToolTip(site);
        phl_1->installEventFilter(this);
    }
    connect(shl_1, &QLabel::linkActivated, this, [](const QString& link) { rt::desktop::openUrl(QUrl::fromUserInput(link)); });

    setUnitsSize(2100, 1500);
    rt::place(r_1, 0, 0, 2100, 240);
    rt::place(p_2, 60, 20, 300, 200);
    rt::place(st_1, 400, 40, 1600, 110);
    rt::place(st_2, 400, 150, 800, 70);
    st_2->setStyleSheet(QStringLiteral("QLabel#st_2 { color: white; }"));
    rt::place(gb_1, 60, 280, 1980, 640);
    rt::place(st_3, 120, 330, 1800, 80);
    rt::place(st_4, 120, 420, 1800, 80);
    rt::place(st_5, 120, 510, 1800, 80);
    rt::place(st_7, 120, 600, 400, 80);
    rt::place(st_8, 520, 600, 1400, 80);
    rt::place(st_9, 120, 690, 400, 80);
    rt::place(shl_1, 520, 690, 1200, 80);
    rt::place(phl_1, 1800, 660, 160, 140);
    rt::place(st_10, 120, 780, 1800, 80);
    rt::place(gb_2, 60, 950, 1980, 300);
    rt::place(st_6, 120, 1010, 1860, 160);
    st_6->setWordWrap(true);
    rt::place(cb_1, 1680, 1300, 360, 110);
    r_1->lower();
    gb_1->lower();
    gb_2->lower();

    cb_1->installEventFilter(this);
    kit::fixSize(this);
    connect(cb_1, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_about::open()
{
    f_window_center(this);
    rt::Row r;
    QString value;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT u_name FROM operator WHERE u_id = 'sys'"), {}, r) == 0)
        value = r.str(0);
    rt::sqlca().commit();
    st_8->setText(value);
    cb_1->setFocus();
}

void w_about::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) closeWindow();
}

bool w_about::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == cb_1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cb_1->click();
            return true;
        }
    }
    if (watched == phl_1 && e->type() == QEvent::MouseButtonRelease) {
        rt::desktop::openUrl(QUrl::fromUserInput(webSite()));
        return true;
    }
    return rt::Window::eventFilter(watched, e);
}

} // namespace admin
