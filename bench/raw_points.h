#pragma once
// The points settings read raw, as club::readPointsSettings reads them: the
// four rows of points_setting by their part.
#include "club/settings.h"
#include "raw_db.h"

namespace bench {

// points: "SELECT switch, amount, basis FROM points_setting WHERE part = ?"
inline club::PointsSettings readPointsRaw(RawStatement& points)
{
    std::vector<QVariant> row;
    const auto text = [&](int i) {
        return row[size_t(i)].isValid() ? std::optional<QString>(row[size_t(i)].toString()) : std::nullopt;
    };
    const auto money = [&](int i) {
        return row[size_t(i)].isValid() ? std::optional<rt::Money>(rt::Money::fromFen(row[size_t(i)].toLongLong()))
                                        : std::nullopt;
    };
    club::PointsSettings s;
    if (points.bind(1, QStringLiteral("pair_1")).selectInto(row) == 0) {
        s.points_switch_1 = text(0);
        s.points_value_1 = money(1);
    }
    if (points.bind(1, QStringLiteral("pair_2")).selectInto(row) == 0) {
        s.points_switch_2 = text(0);
        s.points_value_2 = money(1);
    }
    if (points.bind(1, QStringLiteral("value_3")).selectInto(row) == 0) s.points_value_3 = money(1);
    if (points.bind(1, QStringLiteral("basis")).selectInto(row) == 0) s.points_basis = text(2);
    return s;
}

} // namespace bench
