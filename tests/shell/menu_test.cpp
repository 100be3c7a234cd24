/*
 * Pins the main menu down item by item and checks what other code derives from it. The first tests
 * build the tree with createMainMenu and compare names, texts, toolbar data and log rules with
 * tables written out here, so a change to the menu needs the same change in these tables. Others
 * ask which windows a set of rights opens and reach the menu through the class registry alone. The
 * StoredMenu tests let f_get_menu write a tree into menu_item and read the rows back, within a
 * transaction that stays the caller's to commit.
 */
#include "shell_fixture.h"

#include "club/unplaced_dates.h"
#include "runtime/core/schema_dates.h"
#include "shell/f_get_menu.h"
#include "shell/menu.h"

#include <QRegularExpression>
#include <QSet>
#include <memory>

using shell::Act;
using shell::LogRow;
using shell::MenuItem;

namespace {

// What one top-level group must look like. The name is the item's key and the text what is shown;
// the two counts cover the group's direct children.
struct Group {
    const char* name;
    const char* text;
    int commands;
    int separators;
};

// The order of the rows is the order expected in the menu. Names and texts are compared separately
// and often differ: m_［身体测试］ shows ［健身测试］, and some names lack their closing bracket. The commands
// add up to 72 and the separators to 16, the totals checked after the loop.
const Group kGroups[] = {
    {"m_［访客管理］", "［访客管理］", 3, 0}, {"m_data", "［会员管理］", 9, 3},
    {"m_［身体测试］", "［健身测试］", 2, 0}, {"m_［训练计划］", "［健身计划］", 2, 0},
    {"m_［费用管理", "［健身消费］", 4, 0},   {"m_［产品管理］", "［外卖管理］", 8, 3},
    {"m_［数据查询", "［信息提醒］", 4, 1},   {"m_［数据维护］", "［统计报表］", 15, 5},
    {"m_［基本资料］", "［基本资料］", 8, 0}, {"m_［系统管理］", "［系统管理］", 7, 2},
    {"m_［窗口设置］", "［常用工具］", 6, 2}, {"m_［系统帮助］", "［系统帮助］", 4, 0},
};

} // namespace

TEST(MainMenu, TwelveGroupsOfSeventyTwoCommandsInOrder)
{
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    const QList<MenuItem*> groups = menu->items();
    // Fatal, because the loop below indexes groups up to 11.
    ASSERT_EQ(groups.size(), 12);
    int commands = 0, separators = 0;
    // Both sets live outside the loop, so a text or name used in two different groups is caught as
    // well.
    QSet<QString> names, texts;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(kGroups[i].text);
        EXPECT_EQ(groups[i]->name(), QString::fromUtf8(kGroups[i].name));
        EXPECT_EQ(groups[i]->text(), QString::fromUtf8(kGroups[i].text));
        int c = 0, s = 0;
        for (MenuItem* item : groups[i]->items()) {
            (item->isSeparator() ? s : c)++;
            // The main menu has two levels only: groups, and the items directly in them.
            EXPECT_TRUE(item->items().isEmpty());
            // Separators are left out, since they run no command and share one text. A command's
            // text has to be unique because findText looks items up by it.
            if (!item->isSeparator()) {
                EXPECT_FALSE(texts.contains(item->text())) << item->text().toStdString();
                texts << item->text();
                EXPECT_NE(item->act(), Act::None) << item->text().toStdString();
            }
        }
        EXPECT_EQ(c, kGroups[i].commands);
        EXPECT_EQ(s, kGroups[i].separators);
        commands += c;
        separators += s;
    }
    EXPECT_EQ(commands, 72);
    EXPECT_EQ(separators, 16);
    // Item names are the keys of the rights rows beside the texts.
    menu->forEach([&](MenuItem* m) {
        EXPECT_FALSE(names.contains(m->name())) << m->name().toStdString();
        names << m->name();
    });
}

TEST(MainMenu, TextsKeepTheirFullAndHalfWidthLetters)
{
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"m_add", "会员卡发卡\uFF08\uFF30\uFF09"},        // full-width parentheses and P
        {"m_会员卡兑奖（s）", "会员卡返点\uFF08S\uFF09"}, // half-width S
        {"m_产品销售报表（Ｆ）", "会员取款查询\uFF08G\uFF09"},
        {"m_营业统计报表（Ｋ）", "兑换商品库存查询\uFF08\uFF2B\uFF09"},
        {"m_员工工资报表（Ｋ）", "会员购买商品情况查询\uFF08\uFF2B\uFF09"},
        {"m_-5", "商品利润排名（T）"},
        {"m_公司网站（y）", "Korvan网站（Y）"},
    };
    for (const Case& c : cases) {
        MenuItem* m = menu->findItem(QString::fromUtf8(c.name));
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m->text(), QString::fromUtf8(c.text)) << c.name;
    }
    // A half-width spelling is another text.
    EXPECT_EQ(menu->findText(QStringLiteral("会员卡发卡(P)")), nullptr);
}

