#pragma once
// The cards module on a fresh database, with a few cards to work on.
#include "club/club_fixture.h"

#include "cards/cards.h"
#include "runtime/core/money.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "support/testenv.h"
#include "support/ui.h"

namespace cards_testing {

class CardsTest : public testing_support::WithWindows<club_testing::ClubTest> {
protected:
    void SetUp() override
    {
        WithWindows::SetUp();
        cards::registerCards(rt::classes());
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
};

} // namespace cards_testing
