// Operators added through the dialog and removed with their rights, never
// leaving nobody who can set the rights.
#include "admin_fixture.h"

#include "admin/rights.h"
#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <functional>

using admin::OperatorDelete;
using testing_support::press;
using testing_support::type;

namespace {

// An operator is spread over three tables. The fixture writes one row into each, so rowsOf gives 3
// for a whole operator, 0 for one fully removed and something between for a half-done delete.
class Operators : public admin_testing::AdminTest {
protected:
    // The operator is switched on (qx '1') either way; mayGrant decides only the abled flag of the
    // rights command. The id serves as the name too, and the password hash is the shared one.
    void addOperator(const QString& uid, bool mayGrant)
    {
        exec(QStringLiteral("INSERT INTO operator (u_id, u_name, u_password, qx) VALUES (?, ?, ?, '1')"),
             {uid, uid, admin_testing::passwordHash()});
        exec(QStringLiteral(
                 "INSERT INTO operator_right (u_id, item_name, item_text, abled) VALUES (?, ?, '权限设置（X）', ?)"),
             {uid, admin::kRightsCommand, mayGrant ? "1" : "0"});
        exec(QStringLiteral("INSERT INTO operator_option (u_id, switch_no, value) VALUES (?, 1, '1')"), {uid});
    }
    static int count(const char* table, const QString& uid)
    {
        // A table name cannot be bound as a parameter, so it is put into the statement text, while
        // the id is bound.
        return one(QStringLiteral("SELECT count(*) FROM %1 WHERE u_id = ?").arg(QString::fromLatin1(table)), {uid}).toInt();
    }
    static int rowsOf(const QString& uid)
    {
        return count("operator", uid) + count("operator_right", uid) + count("operator_option", uid);
    }
};

TEST_F(Operators, DeletingTakesTheRightsAlongAndKeepsSomeoneWhoCanGrant)
{
    // The delivered operator sys could set the rights as well. With it gone, boss is the only one
    // left who can, which the LastAdministrator case needs.
    exec(QStringLiteral("DELETE FROM operator"));
    addOperator(QStringLiteral("boss"), true);
    addOperator(QStringLiteral("clerk"), false);
    addOperator(QStringLiteral("temp"), false);
    // Each case names the operator to delete, the one logged in and the expected outcome. The
    // cases share one database and run in order; only the last one removes anything, so the
    // earlier ones all meet the same three operators.
    const struct {
        const char* uid;
        const char* current;
        OperatorDelete outcome;
    } cases[] = {
        {"clerk", "clerk", OperatorDelete::Self},
        {"boss", "clerk", OperatorDelete::LastAdministrator},
        {"nobody", "boss", OperatorDelete::NotFound},
        {"temp", "boss", OperatorDelete::Deleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        const QString uid = QString::fromLatin1(c.uid);
        // Taken before the call, so a refusal is checked as "nothing changed" whatever the start:
        // 3 stays 3 for boss, 0 stays 0 for nobody, and only temp goes from 3 to 0.
        const int before = rowsOf(uid);
        EXPECT_EQ(admin::deleteOperator(uid, QString::fromLatin1(c.current)).outcome, c.outcome);
        EXPECT_EQ(rowsOf(uid), c.outcome == OperatorDelete::Deleted ? 0 : before);
    }
    // Deleting temp must have touched only temp's rows in the three tables.
    EXPECT_EQ(rowsOf(QStringLiteral("clerk")), 3);

    // A failure at the last write leaves the operator whole.
    refuse("DELETE", "operator");
    EXPECT_EQ(admin::deleteOperator(QStringLiteral("clerk"), QStringLiteral("boss")).outcome, OperatorDelete::Failed);
    EXPECT_EQ(rowsOf(QStringLiteral("clerk")), 3);
    // The outcome tells which step stopped: a refusal on the options gives RightsFailed, one on
    // the operator row itself gives Failed. In both cases a count of 3 shows that deletes made
    // before the failure were taken back.
    refuse("DELETE", "operator_option");
    EXPECT_EQ(admin::deleteOperator(QStringLiteral("clerk"), QStringLiteral("boss")).outcome, OperatorDelete::RightsFailed);
    EXPECT_EQ(rowsOf(QStringLiteral("clerk")), 3);
}

TEST_F(Operators, TheListDeletesAtOnceAndAddsThroughTheDialog)
{
    addOperator(QStringLiteral("boss"), true);
    addOperator(QStringLiteral("clerk"), false);
    // The login makes boss the current operator, so clerk can be deleted from the list and boss
    // cannot.
    loginAs(QStringLiteral("boss"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_rybm"));
    ASSERT_TRUE(w);
    auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    // The list has no u_password column, so the hashes are neither shown in it nor written back
    // through it.
    EXPECT_EQ(dw->columnNumber(QStringLiteral("u_password")), 0);

    // A refused write keeps the operator whole, in the database and the list.
    const struct {
        const char* table;
        const char* title;
        const char* text;
    } refusals[] = {
        {"operator_right", "警告", "删除权限表时发生错误，请重新登陆后重试！"},
        {"operator", "数据", "数据保存失败！"},
    };
    // Each pass lets one table refuse its delete and expects the message that belongs to that
    // table, after the question has been answered with yes.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.table);
        refuse("DELETE", r.table);
        // The delete works on the current row. The row is looked up by id each time because a row
        // number need not survive what the previous pass did to the list.
        dw->SetRow(dw->Find(QStringLiteral("u_id = 'clerk'"), 1, dw->RowCount()));
        dialogs().expectBox(QStringLiteral("提示"),
                            QStringLiteral("此操作将直接执行，不需再按保存按钮！\r\n确定删除此用户吗？"), 1);
        dialogs().expectBox(QString::fromUtf8(r.title), QString::fromUtf8(r.text));
        // True comes back here for a refused delete just as it does below for a completed one.
        // Success has to be read from the tables and the list, not from this value.
        EXPECT_TRUE(rt::triggerEvent(w, "ue_delete"));
        EXPECT_EQ(rowsOf(QStringLiteral("clerk")), 3);
        EXPECT_GT(dw->Find(QStringLiteral("u_id = 'clerk'"), 1, dw->RowCount()), 0);
        // Lifts the refusal, so that the next pass, and the delete after the loop, meet only what
        // they set up themselves.
        allowAll();
    }

    dw->SetRow(dw->Find(QStringLiteral("u_id = 'clerk'"), 1, dw->RowCount()));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此操作将直接执行，不需再按保存按钮！\r\n确定删除此用户吗？"),
                        1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    EXPECT_TRUE(rt::triggerEvent(w, "ue_delete"));
    EXPECT_EQ(rowsOf(QStringLiteral("clerk")), 0);
    EXPECT_EQ(dw->Find(QStringLiteral("u_id = 'clerk'"), 1, dw->RowCount()), 0);
    // No row waits in the delete buffer, so a later save of the list has nothing to delete a
    // second time.
    EXPECT_EQ(dw->DeletedCount(), 0);

    dw->SetRow(dw->Find(QStringLiteral("u_id = 'boss'"), 1, dw->RowCount()));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此操作将直接执行，不需再按保存按钮！\r\n确定删除此用户吗？"),
                        1);
    // The question comes first even for the operator's own row; the refusal follows only after
    // yes.
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("不能删除当前登录的用户！"));
    rt::triggerEvent(w, "ue_delete");
    EXPECT_EQ(count("operator", QStringLiteral("boss")), 1);

    // The dialog: a new operator needs a password, typed twice alike.
    rt::setResponseHook([this](rt::Window* d) {
        // The hook runs while the dialog is open, during the press on the list's button further
        // down. It must therefore be set before that press, and all work on the dialog has to
        // happen in here.
        auto* entry = testing_support::control<rt::DataWindow>(d, QStringLiteral("dw_1"));
        entry->SetItem(1, QStringLiteral("u_id"), QStringLiteral("新人"));
        // With an id but no password the save is refused and the dialog stays open, so the same
        // entry can be completed and saved below.
        dialogs().expectBox(QStringLiteral("错误"), QStringLiteral("数据保存出错\n新用户必须设置口令。"));
        press(d, QStringLiteral("cb_1"));
        type(d, QStringLiteral("sle_pw"), QStringLiteral("pw 1"));
        type(d, QStringLiteral("sle_pw2"), QStringLiteral("pw 1"));
        // Answer 2 means that no further operator is to be added, which is what closes the dialog
        // after this save.
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据保存成功，是否继续添加？"), 2);
        press(d, QStringLiteral("cb_1"));
        // No more to add: the dialog is done, no false refusal behind it.
        EXPECT_TRUE(d->isClosed());
        // Reached only when the check above has failed; closing the dialog lets the press that
        // opened it return.
        if (!d->isClosed()) d->closeWindow();
    });
    press(w, QStringLiteral("cb_1"));
    rt::setResponseHook({});
    // The password holds a blank inside, and the stored value is checked as a hash of exactly that
    // text.
    EXPECT_TRUE(rt::verifyPassword(storedHash(QStringLiteral("新人")), QStringLiteral("pw 1")));
    // The dialog never asked for qx, yet a new operator is stored as switched on.
    EXPECT_EQ(one(QStringLiteral("SELECT qx FROM operator WHERE u_id = '新人'")), "1");
    // The list behind the dialog shows the new operator without being opened again.
    EXPECT_GT(dw->Find(QStringLiteral("u_id = '新人'"), 1, dw->RowCount()), 0);
}

} // namespace