// The notice of unplaced dates sends the operator to commands of the menu as
// the frame shows them: each “item” it names stands in the ［group］ before it.
TEST(MainMenu, TheUnplacedDatesNoticeNamesCommandsOfTheMenu)
{
    // Finds bracketed groups and quoted items in the order they stand in the sentence. "［A］的“B”"
    // gives two matches, first ［A］ and then “B”, and the loop below depends on that order.
    static const QRegularExpression named(QStringLiteral("［[^］]+］|“[^”]+”"));
    int items = 0;
    for (const rt::DateColumn& c : rt::dateColumns()) {
        const club::UnplacedKind* k = club::unplacedKind(QString::fromLatin1(c.table), QString::fromUtf8(c.column));
        // Date columns without such a kind have no notice to check.
        if (!k) continue;
        // A kind with an item gets its sentence built from menu and item; otherwise its listed
        // text is used. With neither, the string is empty and yields no match.
        const QString where = k->item
            ? QStringLiteral("%1的“%2”").arg(QString::fromUtf8(k->menu), QString::fromUtf8(k->item))
            : QString::fromUtf8(k->listed ? k->listed : "");
        SCOPED_TRACE(where.toStdString());
        const shell::MenuGroupDef* group = nullptr;
        for (const QRegularExpressionMatch& m : named.globalMatch(where)) {
            // Drops the opening and closing mark: “AB” has four characters, and mid(1, 2) leaves
            // AB.
            const QString text = m.captured().mid(1, m.captured().size() - 2);
            if (m.captured().startsWith(QStringLiteral("［"))) {
                // Cleared before the search, so that an unknown group fails the assertion below
                // and does not leave the previous group standing.
                group = nullptr;
                // Group texts carry their brackets, so the whole match is compared here, while
                // items are compared without their quotes.
                for (const shell::MenuGroupDef& g : shell::mainMenuDefinition())
                    if (QString::fromUtf8(g.text) == m.captured()) group = &g;
                ASSERT_NE(group, nullptr);
                continue;
            }
            ASSERT_NE(group, nullptr);
            EXPECT_TRUE(std::any_of(group->items.begin(), group->items.end(), [&](const shell::MenuItemDef& i) {
                return QString::fromUtf8(i.text) == text;
            })) << text.toStdString();
            ++items;
        }
    }
    // Guards against a test that passes by checking nothing: if the columns or the pattern stopped
    // matching, the loops would run without a single expectation on an item.
    EXPECT_EQ(items, 8);
}

TEST(MainMenu, SixCommandsCarryToolbarButtonsInOrder)
{
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    struct Button {
        const char* item;
        const char* toolbarText;
        const char* tag;
        const char* help;
    };
    // The toolbar text, the picture in the tag and the help line are kept apart from the menu
    // text: m_add has 发新卡（Ｐ） on its button and 会员卡发卡（Ｐ） as help.
    const Button expected[] = {
        {"m_add", "发新卡（Ｐ）", "pics\\new.ico", "会员卡发卡（Ｐ）"},
        {"m_upd", "卡存钱（Ｑ）", "pics\\modify.ico", "会员卡存钱（Ｑ）"},
        {"m_del", "卡取钱（Ｒ）", "pics\\delete.ico", "会员卡取钱（Ｒ）"},
        {"m_qry", "卡禁用（Ｓ）", "pics\\BINKY.ico", "会员卡禁用（Ｓ）"},
        {"m_欠费查询（z）", "会员进场", "pics\\query.ico", "会员进场（Z）"},
        {"m_系统挂起（y）", "系统锁定（Y）", "pics\\Pen1 013.ico", "系统锁定"},
    };
    QList<MenuItem*> tagged;
    // A non-empty tag is what marks an item as having a button, and the walk gives the buttons
    // their order.
    menu->forEach([&](MenuItem* m) {
        if (!m->tag().isEmpty()) tagged << m;
    });
    ASSERT_EQ(tagged.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tagged[i]->name(), QString::fromUtf8(expected[i].item));
        EXPECT_EQ(tagged[i]->toolbarItemText(), QString::fromUtf8(expected[i].toolbarText));
        EXPECT_EQ(tagged[i]->tag(), QString::fromUtf8(expected[i].tag));
        EXPECT_EQ(tagged[i]->microHelp(), QString::fromUtf8(expected[i].help));
    }
}

