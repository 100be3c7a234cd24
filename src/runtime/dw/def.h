#pragma once
// The definition of a data object (d_…): its query, columns, bands and the
// objects drawn in them. Properties are kept as text under the names the
// grid's Describe and Modify use ("x", "width", "font.face", "edit.style",
// "values", "dddw.name" …), so any of them can be read or changed by name.
// A property may be "value~texpression": the expression is evaluated per row.
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace rt::dw {

enum class ColType { Text, Long, Decimal, Money, Date, DateTime, Time };

// Ordered property map; keys are lower case, values as normalizeProperty() spells them.
class Props {
public:
    QString get(const QString& key, const QString& dflt = QString()) const;
    bool has(const QString& key) const;
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    int getInt(const QString& key, int dflt = 0) const;
    const std::vector<std::pair<QString, QString>>& items() const { return items_; }

private:
    std::vector<std::pair<QString, QString>> items_;
};

struct Column {
    QString name;
    QString dbName; // table.column in the query, for updates
    ColType type = ColType::Text;
    QString typeText; // as written: "char(20)", "long", "money", "decimal(2)" …
    int length = 0;   // of char columns
    bool key = false;
    bool updatable = false;
    QString initial;    // initial value of an inserted row ("today", "0", text)
    QString validation; // rule expression; "" none
    QString validationMsg;
    bool required = false;
};

struct Object {
    QString name;
    QString type; // column, text, compute, line, rectangle, ellipse, picture, button, groupbox
    QString band; // header, detail, summary, footer, header.1, trailer.1 …
    Props props;
};

struct Argument {
    QString name;
    QString type; // string, number, date, datetime, time, decimal, money, stringlist …
};

struct Group {
    QStringList by; // column names
    bool newPage = false;
    bool resetPageCount = false;
};

class Definition {
public:
    QString name;
    QString sql; // with :name retrieval arguments
    // A period that may hold most of its table: the query reading the table
    // whole, and the test of the arguments that chooses it (rt::expandDateSql).
    QString scanSql, scanTest;
    // The date columns its periods read ("table.column").
    QStringList periodColumns;
    // A count of the rows its period leaves out that its other conditions
    // take (rows no period places), read with the same arguments; empty for
    // a query without a period or one that lists those rows itself. Made
    // from the query (rt::periodCountsSql).
    QString unplacedSql;
    // The same count of the rows the period takes by their day alone on a
    // day it cuts (a sale without its moment), made the same way.
    QString wholeSql;
    std::vector<Argument> arguments;
    std::vector<Column> columns;
    std::vector<Object> objects; // in drawing order
    std::vector<Group> groups;
    QString updateTable;
    Props dw; // DataWindow-level: processing, units, color, header.height, print.* …

    // The definition as text (JSON) and back.
    QByteArray toSyntax() const;
    static std::shared_ptr<Definition> fromSyntax(const QByteArray& text, QString* error = nullptr);

    int columnIndex(const QString& name) const; // 0-based, -1 when none; case-insensitive
    int objectIndex(const QString& name) const;
    Object* object(const QString& name);
    const Object* object(const QString& name) const;
    const Object* columnObject(int column) const; // the column's drawn object, or null
    QString presentation() const;                 // grid, tabular, freeform, group
    int bandHeight(const QString& band) const;
    QStringList bandNames() const; // header, header.1 …, detail, trailer.N …, summary, footer
};

// The one table of properties the grid knows: what an unset one answers
// (null when the grid does not know it), and the engine's own spelling of a
// value: yes/no properties "yes"/"no" whatever case was written, visible
// "1"/"0" (also for true/false), zoom and scales without their "%", edit
// styles in lower case. The expression after a tab is kept as written.
const char* propertyDefault(bool dataWindowLevel, const QString& key);
QString normalizeProperty(const QString& key, const QString& value);
// The keys of that table: of the data window or of an object.
QStringList knownProperties(bool dataWindowLevel);

// A key of a definition file other than a property, and where it stands:
// "" the file itself, "table", "table.arguments", "table.columns", "groups",
// "objects". The loader reads and writes these keys only through this table
// (docs/grid-definitions.md describes them).
struct SyntaxKey {
    const char* within;
    const char* key;
};
std::span<const SyntaxKey> syntaxKeys();

ColType parseColType(const QString& typeText, int* length = nullptr);
QString colTypeName(ColType t); // "char", "long", "decimal", "money", "date", "datetime", "time"

// Named definitions: registered by modules (usually from their Qt resources
// under :/dw/<name>.json) and looked up by SetDataObject.
void registerDefinition(const QString& name, const QByteArray& syntax);
std::shared_ptr<const Definition> findDefinition(const QString& name);

// SQL with :name arguments turned into positional placeholders, and the
// argument index of each placeholder in order. Quoted text and comments are
// left alone; an unknown :name is an error (*error set).
QString positionalSql(const QString& sql, const std::vector<Argument>& args, std::vector<int>* order,
                      QString* error = nullptr);

} // namespace rt::dw
