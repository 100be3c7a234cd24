#pragma once
// The menus, defined as data: the main menu m_main, which the frame shows,
// and the alternative layouts m_m_pattern (the toolbar demonstration's),
// m_main1 and m_test. The toolbar is built from a menu, f_get_menu stores
// one, and the rights window of the operator administration walks any of
// them through the class registry (rt::classes().createObject(name)): every
// item is a QObject whose objectName is the item's name, with the
// properties "text", "tag", "toolbarItemText", "microHelp",
// "toolbarItemVisible", "toolbarItemName" (the toolbar picture), "shortcut"
// and "enabled", and whose children, in menu
// order, are its own items. Separators are items with the text "-".
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenuBar;

namespace rt {
class Window;
}
namespace ui {
class nvo_supermenu_class;
}

namespace shell {

// What choosing a command does.
enum class Act {
    None,       // groups and separators
    OpenWindow, // a window of its own
    OpenSheet,  // a sheet of the frame
    ChangeOperator,
    Lock,
    CloseFrame,
    Restore,
    Calculator,
    Notepad,
    Navigation,
    HelpTopics,
    WebSite,
    TriggerEvent, // an event, named by window, on the window that holds the menu
};

// Whether the command writes its operation-log row, and when.
enum class LogRow { None, Before, After };

struct MenuItemDef {
    const char* name;
    const char* text;
    Act act = Act::None;
    const char* window = "";
    LogRow log = LogRow::None;
    const char* tag = ""; // toolbar picture
    const char* toolbarText = "";
    const char* microHelp = "";
    // The main-menu item whose right enables this one in another menu;
    // empty: no right governs it there.
    const char* right = "";
    int sheetPosition = 3; // where the frame lists its sheets
    bool toolbarVisible = true;
    const char* toolbarPicture = "";
    int shortcut = 0;
    std::vector<MenuItemDef> items = {}; // a cascading submenu
};

struct MenuGroupDef {
    const char* name;
    const char* text;
    std::vector<MenuItemDef> items;
    bool toolbarVisible = true;
    const char* right = "";
};

struct MenuDef {
    const char* name;
    const char* text;
    std::vector<MenuGroupDef> groups;
};

// The twelve groups of the menu bar with their items, in menu order.
const std::vector<MenuGroupDef>& mainMenuDefinition();
// Every menu by name: m_main, m_m_pattern, m_main1, m_test.
const std::vector<MenuDef>& menuDefinitions();
const MenuDef* menuDefinition(const QString& name);

// The restore operation of the database maintenance, reached by name.
inline constexpr const char* kRestoreFunction = "f_restore_database";

class MenuItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString tag READ tag CONSTANT)
    Q_PROPERTY(QString toolbarItemText READ toolbarItemText CONSTANT)
    Q_PROPERTY(QString microHelp READ microHelp CONSTANT)
    Q_PROPERTY(bool toolbarItemVisible READ toolbarVisible CONSTANT)
    Q_PROPERTY(QString toolbarItemName READ toolbarPicture CONSTANT)
    Q_PROPERTY(int shortcut READ shortcut CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
public:
    MenuItem(const QString& name, const QString& text, QObject* parent = nullptr);

    QString name() const { return objectName(); }
    QString text() const { return text_; }
    QString tag() const { return tag_; }
    QString toolbarItemText() const { return toolbarText_; }
    QString microHelp() const { return microHelp_; }
    bool toolbarVisible() const { return toolbarVisible_; }
    QString toolbarPicture() const { return toolbarPicture_; }
    int shortcut() const { return shortcut_; }
    // The main-menu item whose right governs this one (alternative menus).
    QString rightKey() const { return right_; }
    int sheetPosition() const { return sheetPosition_; }
    bool isSeparator() const { return text_ == QLatin1String("-"); }
    Act act() const { return act_; }
    QString windowName() const { return window_; }
    LogRow logRow() const { return log_; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    QList<MenuItem*> items() const;
    MenuItem* parentItem() const { return qobject_cast<MenuItem*>(parent()); }
    // Any item of the tree below this one, by name (case-insensitive).
    MenuItem* findItem(const QString& name) const;
    MenuItem* findText(const QString& text) const;
    // Every item below this one, depth-first, each before its children.
    void forEach(const std::function<void(MenuItem*)>& f) const;

    // The window whose menu this is (set on the root); commands act on it.
    void setParentWindow(rt::Window* w) { owner_ = w; }
    rt::Window* parentWindow() const;

    // The menu-bar entry that shows this item.
    QAction* action() const { return action_; }
    void setAction(QAction* a) { action_ = a; }

    // The command: its log row and its action.
    Q_INVOKABLE void clicked();

signals:
    void enabledChanged(bool enabled);

private:
    friend MenuItem* createMenu(const MenuDef& def, QObject* parent);
    friend void installMenu(MenuItem* root, QMenuBar* bar);
    void setUp(const MenuItemDef& d);
    void runCommand();

    QString text_, tag_, toolbarText_, microHelp_, window_, toolbarPicture_, right_;
    bool toolbarVisible_ = true;
    int shortcut_ = 0;
    int sheetPosition_ = 3;
    Act act_ = Act::None;
    LogRow log_ = LogRow::None;
    bool enabled_ = true;
    QPointer<QAction> action_;
    QPointer<rt::Window> owner_;
};

// A new instance of a menu (the root holds its groups).
MenuItem* createMenu(const MenuDef& def, QObject* parent = nullptr);
// A new instance of m_main (the root holds the twelve groups).
MenuItem* createMainMenu(QObject* parent = nullptr);
// The item icons the frame and the toolbar demonstration give their menus
// (by item name; names a menu lacks are passed over).
void setItemIcons(ui::nvo_supermenu_class& service);
// Enables the items of a menu other than m_main by the logged-in operator's
// rights: each item that a main-menu right governs follows that right.
// False when the rights could not be read.
bool applyRights(MenuItem* menu);
// Whether an operator could open the window className from a menu or the
// toolbar, given which main-menu items his rights enable: a command of
// m_main needs its item and the groups above it (its item alone when it has
// a toolbar button). Another menu decides only for a window that no
// main-menu command opens: by the main-menu items whose rights govern its
// command, in the same way. Nullopt when no command of any menu opens it.
std::optional<bool> operatorMayOpen(const QString& className, const std::function<bool(const QString&)>& enabled);
// Shows the menu on a menu bar: groups as menus, commands as their actions,
// each action enabled with its item.
void installMenu(MenuItem* root, QMenuBar* bar);

} // namespace shell