namespace {

// Tab in the new-operator dialog runs from the grid's fields to the two
// passwords, the save and the close button, and from there back into the
// grid; Shift+Tab the other way round.
TEST_F(Operators, TheDialogTabsFromTheGridThroughPasswordsSaveAndClose)
{
    QString round, back;
    rt::setResponseHook([&](rt::Window* d) {
        // Both rounds start and end at the grid, so the second string must be the first one
        // reversed.
        round = testing_support::tabRound(d).join(QLatin1Char(' '));
        back = testing_support::tabRound(d, true).join(QLatin1Char(' '));
        // Closing the dialog lets openResponse return; the two strings are filled by then and can
        // be compared outside.
        d->closeWindow();
    });
    rt::openResponse(QStringLiteral("w_user_manage"));
    rt::setResponseHook({});
    EXPECT_EQ(round, "dw_1 sle_pw sle_pw2 cb_1 cb_2 dw_1");
    EXPECT_EQ(back, "dw_1 cb_2 cb_1 sle_pw2 sle_pw dw_1");
}

// Esc in the new-operator dialog closes it at once, whatever was typed:
// nothing asked, nothing stored.
TEST_F(Operators, EscInTheDialogClosesItAtOnce)
{
    // Nothing typed, only an id, only the passwords, and both. The last pair would be a complete
    // entry for a save, so it shows best that Esc stores nothing.
    const struct {
        const char* id;
        const char* password;
    } cases[] = {{"", ""}, {"新人", ""}, {"", "pw 1"}, {"新人", "pw 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.password);
        // Recorded inside the hook and checked outside. An ASSERT in the lambda leaves only the
        // lambda, in which case this stays false and the check after the dialog fails as well.
        bool closed = false;
        rt::setResponseHook([&](rt::Window* d) {
            ASSERT_TRUE(testing_support::activate(d));
            auto* entry = testing_support::control<rt::DataWindow>(d, QStringLiteral("dw_1"));
            // An empty string's first character is the terminating zero, so the empty cases type
            // nothing at all instead of typing an empty text.
            if (*c.id) testing_support::typeInto(*entry, 1, QStringLiteral("u_id"), QString::fromUtf8(c.id));
            for (const char* pw : {"sle_pw", "sle_pw2"}) {
                if (!*c.password) continue;
                // The text and the Esc after it go to whichever field has the focus, so the focus
                // is moved first. Esc thus arrives from the second password field when passwords
                // were typed, otherwise from where the earlier steps left it.
                testing_support::control<QLineEdit>(d, QString::fromLatin1(pw))->setFocus();
                testing_support::textOnFocus(QString::fromUtf8(c.password));
            }
            testing_support::keyOnFocus(Qt::Key_Escape);
            closed = d->isClosed();
            if (!closed) d->closeWindow();
        });
        rt::openResponse(QStringLiteral("w_user_manage"), QStringLiteral("new"));
        rt::setResponseHook({});
        dialogs().verify();
        EXPECT_TRUE(closed);
        EXPECT_EQ(count("operator", QStringLiteral("新人")), 0);
    }
}

TEST_F(Operators, TheListNeverSwitchesOffTheLastOperatorWhoCanGrant)
{
    // sys (delivered) and boss could set the rights; clerk could not.
    addOperator(QStringLiteral("boss"), true);
    addOperator(QStringLiteral("clerk"), false);
    loginAs(QStringLiteral("boss"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_rybm"));
    ASSERT_TRUE(w);
    auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    // Looks the row up by id on each use, so the checks do not depend on the order of the list or
    // on a save leaving it alone.
    auto rowOf = [dw](const char* uid) {
        return dw->Find(QStringLiteral("u_id = '%1'").arg(QString::fromLatin1(uid)), 1, dw->RowCount());
    };
    // All operators in one string ordered by id, with boss appearing as "boss=1:boss". The ifnull
    // matters: a NULL name would turn the whole term into NULL, and group_concat would silently
    // drop that operator from the comparison.
    auto stored = [] {
        return one(QStringLiteral("SELECT group_concat(u_id || '=' || qx || ':' || ifnull(u_name, ''), ' ') "
                                  "FROM (SELECT * FROM operator ORDER BY u_id)"));
    };
    const QString before = stored();

    // Everybody switched off, a name changed too: both saves refuse it all.
    for (long row = 1; row <= dw->RowCount(); ++row)
        ASSERT_EQ(testing_support::typeInto(*dw, row, QStringLiteral("qx"), QStringLiteral("0")), 1);
    // A harmless change by itself. It shows that a refused save writes none of the edits, not
    // merely that it leaves out the offending ones.
    ASSERT_EQ(testing_support::typeInto(*dw, rowOf("clerk"), QStringLiteral("u_name"), QStringLiteral("店员")), 1);
    // Both ways of saving must run into the same check. The edits survive the first refusal, so
    // the second pass needs no new typing.
    const struct {
        const char* how;
        std::function<void()> save;
    } saves[] = {
        {"the save button", [w] { press(w, QStringLiteral("cb_3")); }},
        {"Ctrl+S",
         [dw] {
             testing_support::operatorAction(QStringLiteral("Ctrl+S"),
                                             [dw] { testing_support::pressKey(*dw, Qt::Key_S, Qt::ControlModifier); });
         }},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.how);
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("不能停用最后一个可以设置权限的用户！"));
        s.save();
        EXPECT_EQ(stored(), before);
        // The edits stay in the list, to be put right.
        EXPECT_EQ(dw->GetItemString(rowOf("boss"), QStringLiteral("qx")), "0");
        EXPECT_GT(dw->ModifiedCount(), 0);
    }

    // One who can still set the rights stays switched on: saved.
    ASSERT_EQ(testing_support::typeInto(*dw, rowOf("boss"), QStringLiteral("qx"), QStringLiteral("1")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_3"));
    // Only boss was switched on again. That clerk and sys are now off is accepted, because one
    // operator who can set the rights is enough.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(u_id || '=' || qx, ' ') FROM (SELECT * FROM operator ORDER BY u_id)")),
              "boss=1 clerk=0 sys=0");
    // The name typed before the two refusals was kept in the list and is stored with this save.
    EXPECT_EQ(one(QStringLiteral("SELECT u_name FROM operator WHERE u_id = 'clerk'")), "店员");

    // The last one who can: switching him off is refused as well.
    ASSERT_EQ(testing_support::typeInto(*dw, rowOf("boss"), QStringLiteral("qx"), QStringLiteral("0")), 1);
    // sys is off in the database by now and clerk has no right to grant, so boss alone counts and
    // the stored 1 must stay.
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("不能停用最后一个可以设置权限的用户！"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT qx FROM operator WHERE u_id = 'boss'")), "1");
}

} // namespace

namespace {

TEST_F(Operators, TheToolbarShowsItsCaptionsWholeAboveTheList)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_rybm"));
    ASSERT_TRUE(w);
    // Lets pending layout and show events run first; the positions and sizes read below are not
    // settled before that.
    QApplication::processEvents();
    auto* bar = testing_support::control<QToolBar>(w, QStringLiteral("uo_menu"));
    auto* list = testing_support::control<QGroupBox>(w, QStringLiteral("gb_1"));
    // The toolbar must end above the group box and within the window's width, so it neither covers
    // the list nor runs out of sight.
    EXPECT_LE(bar->geometry().bottom(), list->geometry().top());
    EXPECT_LE(bar->geometry().right(), w->width());
    QStringList shown;
    for (QAction* a : bar->actions()) {
        // Separators have no caption to measure and are left out of the list compared at the end.
        if (a->isSeparator()) continue;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_TRUE(button) << a->text().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->text().toStdString(); // not pushed into the overflow menu
        // The button must hold the whole caption next to the icon, measured in the button's own
        // font, so a caption cut short fails here.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(a->text()) + bar->iconSize().width());
        EXPECT_GE(button->height(), button->fontMetrics().height());
        shown << a->text();
    }
    // The captions are compared as an ordered list, so a missing, additional or moved button fails
    // too.
    EXPECT_EQ(shown, (QStringList{"新增", "修改", "删除", "退出"}));
    w->closeWindow();
}

} // namespace
