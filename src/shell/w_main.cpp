#include "shell/w_main.h"

#include "shell/menu.h"
#include "shell/program.h"
#include "shell/window_center.h"

#include "grid/kit/picture.h"

#include "ui/menu_service.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"

#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/queued_calls.h"
#include "runtime/stacking.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "runtime/core/files.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

namespace {

const QString kSys = QStringLiteral("sys");

// Reads the operator's rights rows; false when the read failed.
bool readRights(const QString& uid, RightsRows& out)
{
    rt::Transaction& t = rt::sqlca();
    const bool wasOpen = t.engineInTransaction();
    rt::Cursor c =
        t.declare(QStringLiteral("SELECT item_name, abled FROM operator_right WHERE u_id = ? ORDER BY rowid"), {uid});
    int rc = c.open();
    if (rc == 0) {
        rt::Row r;
        while ((rc = c.fetch(r)) == 0) out.rows.append({r.str(0), r.str(1)});
        c.close();
    }
    // Ends the read, so that later reads see what other desks commit; one
    // a caller's unit began is left to that unit.
    if (!wasOpen) t.commit();
    return rc == rt::kNoRow;
}

} // namespace

const QString* RightsRows::abled(const QString& itemName) const
{
    for (const auto& row : rows)
        if (row.first == itemName) return &row.second;
    return nullptr;
}

bool closeOpenWindows(const std::function<bool(rt::Window*)>& which, QString* kept)
{
    // The frames' sheets as well: a minimised sheet is open without showing.
    QList<rt::Window*> open = rt::openWindows();
    for (rt::Window* w : rt::openWindows())
        if (auto* frame = qobject_cast<rt::FrameWindow*>(w))
            for (rt::Window* sheet : frame->sheets())
                if (!open.contains(sheet)) open << sheet;
    QList<rt::Window*> closing;
    for (rt::Window* w : open)
        if (which(w)) closing << w;
    return rt::closeWindows(closing, kept);
}

bool operatorMayKeep(const rt::Window* w, const std::function<bool(const QString&)>& enabled)
{
    // The window's own command decides, else the command of a window it
    // was opened from: one he may open himself opens it again.
    bool refused = false;
    for (const QString& c : QStringList{w->className()} + w->openedFrom()) {
        const std::optional<bool> may = operatorMayOpen(c, enabled);
        if (may == true) return true;
        if (may == false) refused = true;
    }
    return !refused;
}

bool closeWindowsRefusedTo(const QString& uid, QString* kept)
{
    // An operator whose rights cannot be read may open nothing.
    RightsRows rights;
    const bool all = uid == kSys;
    if (!all && !readRights(uid, rights)) rights.rows.clear();
    const auto enabled = [&](const QString& item) {
        const QString* abled = rights.abled(item);
        return all || (abled && *abled == QLatin1String("1"));
    };
    return closeOpenWindows([&](rt::Window* w) { return !operatorMayKeep(w, enabled); }, kept);
}

w_main::w_main() : rt::FrameWindow(QStringLiteral("w_main")), menuService_(std::make_unique<ui::nvo_supermenu_class>())
{
    setWindowTitle(frameTitle());
    setUnitsSize(4400, 2800);
    // Without a window manager nobody honours the maximised state: the frame
    // takes the screen's available area itself.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);

    menu_ = createMainMenu(this);
    menu_->setParentWindow(this);
    installMenu(menu_, menuBar());
    const QList<MenuItem*> groups = menu_->items();
    for (int i = 0; i < groups.size(); ++i)
        if (QMenu* m = groups[i]->action()->menu()) connect(m, &QMenu::aboutToShow, this, [this, i] { fillWindowList(i); });

    mdiArea()->setObjectName(QStringLiteral("mdi_1"));
    statusbar_ = new ui::uo_pfc_statusbar(this);
    statusbar_->setObjectName(QStringLiteral("uo_statusbar_driver"));
    // The toolbar stops 20 units short of the frame's right edge.
    auto* toolbarRow = new QWidget(this);
    auto* row = new QHBoxLayout(toolbarRow);
    row->setContentsMargins(0, 0, rt::unitsToPixelsX(20), 0);
    row->setSpacing(0);
    toolbar_ = new ui::uo_toolbar(toolbarRow);
    toolbar_->setObjectName(QStringLiteral("uo_toolbar_driver"));
    row->addWidget(toolbar_, 1);
    frameLayout()->insertWidget(0, toolbarRow);
    frameLayout()->addWidget(statusbar_);
}

