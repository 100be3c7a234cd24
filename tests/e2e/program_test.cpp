/*
 * Sets up a running, logged-in program for a test and then works it as an operator would. SetUp
 * stores the rows over a connection that is closed again before the program starts, then brings up
 * the X session, the program and the login, each step needing the one before. From there keys and
 * clicks go out through x_, and what came of them is learned by polling the session's windows, so
 * an empty id means a window that did not come. When a test has failed, TearDown keeps the screen
 * and the program's output before it ends the program and then the session.
 */
#include "program_test.h"

#include "club/card_operations.h"
#include "frontdesk/w_member_login_out.h"
#include "runtime/units.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <iostream>

namespace e2e {

// An unknown name is a non-fatal failure and gives (0, 0), so the test runs on and a click with it
// lands on the window's top left corner. The rectangle is converted first and halved in pixels: 20
// wide from 10 has its middle at 19.
QPoint middleOf(const Controls& controls, const QString& name)
{
    const auto c = controls.find(name);
    if (c == controls.end()) {
        ADD_FAILURE() << "no control " << name.toStdString() << " in the window's table";
        return {};
    }
    const QRect& u = c->second;
    return rt::unitsToPixels(u.x(), u.y(), u.width(), u.height()).center();
}

// The offset is in pixels, added after the conversion, so it does not scale with the layout units:
// a grid whose corner is at (100, 50) gives (140, 86).
QPoint billedLineOf(const Controls& controls, const QString& grid)
{
    const auto c = controls.find(grid);
    if (c == controls.end()) {
        ADD_FAILURE() << "no control " << grid.toStdString() << " in the window's table";
        return {};
    }
    const QRect& u = c->second;
    return rt::unitsToPixels(u.x(), u.y(), u.width(), u.height()).topLeft() + QPoint(40, 36);
}

void ProgramTest::SetUp()
{
    // First, since prepareRunFolder edits the setup.ini that this has put into the folder.
    DatabaseTest::SetUp();
    // Only this run's screens stay beside the test.
    QDir screens(QStringLiteral(CLUBMAIN_E2E_SCREENS));
    // The names are those keepTheScreen writes; the dash after the test's name keeps a test whose
    // name merely begins alike from losing its screens.
    for (const QString& f : screens.entryList({testName() + QStringLiteral("-*.png")})) screens.remove(f);
    prepareRunFolder();
    // An ASSERT in a called function leaves only that function, so each step's fatal failure is
    // asked for here before the next step builds on it.
    if (HasFatalFailure()) return;
    connectDatabase();
    storeData();
    // Closed before the check below, so a storeData that failed halfway leaves no open connection
    // either.
    closeDatabase();
    if (HasFatalFailure()) return;
    x_ = std::make_unique<XSession>();
    const QString error = x_->start();
    // No display is a failure: this test is what drives the real keys.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    startProgram();
    if (HasFatalFailure()) return;
    logIn();
}

void ProgramTest::TearDown()
{
    // x_ is null when SetUp stopped before the session; there is no screen to keep then. This
    // comes before the program is ended, while its windows still stand.
    if (HasFailure() && x_) {
        keepTheScreen(QStringLiteral("at-the-end"));
        std::cerr << shown() << '\n';
    }
    // Asked to end, then ended.
    if (program_.state() != QProcess::NotRunning) {
        program_.terminate();
        if (!program_.waitForFinished(5000)) program_.kill();
        program_.waitForFinished(5000);
    }
    x_.reset();
    DatabaseTest::TearDown();
}

// As the starter prepares it: the delivered database and the default ini
// files (DatabaseTest), the pictures; the tip of the day off and receipts
// into a file of the folder, off the printer.
void ProgramTest::prepareRunFolder()
{
    const QDir pics(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/pics"));
    // QFile::copy does not overwrite: a picture of the same name already in pics/ fails the test
    // here.
    for (const QString& f : pics.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(pics.filePath(f), path(QStringLiteral("pics/") + f)));
    QFile ini(path(QStringLiteral("setup.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    // A key that is not there would make replace do nothing, and the program would start with the
    // tip or the printer on; hence the check. The file name is put right after the equals sign, so
    // the delivered receipt_file has to be without a value. receipt() reads the same name.
    for (const auto& [from, to] : {std::pair{"doyouknow=1", "doyouknow=0"}, {"receipt_file=", "receipt_file=receipt.prn"}}) {
        ASSERT_TRUE(text.contains(from)) << from;
        text.replace(from, to);
    }
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed as ini goes out of scope, before the program is started.
    ASSERT_EQ(ini.write(text), text.size());
}

void ProgramTest::startProgram()
{
    QProcessEnvironment env = x_->environment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    // Qt's X11 platform, so that the windows are on the session's server, where its tools find
    // them.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The program's registry and Qt's runtime folder are the test's own.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("runtime"))));
    // For the owner alone, as the XDG specification asks of a runtime folder.
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    program_.setProcessEnvironment(env);
    program_.setWorkingDirectory(dir());
    // Both outputs in one channel, so that shown() gets them with a single readAll.
    program_.setProcessChannelMode(QProcess::MergedChannels);
    program_.start(QStringLiteral(CLUBMAIN_PROGRAM), {});
    // This tells only that the process runs; logIn waits for its first window.
    ASSERT_TRUE(program_.waitForStarted(kWaitMs)) << program_.errorString().toStdString();
}

// sys with its password, typed by the operator into the login.
void ProgramTest::logIn()
{
    ASSERT_FALSE(active(QStringLiteral("操作员登录")).isEmpty()) << shown();
    x_->type(QStringLiteral("sys\r"), kPerson);
    // A test's own steps begin with the frame holding the keyboard, which command() relies on.
    ASSERT_FALSE(active(kFrame).isEmpty()) << shown();
}

// The id is looked up anew at each poll, as the window may appear at any time. Of several windows
// with the title, the first listed counts.
QString ProgramTest::active(const QString& title)
{
    QString id;
    waitFor(
        [&] {
            id = x_->window(kClass, title);
            return !id.isEmpty() && x_->activeWindow() == id;
        },
        kWaitMs);
    // Asked again because id is also set when the window is shown without the keyboard, say under
    // a box: that gives empty, not the id.
    return !id.isEmpty() && x_->activeWindow() == id ? id : QString();
}

bool ProgramTest::gone(const QString& id)
{
    return waitFor(
        [&] {
            const QStringList shown = x_->windows(kClass);
            // The space ends the id, so 123 is not taken for 1234. An empty id matches no entry
            // and counts as gone at once, so a caller checks its id first.
            return std::none_of(shown.begin(), shown.end(),
                                [&](const QString& w) { return w.startsWith(id + QLatin1Char(' ')); });
        },
        kWaitMs);
}

QString ProgramTest::command(int group, int item, const QString& title)
{
    if (active(kFrame).isEmpty()) return {};
    // command(1, 0) sends "alt Right Down Return"; command(4, 2) sends four Rights and three
    // Downs. The first Down reaches item 0, hence item + 1.
    x_->key(QStringLiteral("alt") + QStringLiteral(" Right").repeated(group) + QStringLiteral(" Down").repeated(item + 1)
            + QStringLiteral(" Return"));
    // With the frame's own title this can return at once, as the frame may still have the
    // keyboard: it does not show that the command is done.
    return active(title);
}

QString ProgramTest::newCardForm()
{
    const QString frame = command(1, 0, QStringLiteral("健身俱乐部会员管理系统"));
    if (frame.isEmpty()) return {};
    // The title waited for is the frame's, so the wait may end before the sheet is ready for keys;
    // the pause gives it time.
    QThread::msleep(500);
    x_->key(QStringLiteral("Tab Tab"));
    x_->key(QStringLiteral("space"));
    return boxOver(frame);
}

QString ProgramTest::consumptionOf(const QString& card)
{
    static const Controls entryDesk = {W_MEMBER_LOGIN_OUT_CONTROLS(E2E_CONTROL)};
    const QString entry = command(4, 0, QStringLiteral("会员入场出场"));
    if (entry.isEmpty()) return {};
    // The pause at the end of read lets the desk take the card before the click.
    read(card, kFullSpeed);
    click(entry, entryDesk, QStringLiteral("cb_5")); // 消费
    return active(QStringLiteral("会员消费"));
}

QString ProgramTest::boxOver(const QString& window)
{
    QString box;
    waitFor(
        [&] {
            box = x_->activeWindow();
            // No active window, as while the keyboard passes from one to another, is not taken for
            // a box. After a timeout box is empty or window itself, and both give empty.
            return !box.isEmpty() && box != window;
        },
        kWaitMs);
    return box == window ? QString() : box;
}

void ProgramTest::read(const QString& code, int delayMs, QChar end)
{
    x_->type(code + end, delayMs);
    QThread::msleep(kBetweenReadsMs);
}

void ProgramTest::byHand(const QString& keys) { x_->type(keys, kPerson); }

void ProgramTest::click(const QString& window, const Controls& controls, const QString& name)
{
    x_->click(window, middleOf(controls, name));
}

// Looks once, without waiting, so it belongs after read(), whose pause gives a box time to come
// up. False tells of the state found, even when the desk is back by the end.
bool ProgramTest::expectTheDeskAfter(const QString& desk, const char* what)
{
    if (x_->activeWindow() == desk) return true;
    ADD_FAILURE() << "after " << what << ", something stands over the desk\n" << shown();
    // The count runs through the whole test, so each failure has its own file: after-1, after-2.
    keepTheScreen(QStringLiteral("after-%1").arg(++failures_));
    // One Escape may uncover another box, so up to three are sent, each with two seconds to bring
    // the desk back.
    for (int i = 0; i < 3 && x_->activeWindow() != desk; ++i) {
        x_->key(QStringLiteral("Escape"));
        waitFor([&] { return x_->activeWindow() == desk; }, 2000);
    }
    return false;
}

std::string ProgramTest::shown()
{
    // Takes in output still on its way. readAll empties the buffer, so each piece of output
    // appears in one message only.
    program_.waitForReadyRead(100);
    return ("windows:\n" + x_->windows(kClass).join(QLatin1Char('\n')) + "\nactive: " + x_->activeWindow()
            + "\nthe program's output:\n" + QString::fromLocal8Bit(program_.readAll()))
        .toStdString();
}

void ProgramTest::keepTheScreen(const QString& moment)
{
    QDir().mkpath(QStringLiteral(CLUBMAIN_E2E_SCREENS));
    const QString file = QStringLiteral(CLUBMAIN_E2E_SCREENS "/%1-%2.png").arg(testName(), moment);
    if (x_->screenshot(file)) std::cerr << "the screen " << moment.toStdString() << ": " << file.toStdString() << '\n';
}

QString ProgramTest::testName()
{
    // There is a current test only while one runs, SetUp and TearDown included.
    return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

QString ProgramTest::receipt() const
{
    QFile f(path(QStringLiteral("receipt.prn")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QStringDecoder("GB18030").decode(f.readAll());
}

void ProgramTest::storeDeskClub(const DeskClub& club)
{
    exec(QStringLiteral("INSERT INTO card_type (type_name, card_kind, pay_kind) VALUES "
                        "('储值卡', NULL, '储值卡'), ('折扣月卡', '记时', '折扣卡')"));
    exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称, discount) VALUES ('L100', '普通卡', 100)"));
    // One hash serves all the cards, as they share the password.
    const QString hash = testing_support::cachedHash(club.password);
    for (const auto& [no, name] : club.storedValue) {
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, car_jb, 卡余额, "
                            "card_password) VALUES (?, ?, '储值卡', '启用', 'L100', 0, ?)"),
             {no, name, hash});
        // The card is stored with 0 and its balance comes from a booked top-up, so the money has
        // its booking as at the desk: 5000 fen is 50.00.
        ASSERT_EQ(club::bookCardMoney(club::MoneyKind::TopUp, no, rt::Money::fromFen(club.balanceFen), QStringLiteral("sys"))
                      .outcome,
                  club::Booking::Booked);
    }
    // The end is counted from today, so the card stays valid whenever the test runs. This row goes
    // in before the update below, which has no condition and dates the cards stored so far.
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, car_jb, 截止日期, card_password) "
                        "VALUES (?, '王五', '折扣月卡', '启用', 'L100', ?, ?)"),
         {club.discountCard, QDateTime(QDate::currentDate().addYears(1), QTime(23, 59)), hash});
    // A card without a day of issue is named at the start, whose box would stand over the desks.
    exec(QStringLiteral("UPDATE member_card SET 发卡日期 = '2026-01-05 09:00:00'"));
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                        "('g1', ?, '矿泉水', 50, 200, 10000)"),
         {club.goodsCode});
    for (const QString& tag : club.tags) exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES (?, '空闲')"), {tag});
}

} // namespace e2e
