// The reminders opened at 100,000 cards and the visitor reports over a year
// of visits, each in turn with its statement and the same arguments stepped
// raw on a connection of its own, every value typed as the grid types it.
#include "delivered_db.h"
#include "raw_db.h"
#include "support.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "reports/reminders.h"
#include "reports/reports.h"
#include "runtime/core/period_sql.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kCards = bench::scaled(100000), kVisitors = bench::scaled(100000);
// The reminders count from here: the birthdays' days run over the year end.
const QDate kToday(2026, 12, 28);
constexpr double kBirthdayDays = 7;
// The cards end over forty years, as those of a club that has issued
// 100,000 cards: a month's expiry reminder lists about 200 of them, a
// year's about 2,500.
constexpr int kEndDays = 14600;

struct Club {
    QString file, error;
    std::unique_ptr<bench::RawDb> raw;
    Club();
};

Club::Club()
{
    file = bench::deliveredCopyFile(&error);
    if (file.isEmpty()) return;
    raw = std::make_unique<bench::RawDb>(file);
    bench::RawDb& db = *raw;
    const bool ok = db.ok() && db.exec("BEGIN", &error)
        && db.fill(
            "INSERT INTO member_card (会员卡号, 会员姓名, 会员生日, 卡类型, 卡状态, 截止日期) VALUES (?, ?, ?, '储值卡', "
            "'启用', ?)",
            kCards,
            [](bench::RawStatement& q, int i) {
                q.bind(1, QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')))
                    .bind(2, QStringLiteral("会员%1").arg(i))
                    .bind(3, QDate(1960, 1, 1).addDays((i * 7919) % 18000).toString(Qt::ISODate))
                    .bind(4, QDate(2000, 1, 1).addDays((i * 31) % kEndDays).toString(Qt::ISODate));
            },
            &error)
        && db.fill(
            "INSERT INTO visitor (客户编号, 客户姓名, 访问时间, 会籍顾问) VALUES (?, ?, ?, ?)", kVisitors,
            [](bench::RawStatement& q, int i) {
                const qint64 seconds = 366LL * 24 * 3600 * i / kVisitors;
                q.bind(1, QStringLiteral("V%1").arg(i, 7, 10, QLatin1Char('0')))
                    .bind(2, QStringLiteral("客户%1").arg(i))
                    .bind(3,
                          QDateTime(QDate(2024, 1, 1), QTime(0, 0))
                              .addSecs(seconds)
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .bind(4, QStringLiteral("顾问%1").arg(i % 10));
            },
            &error)
        && db.exec("UPDATE reminder_setting SET switch = 't', threshold = 7 WHERE entry = 1;"
                   "UPDATE reminder_setting SET switch = 't', threshold = 30 WHERE entry = 2;"
                   "COMMIT",
                   &error)
        && bench::connectShared(file, &error);
    if (!ok && error.isEmpty()) error = db.error();
    reports::registerReports(rt::classes());
    kit::registerDefinitions();
    rt::serverClock() = [] { return QDateTime(kToday, QTime(9, 0)); };
}

Club* club(benchmark::State& state) { return bench::fixture<Club>(state); }

// The expiry reminder looks this many days ahead.
bool setExpiryDays(Club& c, int days)
{
    const QByteArray sql = QStringLiteral("UPDATE reminder_setting SET threshold = %1 WHERE entry = 2").arg(days).toUtf8();
    return c.raw->exec(sql.constData(), &c.error);
}

// The layer and the raw statement in turn, each listing the same rows.
template <class Layer>
void pairWithRaw(benchmark::State& state, Club& c, const char* object, const QVariantList& args, Layer&& layer)
{
    const auto def = rt::dw::findDefinition(QString::fromLatin1(object));
    if (!def) return state.SkipWithError("no definition");
    long shown = 0, raw = 0;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        const auto layerSide = [&] { return layer(&shown); };
        const auto rawSide = [&] {
            const QString error = bench::retrieveRawRead(*c.raw, *def, args, &raw);
            return !error.isEmpty() ? error : raw == shown || shown == 0 ? QString() : QStringLiteral("rows differ");
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
    state.counters["rows"] = double(shown);
}

// The reminder window opened and closed, as the operator opens it (the
// expiry reminder looking expiryDays ahead), against its statement raw.
void BM_Reminder(benchmark::State& state, const char* window, const char* object, int expiryDays, QVariantList args)
{
    Club* c = club(state);
    if (!c) return;
    if (!setExpiryDays(*c, expiryDays)) return state.SkipWithError(c->error.toStdString().c_str());
    pairWithRaw(state, *c, object, args, [&](long* rows) {
        rt::Window* w = rt::openWindow(QString::fromLatin1(window));
        auto* dw = w ? w->findChild<rt::DataWindow*>(QStringLiteral("dw_1")) : nullptr;
        *rows = dw ? dw->RowCount() : 0;
        if (w) w->closeWindow();
        return *rows < 1 ? QStringLiteral("nothing listed") : QString();
    });
}

// A visitor report's grid retrieving one month, as its window does, against
// its statement raw.
void BM_Visitors(benchmark::State& state, const char* object, QVariantList args)
{
    Club* c = club(state);
    if (!c) return;
    grid::wfc_u_dw dw;
    dw.SetDataObject(QString::fromLatin1(object));
    QString dbError;
    dw.onDbError = [&dbError](long code, const QString& text, const QString&, rt::Buffer, long) {
        dbError = QStringLiteral("database error %1: %2").arg(code).arg(text);
        return 1;
    };
    pairWithRaw(state, *c, object, args, [&](long* rows) {
        *rows = kit::retrieveGrid(&dw, args);
        return !dbError.isEmpty() ? dbError : *rows < 1 ? QStringLiteral("nothing found") : QString();
    });
}

QVariantList birthdayArgs()
{
    const reports::BirthdayDays w = reports::birthdayDays(kToday, kBirthdayDays);
    return {w.firstFrom, w.firstTo, w.thenFrom, w.thenTo};
}
QVariantList expiryArgs(int days)
{
    const reports::Period p = reports::expiryPeriod(kToday, days);
    return {p.start, p.end};
}
QVariantList june(QVariantList after = {})
{
    return QVariantList{rt::dayStart(QDate(2024, 6, 1)), rt::dayEnd(QDate(2024, 6, 30))} + after;
}

const bool registered = [] {
    using benchmark::RegisterBenchmark;
    const auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
    };
    timed(RegisterBenchmark("BM_Reminder/birthday", BM_Reminder, "w_member_birthday_tixing", "d_member_birthday_tixing", 30,
                            birthdayArgs()));
    for (const int days : {30, 365})
        timed(RegisterBenchmark(("BM_Reminder/expiry/" + std::to_string(days) + "days").c_str(), BM_Reminder,
                                "w_member_card_daoqi_tixing", "d_member_card_daoqi_tixing", days, expiryArgs(days)));
    timed(RegisterBenchmark("BM_Visitors/period", BM_Visitors, "d_visitor_period", june()));
    timed(RegisterBenchmark("BM_Visitors/consultant", BM_Visitors, "d_visitor_consultant", june({QStringLiteral("顾问3")})));
    return true;
}();

} // namespace