w_main::~w_main() = default;

void w_main::open()
{
    // Order matters: rights before the toolbar (its buttons take the
    // commands' states), the toolbar before the tips.
    ui::us_statusbar_panel info, dept, user;
    info.width = 240;
    info.picture = QStringLiteral("pics\\info.bmp");
    info.font.face = QStringLiteral("Tahoma");
    info.font.size = 9;
    info.font.alignment = 0;
    dept.width = 200;
    dept.picture = QStringLiteral("pics\\dept.bmp");
    dept.text = QStringLiteral("软件开发及技术支持   Korvan软件");
    dept.font.face = QStringLiteral("Tahoma");
    dept.font.size = 9;
    dept.font.alignment = 2;
    user.width = 330;
    user.picture = QStringLiteral("pics\\user2.bmp");
    user.font.face = QStringLiteral("Tahoma");
    user.font.size = 9;
    user.font.alignment = 2;
    user.font.bold = true;
    statusbar_->of_set_panels({info, dept, user});
    statusbar_->of_set_panel_text(1, QString());

    rt::triggerEvent(this, "ue_gen_navigate");

    menuService_->draw_style = 4;
    menuService_->of_attach_window(this);
    setItemIcons(*menuService_);

    rt::openSheet(QStringLiteral("w_mainsplash"), this, {}, rt::Arrange::Original);
    setWindowListPosition(0);

    if (!applyOperatorRights()) return;

    toolbar_->of_set_caption_position(QStringLiteral("Button"));
    toolbar_->of_set_icon_size(16);
    toolbar_->of_set_menu(menu_);
    toolbar_->of_hide_bottom_line();
    toolbar_->of_refresh();

    if (rt::ProfileString(rt::programFileName(rt::ProgramFile::Setup), QStringLiteral("user"), QStringLiteral("doyouknow"),
                          QStringLiteral("0"))
        == QLatin1String("1"))
        rt::openWindow(QStringLiteral("w_doyouknow"), {}, this);
    // The toolbar demonstration, with the alternative menu, on request only.
    if (QCoreApplication::arguments().contains(QStringLiteral("--toolbar-demo")))
        rt::openWindow(QStringLiteral("w_toolbar"), {}, this);
}

bool w_main::applyOperatorRights()
{
    const QString uid = rt::app().current_operator_name;
    if (uid == kSys) {
        menu_->forEach([](MenuItem* m) { m->setEnabled(true); });
        return true;
    }
    RightsRows rights;
    if (!readRights(uid, rights) || rights.rows.isEmpty()) {
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("未找到相应的用户权限，请重新设置用户权限！"),
                       rt::Icon::StopSign);
        endProgram();
        return false;
    }
    of_apply_rights(menu_, rights);
    return true;
}

void w_main::of_apply_rights(MenuItem* menu, const RightsRows& rights)
{
    for (MenuItem* item : menu->items()) {
        const QString* abled = rights.abled(item->name());
        item->setEnabled(abled && *abled == QLatin1String("1"));
        of_apply_rights(item, rights);
    }
}

void setItemIcons(ui::nvo_supermenu_class& service)
{
    service.of_set_item_icon(QStringLiteral("BYID"), QStringLiteral("m_add"), QStringLiteral("pics\\新建.ICO"));
    service.of_set_item_icon(QStringLiteral("BYID"), QStringLiteral("m_adm"), QStringLiteral("pics\\保存.ICO"));
    service.of_set_item_icon(QStringLiteral("byid"), QStringLiteral("m_prn"), QStringLiteral("pics\\打印.ICO"));
    service.of_set_item_icon(QStringLiteral("byid"), QStringLiteral("m_del"), QStringLiteral("pics\\剪切.ICO"));
}

bool applyRights(MenuItem* menu)
{
    const QString uid = rt::app().current_operator_name;
    RightsRows rights;
    const bool read = uid == kSys || readRights(uid, rights);
    menu->forEach([&](MenuItem* m) {
        if (m->rightKey().isEmpty()) return;
        if (uid == kSys) {
            m->setEnabled(true);
            return;
        }
        const QString* abled = rights.abled(m->rightKey());
        m->setEnabled(read && abled && *abled == QLatin1String("1"));
    });
    return read;
}

