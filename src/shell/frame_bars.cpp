/*
 * Builds the frame's tool buttons and status panels from plain data and puts icons on menu
 * commands. A tool button mirrors one MenuItem: it copies the item's text, hint and picture once,
 * then follows its enabled state and passes clicks back to it. Both bars keep lists of the widgets
 * they made, so that later style and text calls reach them. Menu icons are set on an item's
 * action, so the menu has to be installed on a menu bar first.
 */
#include "shell/frame_bars.h"

#include "shell/menu.h"

#include "runtime/files.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace shell {

namespace {
// An absent file gives a null icon, which of_set_item_icon takes as the sign to leave the present
// icon alone.
QIcon iconFrom(const QString& windowsPath)
{
    const QString file = rt::localPath(windowsPath);
    return QFileInfo::exists(file) ? QIcon(file) : QIcon();
}
} // namespace

FrameToolbar::FrameToolbar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("uo_toolbar_driver"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void FrameToolbar::of_set_text_position(const QString& position)
{
    // Compared before normalising: with "Bottom" stored, "Left" passes this test, is stored as
    // "Bottom" again and only costs a refresh.
    if (position == position_) return;
    position_ = (position == QLatin1String("Right") || position == QLatin1String("None")) ? position
                                                                                          : QStringLiteral("Bottom");
    of_refresh();
}

void FrameToolbar::of_set_icon_size(int size)
{
    const int s = size == 24 ? 24 : 16;
    setIconSize(QSize(s, s));
}

QToolButton* FrameToolbar::addItemButton(MenuItem* item)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("tb_") + item->name());
    b->setText(item->toolbarItemText());
    b->setToolTip(item->microHelp());
    b->setIcon(iconFrom(item->tag()));
    b->setEnabled(item->isEnabled());
    b->setAutoRaise(true);
    // The item and the button are sender and receiver of both connections, so Qt drops them when
    // either object is destroyed.
    connect(item, &MenuItem::enabledChanged, b, &QWidget::setEnabled);
    connect(b, &QToolButton::clicked, item, [item] { item->clicked(); });
    addWidget(b);
    buttons_ << b;
    return b;
}

void FrameToolbar::of_set_menu(MenuItem* menu)
{
    clear();
    // Emptied together with the bar, so that of_refresh styles the current buttons only. A null
    // menu leaves the bar empty.
    buttons_.clear();
    if (!menu) return;
    // Looks at the direct items of each group; a command inside a cascading submenu gets no
    // button.
    for (MenuItem* group : menu->items())
        for (MenuItem* item : group->items())
            if (!item->tag().isEmpty()) addItemButton(item);
    of_refresh();
}

void FrameToolbar::of_hide_bottom_line() { setStyleSheet(QStringLiteral("QToolBar { border: none; }")); }

void FrameToolbar::of_refresh()
{
    Qt::ToolButtonStyle style = Qt::ToolButtonTextUnderIcon;
    if (position_ == QLatin1String("Right")) style = Qt::ToolButtonTextBesideIcon;
    else if (position_ == QLatin1String("None")) style = Qt::ToolButtonIconOnly;
    setToolButtonStyle(style);
    // Buttons added through addWidget do not take over the toolbar's own style, so each one is set
    // as well.
    for (QToolButton* b : buttons_) b->setToolButtonStyle(style);
}

void FrameToolbar::of_resize_toolbar() { updateGeometry(); }

FrameStatusBar::FrameStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("uo_statusbar_driver"));
    setSizeGripEnabled(false);
}

// Appends: a second call numbers its panels on from the first. Each panel adds one label to both
// lists, even when its picture cannot be loaded, so one index means the same panel in both.
void FrameStatusBar::of_register_panels(const QList<StatusPanel>& panels)
{
    for (const StatusPanel& p : panels) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(4);
        auto* pic = new QLabel(box);
        const QPixmap pm(rt::localPath(p.picture));
        if (!pm.isNull()) pic->setPixmap(pm.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        auto* text = new QLabel(p.text, box);
        // Numbered before the append and padded to two digits: the first panel is TEXT_Panels_01.
        text->setObjectName(QStringLiteral("TEXT_Panels_%1").arg(texts_.size() + 1, 2, 10, QLatin1Char('0')));
        QFont f = text->font();
        if (!p.faceName.isEmpty()) f.setFamily(p.faceName);
        f.setPointSize(p.textSize);
        f.setBold(p.bold);
        f.setUnderline(p.underline);
        text->setFont(f);
        text->setAlignment(Qt::AlignVCenter
                           | (p.alignment == 2 ? Qt::AlignHCenter : p.alignment == 1 ? Qt::AlignRight : Qt::AlignLeft));
        row->addWidget(pic);
        row->addWidget(text, 1);
        box->setMinimumWidth(int(p.width));
        addWidget(box);
        texts_ << text;
        pictures_ << pic;
    }
}

void FrameStatusBar::of_set_panel_text(int panel, const QString& text)
{
    if (QLabel* l = panelText(panel)) l->setText(text);
}

void FrameStatusBar::of_resize_statusbar() { updateGeometry(); }

// Panel 1 is index 0; 0 or a number past the last gives null, which of_set_panel_text ignores.
QLabel* FrameStatusBar::panelText(int panel) const
{
    return panel >= 1 && panel <= texts_.size() ? texts_[panel - 1] : nullptr;
}

QLabel* FrameStatusBar::panelPicture(int panel) const
{
    return panel >= 1 && panel <= pictures_.size() ? pictures_[panel - 1] : nullptr;
}

// Keeps the menu pointer without owning it, so the menu must stay alive while the service is used.
void MenuService::of_attach_window(rt::Window*, MenuItem* menu) { menu_ = menu; }

void MenuService::of_set_item_icon(const QString& mode, const QString& item, const QString& iconFile)
{
    if (!menu_ || mode.compare(QLatin1String("BYID"), Qt::CaseInsensitive) != 0) return;
    MenuItem* m = menu_->findItem(item);
    const QIcon icon = iconFrom(iconFile);
    if (m && m->action() && !icon.isNull()) m->action()->setIcon(icon);
}

} // namespace shell
