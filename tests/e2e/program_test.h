#pragma once
// The built program on an X server of its own (XSession), in a fresh run
// folder as the starter prepares it, the operator logged in: what every
// end-to-end test starts from. A test states its club's data (storeData)
// and works the program by keys, reads and clicks; the clicks go to the
// middle of a control as the window's own control table places it.
#include "x_session.h"

#include "support/database_test.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// A window's controls by name, in layout units, from its control table:
// Controls kPay = {W_OUT_SK_CONTROLS(E2E_CONTROL)};
using Controls = std::map<QString, QRect>;
#define E2E_CONTROL(kind, name, x, y, w, h, text, tab) {QStringLiteral(#name), QRect(x, y, w, h)},

// The middle of the named control, in pixels of its window's client area,
// as the runtime lays the control out; the test fails when the table has
// no such control.
QPoint middleOf(const Controls& controls, const QString& name);

// A billed line's first cell in the named grid when it holds at least two:
// 36 pixels down from its top is on the first or the second line whatever
// the header's height.
QPoint billedLineOf(const Controls& controls, const QString& grid);

// The program's window class and the frame's title, as the window system
// shows them.
inline const QString kClass = QStringLiteral("clubmain");
inline const QString kFrame = QStringLiteral("健身俱乐部会员管理系统");

// Generous: the first start of the program on a loaded machine loads every font.
inline constexpr int kWaitMs = 30000;
// After each burst of a device: the desk has taken it before the next one.
inline constexpr int kBetweenReadsMs = 300;
// xdotool's delays: a reader at full speed, a scanner at its default of
// about 8 ms a key, a person.
inline constexpr int kFullSpeed = 0;
inline constexpr int kScanner = 16;
inline constexpr int kPerson = 240;

// A club's desk data, as the desk tests store it before the start: the
// card types 储值卡 and 折扣月卡, the level L100 (no discount), each
// stored-value card (number, name) topped up with balanceFen, the discount
// card (王五) valid for a year, every card with password; the goods 矿泉水
// of goodsCode at 2.00 and the free hand tags. The database connected.
struct DeskClub {
    std::vector<std::pair<QString, QString>> storedValue;
    QString discountCard;
    QString password;
    qint64 balanceFen = 0;
    QString goodsCode;
    QStringList tags;
};

// The desk club the desk and money tests share: two stored-value members
// (the first in the club, the next in the queue), a discount card in the
// club, one password and balance, the goods 矿泉水 at 2.00.
namespace desk {
inline const QString kFirst = QStringLiteral("10000001");
inline const QString kNext = QStringLiteral("10000003");
inline const QString kDiscount = QStringLiteral("20000001");
inline const QString kPassword = QStringLiteral("123");
inline constexpr qint64 kBalanceFen = 5000;
inline const QString kGoodsCode = QStringLiteral("6901234567892");
} // namespace desk

class ProgramTest : public testing_support::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The club's rows, stored before the program starts (the database
    // connected; closed after).
    virtual void storeData() = 0;
    // The desk data of club (storeData's).
    void storeDeskClub(const DeskClub& club);

    // The window of that title once it is shown and has the keyboard; empty
    // when it does not come.
    QString active(const QString& title);
    // Whether the window is gone within the wait.
    bool gone(const QString& id);
    // A command of the frame's menu by keys: Alt, the group by its place on
    // the bar, the item by its place in the group (0: the first). The window
    // it opened, with the keyboard; empty when none came.
    QString command(int group, int item, const QString& title);
    // 会员卡发卡's new card form, from the sheet's 发新卡 reached by Tab, with
    // the keyboard; empty when none came.
    QString newCardForm();
    // 会员消费 for the card, opened by 会员入场出场's 消费 after the card's
    // read there; empty when it did not come.
    QString consumptionOf(const QString& card);
    // The window that took the keyboard from window; empty when none came.
    QString boxOver(const QString& window);
    // A device's code and its end key ('\r' Enter), in one burst.
    void read(const QString& code, int delayMs = kFullSpeed, QChar end = QLatin1Char('\r'));
    // Keys at a person's pace.
    void byHand(const QString& keys);
    // A click on the middle of the window's control.
    void click(const QString& window, const Controls& controls, const QString& name);
    // A window over the desk after a read is that read's failure: said and
    // kept on the screen, then closed by Esc, so that the test goes on and
    // the rows show what every read did. Whether the desk had the keyboard.
    bool expectTheDeskAfter(const QString& desk, const char* what);

    // The program's windows and what it wrote, for a failure's message.
    std::string shown();
    // The screen as it is, into the test's output folder.
    void keepTheScreen(const QString& moment);
    static QString testName();
    // The receipt file the program printed into, decoded; empty when none.
    QString receipt() const;

    std::unique_ptr<XSession> x_;
    QProcess program_;

private:
    void prepareRunFolder();
    void startProgram();
    void logIn();
    int failures_ = 0;
};

} // namespace e2e