void w_main::ue_operator_changed()
{
    if (!applyOperatorRights()) return;
    // The buttons take the new operator's states from their commands.
    toolbar_->of_sync_enabled();
}

int w_main::closequery()
{
    if (programEnding()) return 0;
    // Locked, the lock window is the only way back; closing is not one.
    if (locked_) return 1;
    const int answer = rt::MessageBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), rt::Icon::Question,
                                      rt::Buttons::YesNo, 2);
    if (answer != 1) return 1;
    // The program ends with every window: each asks its own question about
    // unsaved work first, and one kept open keeps the program running. A
    // window inside another goes with that one.
    return closeOpenWindows([this](rt::Window* w) { return w != this && (w->isWindow() || w->isSheet()); }) ? 0 : 1;
}

// The program ends with its frame, also when windows of their own are open.
void w_main::onClose()
{
    if (!programEnding()) endProgram();
}

void w_main::onResize(int, int)
{
    if (!toolbar_) return;
    toolbar_->setUnitWidth(rt::pixelsToUnitsX(width()) - 20);
    toolbar_->of_resize();
    statusbar_->of_resize();
}

void w_main::cb_opensplash()
{
    rt::openSheet(QStringLiteral("w_mainsplash"), this, {}, kSheetArrange);
    setWindowListPosition(0);
}

void w_main::of_set_status_text(const QString& text) { statusbar_->of_set_panel_text(1, text); }

void w_main::lockWindows()
{
    locked_ = true;
    for (rt::Window* w : rt::openWindows()) {
        if (w == this || !w->isWindow() || !w->isEnabled()) continue;
        w->setEnabled(false);
        lockedWindows_ << w;
    }
    setEnabled(false);
}

void w_main::keepLockWindow(rt::Window* lock)
{
    lockWindow_ = lock;
    if (!lock) return;
    const QString name = lock->className();
    connect(lock, &QObject::destroyed, this, [this, name] {
        if (!locked_ || programEnding()) return;
        rt::callLater(this, [this, name] {
            if (!locked_ || lockWindow_ || programEnding()) return;
            rt::Window* again = rt::openWindow(name);
            if (again)
                keepLockWindow(again);
            else
                ue_unlocked();
        });
    });
}

void w_main::ue_unlocked()
{
    setEnabled(true);
    for (const QPointer<QWidget>& w : lockedWindows_)
        if (w) w->setEnabled(true);
    lockedWindows_.clear();
    locked_ = false;
    // Enabling the frame enabled every drop-down's own action with it: the
    // items' states, the operator's rights, hold again.
    if (menu_) menu_->forEach([](MenuItem* m) { m->setEnabled(m->isEnabled()); });
}

void w_main::setWindowListPosition(int position)
{
    const int groups = int(menu_->items().size());
    listGroup_ = position <= 0 ? groups - 2 : qMin(position, groups) - 1;
}

void w_main::fillWindowList(int group)
{
    qDeleteAll(listActions_);
    listActions_.clear();
    if (group != listGroup_) return;
    QMenu* menu = menu_->items().at(group)->action()->menu();
    const QList<Window*> open = sheets();
    if (!menu || open.isEmpty()) return;
    listActions_ << menu->addSeparator();
    QMdiSubWindow* active = mdiArea()->activeSubWindow();
    int n = 0;
    for (Window* w : open) {
        QAction* a = menu->addAction(QStringLiteral("%1 %2").arg(++n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w->subWindow() == active);
        // In front, with the keyboard, as its command brings it.
        QPointer<Window> sheet = w;
        connect(a, &QAction::triggered, this, [sheet] {
            if (sheet && !sheet->isClosed()) rt::bringForward(sheet);
        });
        listActions_ << a;
    }
}

w_mainsplash::w_mainsplash() : rt::Window(QStringLiteral("w_mainsplash"))
{
    setWindowTitle(QStringLiteral("系统导航"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* p1 = new QLabel(this);
    p1->setObjectName(QStringLiteral("p_1"));
    kit::showPicture(p1, QStringLiteral("pics\\mainsplash.png"),
                     {QStringLiteral("欢迎使用健身俱乐部会员管理系统"), 18, false});
    p1->setScaledContents(false);
    layout->addWidget(p1);
}

QSize w_mainsplash::sizeHint() const { return QSize(rt::unitsToPixelsX(2400), rt::unitsToPixelsY(1600)); }

} // namespace shell
