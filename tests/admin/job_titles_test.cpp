// The job titles code table: its code and name checks and its save.
#include "admin_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <functional>

using testing_support::press;

namespace {

const QString kCode = QStringLiteral("职务编号");
const QString kName = QStringLiteral("职务名称");
const QString kSaved = QStringLiteral("数据保存成功！");

class JobTitles : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        loginAs(QStringLiteral("sys"));
        exec(QStringLiteral("INSERT INTO job_title VALUES ('01', '经理'), ('02', '教练'), ('03', '前台')"));
        w = rt::openWindow(QStringLiteral("w_xitong_zhiwu_weihu"));
        ASSERT_TRUE(w);
        dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        ASSERT_TRUE(dw);
        ASSERT_EQ(dw->RowCount(), 3);
    }
    static void exec(const QString& sql)
    {
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(sql), 0) << t.SQLErrText.toStdString();
        ASSERT_EQ(t.commit(), 0);
    }
    static QString table()
    {
        rt::Row r;
        rt::sqlca().selectInto(QStringLiteral("SELECT group_concat(职务编号 || '=' || 职务名称, ',') FROM "
                                              "(SELECT * FROM job_title ORDER BY 职务编号)"),
                               {}, r);
        rt::sqlca().commit();
        return r.str(0);
    }
    // A new row at the end with its code and name (null when absent).
    void add(const char* code, const char* name)
    {
        press(w, QStringLiteral("cb_1"));
        const long row = dw->GetRow();
        if (code) dw->SetItem(row, kCode, QString::fromUtf8(code));
        if (name) dw->SetItem(row, kName, QString::fromUtf8(name));
    }
    void save(const QString& title, const QString& text)
    {
        dialogs().expectBox(title, text);
        press(w, QStringLiteral("cb_4"));
    }

    rt::Window* w = nullptr;
    rt::DataWindow* dw = nullptr;
};

const QString kStored = QStringLiteral("01=经理,02=教练,03=前台");

} // namespace

TEST_F(JobTitles, EditedStoredRowsSaveAgain)
{
    // A stored row keeps its own code or name when the other changes.
    dw->SetItem(1, kName, QStringLiteral("店长"));
    save(QStringLiteral("数据"), kSaved);
    dw->SetItem(1, kCode, QStringLiteral("00"));
    save(QStringLiteral("数据"), kSaved);
    EXPECT_EQ(table(), "00=店长,02=教练,03=前台");

    // A code or name given up in the same save may be taken by another row.
    dw->SetItem(2, kCode, QStringLiteral("05"));
    dw->SetItem(3, kName, QStringLiteral("接待"));
    add("02", "前台");
    save(QStringLiteral("数据"), kSaved);
    EXPECT_EQ(table(), "00=店长,02=前台,03=接待,05=教练");

    // The delete saves while an unchanged stored row is current; a new row
    // may take the deleted row's code and name.
    dw->SetRow(1);
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("数据将要删除，请确定..."));
    dialogs().expectBox(QStringLiteral("数据"), kSaved);
    add("00", "店长");
    dw->SetRow(1);
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(table(), "00=店长,02=前台,03=接待,05=教练");
    EXPECT_EQ(dw->ModifiedCount() + dw->DeletedCount(), 0);
}

TEST_F(JobTitles, EveryChangedRowIsChecked)
{
    const QString codeEmpty = QStringLiteral("职务编号不能为空，请填写<职务编号>再保存!.....");
    const QString nameEmpty = QStringLiteral("职务名称不能为空，请填写<Is_职务名称>再保存!.....");
    const QString codeTaken = QStringLiteral("<职务编号 >数据重复，请重新输入!.....");
    const QString nameTaken = QStringLiteral("请不要输入相同的职务名称!.....");
    struct Case {
        const char* what;
        std::function<void()> change; // leaves a complete row current
        QString message;
        long row; // the row made current
    };
    const Case cases[] = {
        {"two new rows share a code",
         [&] {
             add("07", "保洁");
             add("07", "保安");
         },
         codeTaken, 5},
        {"two new rows share a name",
         [&] {
             add("07", "保洁");
             add("08", "保洁");
         },
         nameTaken, 5},
        {"an earlier new row has no code",
         [&] {
             add(nullptr, "保洁");
             add("08", "保安");
         },
         codeEmpty, 4},
        {"an earlier new row has an empty name",
         [&] {
             add("07", "");
             add("08", "保安");
         },
         nameEmpty, 4},
        {"an edited stored row takes another's code",
         [&] {
             dw->SetItem(1, kCode, QStringLiteral("03"));
             add("08", "保安");
         },
         codeTaken, 1},
        {"an edited stored row takes another's name",
         [&] {
             dw->SetItem(3, kName, QStringLiteral("教练"));
             add("08", "保安");
         },
         nameTaken, 3},
        {"a job title stored since the grid was read",
         [&] {
             exec(QStringLiteral("INSERT INTO job_title VALUES ('09', '保洁')"));
             add("10", "保安");
             add("09", "保管");
         },
         codeTaken, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const long pending = dw->ModifiedCount();
        const QString before = table();
        save(QStringLiteral("提示"), c.message);
        EXPECT_EQ(dw->GetRow(), c.row);
        EXPECT_EQ(dw->ModifiedCount(), pending);
        EXPECT_EQ(table(), before);
        // The refused rows are still pending: closing drops them unasked.
        w->closeWindow();
        exec(QStringLiteral("DELETE FROM job_title WHERE 职务编号 > '03'"));
        w = rt::openWindow(QStringLiteral("w_xitong_zhiwu_weihu"));
        ASSERT_TRUE(w);
        dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }
}

TEST_F(JobTitles, NothingChangedSavesNothing)
{
    // An untouched new row is no change; blanks are a value.
    press(w, QStringLiteral("cb_1"));
    press(w, QStringLiteral("cb_4"));
    dw->SetItem(dw->GetRow(), kCode, QStringLiteral(" "));
    dw->SetItem(dw->GetRow(), kName, QStringLiteral("保洁"));
    save(QStringLiteral("数据"), kSaved);
    EXPECT_EQ(table(), QStringLiteral(" =保洁,") + kStored);
}

TEST_F(JobTitles, TheSaveIsOneUnit)
{
    // The second write finds its row gone: the first is undone with it, and
    // both changes stay pending for the next save.
    dw->SetItem(1, kName, QStringLiteral("店长"));
    dw->SetItem(2, kName, QStringLiteral("教员"));
    exec(QStringLiteral("DELETE FROM job_title WHERE 职务编号 = '02'"));
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QString());
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(table(), "01=经理,03=前台");
    EXPECT_EQ(dw->ModifiedCount(), 2);

    exec(QStringLiteral("INSERT INTO job_title VALUES ('02', '教练')"));
    save(QStringLiteral("数据"), kSaved);
    EXPECT_EQ(table(), "01=店长,02=教员,03=前台");
}
