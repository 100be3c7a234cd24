#pragma once
// The desks' data on a fresh database, with no module registered: card
// types of each kind and hand tags, and cards in use with password "123".
// The front desk's window tests start from the same data.
#include "club_fixture.h"

#include "runtime/core/secrets.h"

namespace club_testing {

class DeskTest : public ClubTest {
protected:
    void SetUp() override
    {
        ClubTest::SetUp();
        exec(QStringLiteral("INSERT INTO card_type (type_name, uses, card_kind) VALUES "
                            "('次卡', 10, '记次'), ('月卡', 0, '记时'), ('次月卡', 10, '记时记次'), ('储值卡', 0, NULL)"));
        exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A01', '空闲'), ('A02', '空闲'), ('A03', '在用')"));
    }
    // A card in use of a type, with its counted visits, end date (null when
    // invalid) and password "123".
    void addCard(const QString& no, const QString& type, qint64 visits = 0, const QDate& end = QDate(),
                 const QString& state = QStringLiteral("启用"))
    {
        static const QString hash = rt::hashPassword(QStringLiteral("123"));
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 卡类型, 卡状态, visit_count, 截止日期, card_password) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {no, type, state.isEmpty() ? rt::Bind() : rt::Bind(state), rt::Bind(qlonglong(visits)),
              end.isValid() ? rt::Bind(QDateTime(end, QTime(23, 59, 0))) : rt::Bind(), hash});
    }
    static QString tag(const QString& id) { return one(QStringLiteral("SELECT status FROM hand_tag WHERE id = ?"), {id}); }
    static qint64 visits(const QString& no)
    {
        return one(QStringLiteral("SELECT visit_count FROM member_card WHERE 会员卡号 = ?"), {no}).toLongLong();
    }
    static int visitRows(const QString& no)
    {
        return one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 会员卡号 = ?"), {no}).toInt();
    }
    static int openVisits(const QString& no)
    {
        return one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL"), {no}).toInt();
    }
};

} // namespace club_testing
