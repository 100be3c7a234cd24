// Reads while a list, a calendar or a menu is popped up, through a real X
// server into the built program: each closes with nothing chosen, its row
// or day highlighted by the person never taken by a device's Enter, and no
// command of a menu runs. What the report's period shows is compared on
// the screen itself, before and after; what a form's drop-down and a grid
// cell's list hold, in the rows 保存 stored.
#include "program_test.h"

#include "cards/w_member_make_card_start.h"
#include "grid/w_diglog.h"
#include "runtime/units.h"

#include <QDir>
#include <QImage>
#include <QThread>

namespace {

const QString kCard = QStringLiteral("10000001");
const QString kGoods = QStringLiteral("6901234567892");
const QString kReport = QStringLiteral("商品销售利润查询");

const QString kNewCard = QStringLiteral("10000011");

const e2e::Controls kDiglog = {W_DIGLOG_CONTROLS(E2E_CONTROL)};
const e2e::Controls kCardForm = {W_MEMBER_MAKE_CARD_START_CONTROLS(E2E_CONTROL)};
// A code table window's 保存, as it places it.
const e2e::Controls kCodeTable = {{QStringLiteral("cb_4"), QRect(1940, 520, 360, 110)}};

class PopupReads : public e2e::ProgramTest {
protected:
    void storeData() override
    {
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡状态, 发卡日期) VALUES (?, '张三', '启用', "
                            "'2026-01-05 09:00:00')"),
             {kCard});
        exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量) VALUES ('g1', ?, '矿泉水', 5)"), {kGoods});
        // Each list of the card form and the type table offers a second row.
        exec(QStringLiteral("INSERT INTO card_type (type_name, valid_days, card_kind, pay_kind) VALUES "
                            "('储值卡', 0, NULL, '储值卡'), ('折扣月卡', 30, '记时', '折扣卡')"));
        exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L100', '普通卡', 100), "
                            "('L200', '金卡', 90)"));
    }
    // The part of the window's client area in layout units, as the screen
    // shows it now.
    QImage onScreen(const QString& window, const QRect& units)
    {
        const QString file = QDir::temp().filePath(QStringLiteral("popup-reads-%1.png").arg(x_->display().mid(1)));
        if (!x_->screenshot(file)) return {};
        QImage screen(file);
        QFile::remove(file);
        const QRect area = rt::unitsToPixels(units.x(), units.y(), units.width(), units.height());
        return screen.copy(area.translated(x_->geometry(window).topLeft()));
    }
    // A point of the window's client area in layout units.
    static QPoint at(int x, int y) { return rt::unitsToPixels(x, y, 1, 1).topLeft(); }
    // The refusal a read raised over window, closed by the person.
    void closeTheRefusal(const QString& window)
    {
        if (!e2e::waitFor([&] { return x_->activeWindow() != window; }, 2000)) return;
        x_->key(QStringLiteral("Return"));
        e2e::waitFor([&] { return x_->activeWindow() == window; }, 2000);
    }
    // Whether a window more than before is shown (a popup).
    bool popupUp(int before)
    {
        return e2e::waitFor([&] { return x_->windows(QStringLiteral("clubmain")).size() > before; }, 600);
    }
    // The popup opened by a click at the first of the points that opens
    // one, the person's keys on it (a list's Up highlights a row without
    // choosing it), then the read.
    void readWithPopupOpen(const QString& window, const std::vector<QPoint>& points, const QString& keys,
                           const QString& code)
    {
        const int before = int(x_->windows(QStringLiteral("clubmain")).size());
        bool up = false;
        for (const QPoint& p : points) {
            x_->click(window, p);
            if ((up = popupUp(before))) break;
        }
        if (!up) keepTheScreen(QStringLiteral("no-popup"));
        ASSERT_TRUE(up) << "no popup came\n" << shown();
        readIntoPopup(window, keys, code);
    }
    // The list of the field with the keyboard opened by Alt+Down, then as
    // readWithPopupOpen.
    void readWithListOpen(const QString& window, const QString& keys, const QString& code)
    {
        const int before = int(x_->windows(QStringLiteral("clubmain")).size());
        x_->key(QStringLiteral("alt+Down"));
        const bool up = popupUp(before);
        if (!up) keepTheScreen(QStringLiteral("no-list"));
        ASSERT_TRUE(up) << "no list came\n" << shown();
        readIntoPopup(window, keys, code);
    }
    void readIntoPopup(const QString& window, const QString& keys, const QString& code)
    {
        if (!keys.isEmpty()) x_->key(keys);
        QThread::msleep(200);
        read(code);
        QThread::msleep(e2e::kBetweenReadsMs);
        closeTheRefusal(window);
    }
};

} // namespace

