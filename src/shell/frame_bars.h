#pragma once
// Plain Qt stand-ins for the frame's toolbar, status bar and menu service,
// with the calls the frame makes on the real ones. The frame talks to these
// classes only, so the toolbar, status bar and owner-drawn menu objects can
// take their place one for one.
#include <QList>
#include <QStatusBar>
#include <QString>
#include <QToolBar>

class QLabel;
class QToolButton;

namespace rt { class Window; }

namespace shell {

class MenuItem;

class FrameToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit FrameToolbar(QWidget* parent = nullptr);

    // "Right" and "None" as given; anything else puts the texts below the icons.
    void of_set_text_position(const QString& position);
    QString textPosition() const { return position_; }
    // 24, or 16 for any other value.
    void of_set_icon_size(int size);
    // One button per command whose tag names a picture, under each group in
    // menu order; each button follows its command's enabled state.
    void of_set_menu(MenuItem* menu);
    void of_hide_bottom_line();
    void of_refresh();
    void of_resize_toolbar();

    QList<QToolButton*> buttons() const { return buttons_; }

private:
    QToolButton* addItemButton(MenuItem* item);
    QString position_ = QStringLiteral("Bottom");
    QList<QToolButton*> buttons_;
};

// The status bar's panel record (the fields the frame sets).
struct StatusPanel {
    QString text;
    double width = 0;     // the bar's panel-width units (pixels here)
    QString picture;      // relative to the program's folder
    QString faceName;
    int textSize = 9;     // points
    int alignment = 0;    // 0 left, 1 right, 2 centred
    bool bold = false;
    bool underline = false;
};

class FrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit FrameStatusBar(QWidget* parent = nullptr);
    void of_register_panels(const QList<StatusPanel>& panels);
    // Panels count from 1.
    void of_set_panel_text(int panel, const QString& text);
    void of_resize_statusbar();
    QLabel* panelText(int panel) const;
    QLabel* panelPicture(int panel) const;
    int panelCount() const { return int(texts_.size()); }

private:
    QList<QLabel*> texts_, pictures_;
};

// The menu service: icons on menu items, found by the item's name.
class MenuService {
public:
    void of_attach_window(rt::Window* window, MenuItem* menu);
    // Mode "BYID" (any case) finds the item by name; an unknown item or a
    // missing icon file changes nothing.
    void of_set_item_icon(const QString& mode, const QString& item, const QString& iconFile);

private:
    MenuItem* menu_ = nullptr;
};

} // namespace shell
