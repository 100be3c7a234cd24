// Every grid definition compiled into the program is checked against the
// schema of the delivered database: a misspelt table or column fails here.
#include "support/testenv.h"

#include "grid/kit/definitions.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/printjob.h"
#include "runtime/dw/def.h"
#include "runtime/core/transaction.h"
#include "support/grid.h"

#include <QFontMetrics>
#include <algorithm>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

namespace {

class GridDefinitions : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
    }
    QStringList columnsOf(const QString& table)
    {
        QStringList names;
        QSqlQuery q(rt::sqlca().database());
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(table);
        if (q.exec())
            while (q.next()) names << q.value(0).toString().toLower();
        return names;
    }
};

} // namespace

TEST_F(GridDefinitions, EveryRegisteredDefinitionMatchesTheSchema)
{
    const QStringList names = kit::registerDefinitions();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<const rt::dw::Definition> def = rt::dw::findDefinition(name);
        ASSERT_NE(def, nullptr) << "does not parse";
        EXPECT_EQ(def->name, name) << "is named otherwise inside";

        QString error;
        std::vector<int> order;
        const QString sql = rt::dw::positionalSql(def->sql, def->arguments, &order, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QSqlQuery q(rt::sqlca().database());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (size_t i = 0; i < order.size(); ++i) q.addBindValue(QVariant());
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        const QSqlRecord rec = q.record();
        ASSERT_EQ(rec.count(), int(def->columns.size())) << "columns of the query and of the grid differ";
        for (int i = 0; i < rec.count(); ++i)
            EXPECT_EQ(rec.fieldName(i).toLower(), def->columns[size_t(i)].name.toLower()) << "column " << i + 1;

        if (def->updateTable.isEmpty()) continue;
        const QStringList table = columnsOf(def->updateTable);
        ASSERT_FALSE(table.isEmpty()) << "no table " << def->updateTable.toStdString();
        for (const rt::dw::Column& c : def->columns) {
            if (!c.updatable && !c.key) continue;
            const QString db = (c.dbName.isEmpty() ? c.name : c.dbName.section(QLatin1Char('.'), -1)).toLower();
            EXPECT_TRUE(table.contains(db)) << def->updateTable.toStdString() << " has no column " << db.toStdString();
        }
    }
    rt::sqlca().rollback();
}

// The numbers the desk works with are read off the grids: a card number, an
// order number made from the clock, a telephone number. Each grid column
// that shows one is wide enough for it in the font it is drawn with.
TEST_F(GridDefinitions, CardOrderAndTelephoneNumbersFitTheirColumns)
{
    const struct {
        const char* inName;
        const char* widest;
    } kinds[] = {{"卡号", "88888888"}, {"会员号", "88888888"}, {"单号", "88888888888888"}, {"电话", "88888888888"}};
    int checked = 0;
    for (const QString& name : kit::registerDefinitions()) {
        const std::shared_ptr<const rt::dw::Definition> def = rt::dw::findDefinition(name);
        if (!def || def->presentation() != QLatin1String("grid")) continue;
        rt::DataWindow dw;
        dw.SetDataObject(name);
        auto* view = dw.findChild<QTableView*>();
        if (!view) continue;
        const QStringList columns = testing_support::shownColumns(dw);
        for (int c = 0; c < columns.size(); ++c) {
            for (const auto& kind : kinds) {
                if (!columns[c].contains(QString::fromUtf8(kind.inName))) continue;
                const rt::dw::Object* o = def->object(columns[c]);
                ASSERT_NE(o, nullptr);
                const int need =
                    QFontMetrics(rt::dw::objectFont(o->props)).horizontalAdvance(QString::fromLatin1(kind.widest));
                EXPECT_GE(view->columnWidth(c), need + 6) << name.toStdString() << " " << columns[c].toStdString();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// Every receipt's labels print whole on the 32-cell roll: a label split over
// two lines ("充值金" above "额：") reads as two words. Each receipt form,
// with a row, printed as the receipt printer prints it.
TEST_F(GridDefinitions, EveryReceiptPrintsEachLabelOnOneLine)
{
    int receipts = 0;
    for (const QString& name : kit::registerDefinitions()) {
        if (!name.endsWith(QLatin1String("_receipt"))) continue;
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<const rt::dw::Definition> def = rt::dw::findDefinition(name);
        ASSERT_NE(def, nullptr);
        rt::DataStore form(name);
        // A row with a value in every column: a label has room up to the
        // value after it only.
        const long row = form.InsertRow(0);
        for (const rt::dw::Column& c : def->columns)
            form.SetItem(row, c.name,
                         c.type == rt::dw::ColType::Text ? QVariant(QStringLiteral("会员")) : QVariant(QStringLiteral("1")));
        QStringList labels;
        for (const rt::dw::Object& o : def->objects)
            if (o.type == QLatin1String("text") && !o.props.get(QStringLiteral("text")).trimmed().isEmpty()) {
                labels << o.props.get(QStringLiteral("text")).trimmed();
                // Shown whatever the receipt hides of them.
                form.Modify(o.name + QStringLiteral(".visible=1"));
            }
        const QStringList lines = rt::dw::receiptLines(form);
        for (const QString& label : labels)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(label); }))
                << label.toStdString() << "\n"
                << lines.join(QLatin1Char('\n')).toStdString();
        ++receipts;
    }
    EXPECT_GE(receipts, 3);
}
