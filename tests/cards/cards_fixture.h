#pragma once
// The cards module on a fresh database, with a few cards to work on.
#include "support/testenv.h"
#include "support/ui.h"

#include "cards/cards.h"
#include "runtime/money.h"
#include "runtime/object.h"
#include "runtime/transaction.h"

namespace cards_testing {

class CardsTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        cards::registerCards(rt::classes());
        connectDatabase();
        loginAs(QStringLiteral("sys"));
    }
    // A card with a balance in fen and a state (null when empty).
    void addCard(const QString& no, qint64 balanceFen, const QString& state = QStringLiteral("启用"),
                 const QString& name = QStringLiteral("张三"))
    {
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) "
                                        "VALUES (?, ?, '储值卡', ?, ?)"),
                         {no, name, state.isEmpty() ? rt::Bind() : rt::Bind(state), rt::Bind(qlonglong(balanceFen))}),
                  0)
            << t.SQLErrText.toStdString();
        ASSERT_EQ(t.commit(), 0);
    }
    // The card's password as the club stores it.
    void setPassword(const QString& no, const QString& password)
    {
        exec(QStringLiteral("UPDATE member_card SET card_password = ? WHERE 会员卡号 = ?"),
             {testing_support::cachedHash(password), no});
    }
    static qint64 balance(const QString& no)
    {
        return one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = ?"), {no}).toLongLong();
    }
    static int moneyRows(const QString& no = {})
    {
        return one(no.isEmpty() ? QStringLiteral("SELECT count(*) FROM card_money")
                                : QStringLiteral("SELECT count(*) FROM card_money WHERE 会员卡号 = ?"),
                   no.isEmpty() ? rt::Binds{} : rt::Binds{no})
            .toInt();
    }
};

} // namespace cards_testing
