#pragma once
#include "runtime/dw/datacore_internal.h"

#include <map>
#include <unordered_map>

namespace rt {

namespace dw {
struct PrintedLayout;
}

// A statement with its named arguments made positional (positionalSql),
// for the text and the argument names it was made from.
struct PositionalSql {
    QString text;
    QStringList arguments;
    QString sql;
    std::vector<int> order;
};

struct DataCore::Private {
    std::shared_ptr<dw::Definition> def;
    QString dataObject;
    QString sql;
    QString filterText, sortText;
    dw::Expression filterExpr;
    bool filterParsed = false;
    QString pendingText;
    bool hasPending = false;
    std::map<QString, std::unique_ptr<DataCore>> children;        // by lower-case column name
    mutable std::unordered_map<QString, dw::Expression> computes; // by lower-case object name
    // Display text by data text, per column: code tables and drop-down lists.
    struct Lookup {
        quint64 revision = 0;
        QHash<QString, QString> display;
    };
    mutable std::unordered_map<int, Lookup> codeTables;
    // Generated update statements by shape, and the quoted column names.
    QHash<QByteArray, QString> statements;
    std::vector<PositionalSql> positional; // the statements Retrieve and the counts read
    QStringList quotedColumns;
    mutable std::shared_ptr<const dw::Pagination> pagination; // see pagination()
    // The layout the values were last fitted to, good while the rows and
    // this grid's layout stay as they were (layoutStamp, new on every change
    // of the layout but one of the print settings alone or of a text
    // printed once made wider): the values are not measured again.
    mutable std::shared_ptr<const dw::PrintedLayout> fitted;
    mutable quint64 fittedRows = 0, fittedLayout = 0;
    quint64 layoutStamp = 1;
    // Change flags of rows written by Update and not yet committed: put
    // back when the transaction ends without its COMMIT, so they can be
    // saved again.
    struct SavedFlags {
        ItemStatus status;
        dw::Items orig;
        bool hasOrig;
        dw::ModFlags mod;
    };
    std::unordered_map<quint64, SavedFlags> unconfirmed; // by row id
    std::vector<dw::DwRow> unconfirmedDeleted;
    std::shared_ptr<std::function<void(bool)>> onTransactionEnd;
    QString recordIdColumn;
};

} // namespace rt