// The report's period list and its 从's calendar, each opened by a click,
// a row or a day moved to by the person, then a card read and a goods
// scan: the period stays as it showed, nothing was chosen.
TEST_F(PopupReads, AListOrACalendarOpenChoosesNothing)
{
    const QString report = command(7, 0, kReport);
    ASSERT_FALSE(report.isEmpty()) << shown();
    // The period picker's place: its group box, then its own layout.
    const QRect period = kDiglog.at(QStringLiteral("uo_1"));
    const int middle = period.y() + 80 + 46;
    const std::vector<QPoint> list{at(period.x() + 40 + 180, middle)};
    // A period of the person's own (自定义, the last): its dates take input.
    const int before = int(x_->windows(QStringLiteral("clubmain")).size());
    x_->click(report, list.front());
    ASSERT_TRUE(popupUp(before)) << shown();
    x_->key(QStringLiteral("End"));
    x_->key(QStringLiteral("Return"));
    QThread::msleep(300);
    // Seen with the keyboard on the lines, so that no field shows a cursor.
    const auto periodShown = [&] {
        x_->click(report, at(1500, 1200));
        QThread::msleep(300);
        return onScreen(report, period);
    };
    const QImage showing = periodShown();
    ASSERT_FALSE(showing.isNull()) << shown();
    // The calendar: the arrow at the end of 从's field, which grows past
    // its place to show the whole date.
    std::vector<QPoint> calendar;
    for (int x = 560 + 400; x <= 560 + 800; x += 30) calendar.push_back(at(period.x() + x, middle));
    // A calendar takes the day its arrows move to at once: only the read.
    const struct {
        const char* what;
        const std::vector<QPoint>& points;
        QString keys;
    } popups[] = {{"the period list", list, QStringLiteral("Up")}, {"从's calendar", calendar, QString()}};
    for (const auto& p : popups)
        for (const QString& code : {kCard, kGoods}) {
            SCOPED_TRACE(std::string(p.what) + " " + code.toStdString());
            readWithPopupOpen(report, p.points, p.keys, code);
            ASSERT_TRUE(expectTheDeskAfter(report, p.what));
        }
    // Nothing was chosen: the period shows as it did.
    const QImage after = periodShown();
    if (after != showing) {
        showing.save(QStringLiteral(CLUBMAIN_E2E_SCREENS "/period-before.png"));
        after.save(QStringLiteral(CLUBMAIN_E2E_SCREENS "/period-after.png"));
    }
    EXPECT_EQ(after, showing) << "the period changed (period-before.png, period-after.png)\n" << shown();
    x_->key(QStringLiteral("Escape"));
}

// ［常用工具］ opened from the menu bar, its first command (数据备份)
// highlighted, then a card read and a goods scan: the menu closes and no
// command runs.
TEST_F(PopupReads, AMenuOpenRunsNothing)
{
    const QString frame = x_->activeWindow();
    const QStringList windows = x_->windows(QStringLiteral("clubmain"));
    for (const QString& code : {kCard, kGoods}) {
        SCOPED_TRACE(code.toStdString());
        x_->key(QStringLiteral("alt") + QStringLiteral(" Right").repeated(10) + QStringLiteral(" Down"));
        QThread::msleep(400);
        read(code);
        QThread::msleep(e2e::kBetweenReadsMs);
        closeTheRefusal(frame);
        QThread::msleep(500);
        EXPECT_EQ(x_->windows(QStringLiteral("clubmain")), windows) << shown();
        EXPECT_EQ(x_->activeWindow(), frame) << shown();
    }
}

// 会员卡发卡's new card form: in 卡类型, 卡状态 and 卡级别 in turn, the first
// row chosen by the person, the list opened again and the next row
// highlighted, then a goods scan (refused) and a stored card's read (the
// card being issued: the new card's number is read again after it). 保存
// stores the person's choices and the card read last, nothing else.
TEST_F(PopupReads, AFormsDropDownOpenChoosesNothing)
{
    const QString form = newCardForm();
    ASSERT_FALSE(form.isEmpty()) << shown();
    read(kNewCard); // its Enter moves on to 会员姓名
    byHand(QStringLiteral("王五"));
    // Each list by Enters from the one before (the first from 会员姓名), in
    // the form's tab order: the reads leave the keyboard in the list's field.
    const struct {
        const char* what;
        int enters;
    } lists[] = {{"卡类型", 2}, {"卡状态", 1}, {"卡级别", 5}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        byHand(QStringLiteral("\r").repeated(l.enters));
        x_->key(QStringLiteral("alt+Down"));
        QThread::msleep(300);
        x_->key(QStringLiteral("Return"));
        QThread::msleep(300);
        for (const QString& code : {kGoods, kCard}) {
            readWithListOpen(form, QStringLiteral("Down"), code);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(expectTheDeskAfter(form, l.what));
        }
        read(kNewCard);
    }
    click(form, kCardForm, QStringLiteral("sle_password"));
    byHand(QStringLiteral("123\t123"));
    x_->key(QStringLiteral("F5"));
    closeTheRefusal(form); // its box: saved
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT 卡类型 || ':' || 卡状态 || ':' || car_jb FROM member_card WHERE 会员卡号 = ?"),
                  {kNewCard}),
              QStringLiteral("储值卡:启用:L100"))
        << shown();
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号) FROM member_card")), kCard + QLatin1Char(',') + kNewCard);
}

// 卡类型维护 from the card form's 卡类型…: 折扣月卡's 计费方式 (记时) reached
// by Tab, its list opened and 记次 highlighted, then a scan and a card's read,
// each refused; 保存 keeps 记时.
TEST_F(PopupReads, AGridCellsListOpenChoosesNothing)
{
    const QString form = newCardForm();
    ASSERT_FALSE(form.isEmpty()) << shown();
    click(form, kCardForm, QStringLiteral("cb_卡类型"));
    const QString table = active(QStringLiteral("卡类型维护"));
    ASSERT_FALSE(table.isEmpty()) << shown();
    // The table opens on its last row's first cell: 计费方式 is the fifth.
    x_->key(QStringLiteral("Tab Tab Tab Tab"));
    QThread::msleep(300);
    for (const QString& code : {kGoods, kCard}) {
        SCOPED_TRACE(code.toStdString());
        readWithListOpen(table, QStringLiteral("Up"), code);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(expectTheDeskAfter(table, "the read"));
    }
    click(table, kCodeTable, QStringLiteral("cb_4"));
    closeTheRefusal(table);
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT card_kind FROM card_type WHERE type_name = '折扣月卡'")), QStringLiteral("记时"))
        << shown();
}
