#pragma once
// The club's rules on a fresh delivered database, with no module
// registered: nothing here may depend on a window or a registry name.
#include "support/database_test.h"

#include "runtime/core/transaction.h"

#include <optional>

namespace club_testing {

class ClubTest : public testing_support::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        connectDatabase();
    }
    // A card with a state (none: null), balance and points in fen, and a
    // stored password hash (none: null).
    void addCard(const QString& no, const std::optional<QString>& state = QStringLiteral("启用"), qint64 balance = 0,
                 qint64 points = 0, const std::optional<QString>& hash = std::nullopt)
    {
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, 卡积分, card_password) "
                            "VALUES (?, '张三', '储值卡', ?, ?, ?, ?)"),
             {no, state ? rt::Bind(*state) : rt::Bind(), rt::Bind(qlonglong(balance)), rt::Bind(qlonglong(points)),
              hash ? rt::Bind(*hash) : rt::Bind()});
    }
    // The card number length setting: its stored text, "<null>" for a null
    // value, nullptr for no row at all.
    void setLength(const char* value)
    {
        exec(QStringLiteral("DELETE FROM club_setting WHERE name = 'card_number_length'"));
        if (!value) return;
        const QString v = QString::fromUtf8(value);
        exec(QStringLiteral("INSERT INTO club_setting (name, value) VALUES ('card_number_length', ?)"),
             {v == QStringLiteral("<null>") ? rt::Bind() : rt::Bind(v)});
    }
    // The card's password as the club stores it.
    void setPassword(const QString& no, const QString& password)
    {
        exec(QStringLiteral("UPDATE member_card SET card_password = ? WHERE 会员卡号 = ?"),
             {testing_support::cachedHash(password), no});
    }
    // The stored password column, "<null>" for none.
    static QString stored(const QString& no)
    {
        return one(QStringLiteral("SELECT ifnull(card_password, '<null>') FROM member_card WHERE 会员卡号 = ?"), {no});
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

} // namespace club_testing