TEST(MainMenu, OnlyTheBodyTestCommandsWriteNoLogRowAndTheWebSiteLogsLast)
{
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    QStringList unlogged, after;
    menu->forEach([&](MenuItem* m) {
        // Items that run nothing are passed over; otherwise they could turn up among the unlogged
        // commands.
        if (m->act() == Act::None) return;
        if (m->logRow() == LogRow::None) unlogged << m->text();
        if (m->logRow() == LogRow::After) after << m->text();
    });
    EXPECT_EQ(
        unlogged,
        (QStringList{"健身指数登记对比录入（Ｙ）", "健身指数登记对比查询（Z）", "训练计划制定（X）", "训练计划查询（Y）"}));
    EXPECT_EQ(after, QStringList{"Korvan网站（Y）"});
}

TEST(MainMenu, AWindowIsTheOperatorsWhenACommandHisRightsEnableOpensIt)
{
    using Set = QSet<QString>;
    // The expected answer has three values: the rights allow the window, they do not, or, as
    // nullopt, no command opens it and so no right decides.
    const struct {
        const char* window;
        Set enabled;
        std::optional<bool> may;
    } cases[] = {
        {"w_member_card_states_start", Set{"m_data", "m_会员卡启用（t）"}, true},
        {"w_member_card_states_start", Set{"m_会员卡启用（t）"}, false}, // its group is not his
        {"w_member_card_states_start", Set{"m_data", "m_add"}, false},
        // The toolbar's button needs the command's right alone.
        {"w_member_card_paymoney", Set{"m_upd"}, true},
        {"w_member_card_paymoney", Set{"m_data"}, false},
        // The main menu decides: the demonstration's button for it counts not.
        {"w_fangke_dengji_view", Set{"m_访客登记（x）"}, false},
        // Only another menu opens it, under the restore's right.
        {"w_data_dele_all_asa", Set{"m_［窗口设置］", "m_窗口重叠（x）"}, true},
        {"w_data_dele_all_asa", Set{"m_［窗口设置］"}, false},
        {"w_login", Set{}, std::nullopt}, // no command opens it as a window
        {"w_picker", Set{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        // The predicate is asked with item names and never with texts. The set holds the names the
        // operator's rights enable.
        EXPECT_EQ(shell::operatorMayOpen(QString::fromUtf8(c.window),
                                         [&](const QString& item) { return c.enabled.contains(item); }),
                  c.may);
    }
}

TEST(MainMenu, OtherModulesWalkItThroughTheRegistry)
{
    shell::registerShell(rt::classes());
    // Only QObject is used from here on: text and enabled are read as properties and the items as
    // children, so a module can walk the menu without knowing MenuItem.
    std::unique_ptr<QObject> menu(rt::classes().createObject(QStringLiteral("m_main")));
    ASSERT_NE(menu, nullptr);
    const QObjectList groups = menu->children();
    ASSERT_EQ(groups.size(), 12);
    QObject* data = groups.at(1);
    EXPECT_EQ(data->objectName(), "m_data");
    EXPECT_EQ(data->property("text").toString(), "［会员管理］");
    EXPECT_EQ(data->children().at(2)->property("text").toString(), "-");
    EXPECT_TRUE(data->children().at(0)->property("enabled").toBool());
}

namespace {

class StoredMenu : public shell_testing::ShellTest {
protected:
    // Reads over the program's own connection, so rows that f_get_menu has written but nobody has
    // committed are seen too.
    QList<QStringList> rows()
    {
        QList<QStringList> out;
        rt::Cursor c = rt::sqlca().declare(QStringLiteral("SELECT menu_text, menu_tag, menu_code FROM menu_item"));
        c.open();
        rt::Row r;
        while (c.fetch(r) == 0) out << QStringList{r.str(0), r.str(1), r.str(2)};
        c.close();
        return out;
    }
};

} // namespace

TEST_F(StoredMenu, MainMenuRowsCarryPathTagAndCode)
{
    std::unique_ptr<MenuItem> menu(shell::createMainMenu());
    shell::f_get_menu(menu.get());
    const QList<QStringList> r = rows();
    // One row for each group and each command; the 16 separators get none.
    ASSERT_EQ(r.size(), 12 + 72);
    EXPECT_EQ(r[0], (QStringList{"［访客管理］", "", "10000"}));
    // Each level takes one place of the code from the left: group 1, item 1 and three unused
    // places give 11000.
    EXPECT_EQ(r[1], (QStringList{"［访客管理］.访客登记（X）", "", "11000"}));
    EXPECT_TRUE(r.contains(QStringList{"［会员管理］.会员卡发卡（Ｐ）", "pics\\new.ico", "21000"}));
    // The separator in third place keeps its number: 会员卡取钱 is fourth.
    EXPECT_TRUE(r.contains(QStringList{"［会员管理］.会员卡取钱（Ｒ）", "pics\\delete.ico", "24000"}));
    for (const QStringList& row : r) EXPECT_FALSE(row[0].endsWith(QLatin1String("-"))) << row[0].toStdString();
    // From the tenth item on a level, letters: every code is distinct.
    EXPECT_TRUE(r.contains(QStringList{"［系统帮助］", "", "C0000"}));
    QSet<QString> codes;
    for (const QStringList& row : r) codes.insert(row[2]);
    EXPECT_EQ(codes.size(), r.size());
}

TEST_F(StoredMenu, SeparatorsAndDeeperLevels)
{
    // Places at the top are A = 1, B = 2, the separator = 3 and D = 4, so D gets 40000. Under A
    // the separator takes place 1 and A2 place 2, which gives 12000, and A21 below it 12100. The
    // item under A21 is on a fourth level and gets no row.
    MenuItem root(QStringLiteral("m_t"), QString());
    auto* a = new MenuItem(QStringLiteral("a"), QStringLiteral("A"), &root);
    new MenuItem(QStringLiteral("b"), QStringLiteral("B"), &root);
    auto* sep = new MenuItem(QStringLiteral("s"), QStringLiteral("-"), &root);
    new MenuItem(QStringLiteral("hidden"), QStringLiteral("H"), sep); // a separator's children are skipped
    new MenuItem(QStringLiteral("d"), QStringLiteral("D"), &root);
    new MenuItem(QStringLiteral("a1"), QStringLiteral("-"), a);
    auto* a2 = new MenuItem(QStringLiteral("a2"), QStringLiteral("A2"), a);
    auto* a21 = new MenuItem(QStringLiteral("a21"), QStringLiteral("A21"), a2);
    new MenuItem(QStringLiteral("a211"), QStringLiteral("too deep"), a21);

    shell::f_get_menu(&root);
    shell::f_get_menu(&root); // the second call replaces the first set
    EXPECT_EQ(
        rows(),
        (QList<QStringList>{
            {"A", "", "10000"}, {"A.A2", "", "12000"}, {"A.A2.A21", "", "12100"}, {"B", "", "20000"}, {"D", "", "40000"}}));

    // The tenth item under the first is not the eleventh at the top.
    for (int i = 5; i <= 13; ++i) // Tn is the n-th item at the top
        new MenuItem(QStringLiteral("top%1").arg(i), QStringLiteral("T%1").arg(i), &root);
    // A has two children already, so A10 becomes the tenth. Letters go on after 9: its code is
    // 1A000 and that of T11 is B0000. Written as decimals, 1 followed by 10 and a leading 11 would
    // both begin with 110.
    for (int j = 3; j <= 10; ++j) new MenuItem(QStringLiteral("a%1").arg(j), QStringLiteral("A%1").arg(j), a);
    shell::f_get_menu(&root);
    const QList<QStringList> many = rows();
    EXPECT_TRUE(many.contains(QStringList{"A.A10", "", "1A000"}));
    EXPECT_TRUE(many.contains(QStringList{"T11", "", "B0000"}));
    EXPECT_TRUE(many.contains(QStringList{"T13", "", "D0000"}));
    QSet<QString> codes;
    for (const QStringList& row : many) codes.insert(row[2]);
    EXPECT_EQ(codes.size(), many.size());
    // Takes back the rows of the earlier calls, none of which was committed, so that the next call
    // starts from an empty table.
    rt::sqlca().rollback();
    shell::f_get_menu(&root);

    // The caller commits: a rollback takes the rows away again.
    rt::sqlca().rollback();
    EXPECT_TRUE(rows().isEmpty());

    MenuItem empty(QStringLiteral("m_e"), QString());
    shell::f_get_menu(&root);
    // Committed this time, so that the table can only be emptied by the next call itself. A menu
    // without items still has to remove the old set.
    rt::sqlca().commit();
    shell::f_get_menu(&empty);
    EXPECT_TRUE(rows().isEmpty());
}
