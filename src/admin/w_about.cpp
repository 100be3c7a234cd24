/*
 * Fills the about box and opens the configured web site from it. The constructor builds the
 * controls and reads the site from the setup profile; open then centres the window and looks up
 * the name stored for operator 'sys'. The site can be reached by the text link, through
 * linkActivated, or by the small picture, through eventFilter.
 */
#include "admin/w_about.h"

#include "admin/f_window_center.h"
#include "grid/kit/controls.h"
#include "grid/kit/picture.h"

#include "runtime/desktop.h"
#include "runtime/profile.h"
#include "runtime/core/transaction.h"
#include "runtime/core/files.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace admin {

namespace {
// The trimmed setting, or an empty string when it is not set; callers take empty to mean that
// there is no site.
QString webSite()
{
    return rt::ProfileString(rt::programFileName(rt::ProgramFile::Setup), QStringLiteral("help"), QStringLiteral("website"),
                             QString())
        .trimmed();
}
} // namespace

w_about::w_about() : rt::Window(QStringLiteral("w_about"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("关于软件"));
    setUnitsSize(2100, 1500);
    KIT_CREATE_CONTROLS(W_ABOUT_CONTROLS);
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: %1; }").arg(kit::systemBlue()));
    QFont big = st_1->font();
    big.setPointSize(16);
    big.setBold(true);
    st_1->setFont(big);
    st_1->setStyleSheet(QStringLiteral("QLabel#st_1 { color: white; }"));
    st_2->setStyleSheet(QStringLiteral("QLabel#st_2 { color: white; }"));
    st_6->setWordWrap(true);
    kit::showPicture(p_2, QStringLiteral("pics\\logo.ico"), {QString(), 0, false}, QSize(64, 64));
    kit::showPicture(phl_1, QStringLiteral("pics\\logo.ico"), {QString(), 0, false}, QSize(32, 32));
    const QString site = webSite();
    // The site goes into HTML both as attribute and as text, so it is escaped for characters such
    // as & and quotes.
    shl_1->setText(site.isEmpty() ? QStringLiteral("Korvan软件")
                                  : QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()));
    // Without a site the filter is not installed, so the picture does not react to clicks.
    if (!site.isEmpty()) {
        phl_1->setCursor(Qt::PointingHandCursor);
        phl_1->setToolTip(site);
        phl_1->installEventFilter(this);
    }
    connect(shl_1, &QLabel::linkActivated, this,
            [](const QString& link) { rt::desktop::openUrl(QUrl::fromUserInput(link)); });
    // The frames go behind their sibling controls so that they do not cover the labels lying
    // inside them.
    r_1->lower();
    gb_1->lower();
    gb_2->lower();

    kit::setDefaultButton(this, cb_1);
    kit::bindKey(this, Qt::Key_Escape, cb_1);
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
    // Ends the transaction after the read, whether or not a name was found; otherwise st_8 is
    // shown empty.
    rt::sqlca().commit();
    st_8->setText(value);
    cb_1->setFocus();
}

bool w_about::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == phl_1 && e->type() == QEvent::MouseButtonRelease) {
        rt::desktop::openUrl(QUrl::fromUserInput(webSite()));
        // The release is used up here; all other events go on to the base window.
        return true;
    }
    return rt::Window::eventFilter(watched, e);
}

} // namespace admin
