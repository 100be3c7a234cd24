/*
 * Holds the model behind a data window: property lists, column types, the definition with its JSON
 * form, a registry of definitions by name, and the rewriting of named SQL arguments to positional
 * ones. Text enters through registerDefinition or a resource file, is parsed by
 * Definition::fromSyntax on the first findDefinition, and is then shared as a const object.
 * Property values pass through normalizeProperty on their way in, so later readers meet one
 * spelling of yes/no, flags and percentages. fromSyntax and findDefinition call each other when a
 * definition borrows another's query, so the registry lock is recursive and names being read are
 * tracked. positionalSql stands apart and needs just a query and its argument list.
 */
#include "runtime/dw/def.h"

#include "runtime/core/period_sql.h"
#include "runtime/core/schema_dates.h"
#include "runtime/files.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <string_view>

namespace rt::dw {

// ---- Props ------------------------------------------------------------

QString Props::get(const QString& key, const QString& dflt) const
{
    // The first entry whose key matches without regard to case decides. A key stored with an empty
    // value returns that empty value, not dflt.
    for (const auto& [k, v] : items_)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
    return dflt;
}

bool Props::has(const QString& key) const
{
    for (const auto& [k, v] : items_)
        if (k.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void Props::set(const QString& key, const QString& value)
{
    // Normalized before storing, so set("print.preview", "TRUE") is read back as "yes".
    const QString normal = normalizeProperty(key, value);
    // An existing entry keeps its place and its key spelling and only takes the new value; a new
    // key goes to the end in lower case. This keeps set from adding a second entry that differs
    // only in case.
    for (auto& [k, v] : items_)
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = normal;
            return;
        }
    items_.emplace_back(key.toLower(), normal);
}

// ---- the property table -------------------------------------------------

namespace {

// How normalizeProperty treats a value: Text is left as it is, YesNo becomes yes or no, Flag
// becomes 1 or 0, Percent loses its sign or quotes, Lower is lower-cased.
enum class Kind { Text, YesNo, Flag, Percent, Lower };

// One row of the property tables. The strings are literals, so pointers to a row or to its default
// stay valid for the whole run.
struct PropInfo {
    const char* key;
    // Default as text, in the form normalizeProperty would leave it: "no" for a YesNo row, "0" or
    // "1" for a Flag row.
    const char* dflt;
    Kind kind;
};

// DataWindow-level properties.
const PropInfo kDwProps[] = {
    {"units", "0", Kind::Text},
    {"zoom", "100", Kind::Percent},
    {"color", "16777215", Kind::Text},
    {"processing", "1", Kind::Text},
    {"print.orientation", "0", Kind::Text},
    {"print.paper.size", "9", Kind::Text},
    {"print.margin.left", "110", Kind::Text},
    {"print.margin.right", "110", Kind::Text},
    {"print.margin.top", "96", Kind::Text},
    {"print.margin.bottom", "96", Kind::Text},
    {"print.scale", "100", Kind::Percent},
    {"print.copies", "1", Kind::Text},
    {"print.page.range", "", Kind::Text},
    {"print.page.rangeinclude", "0", Kind::Text},
    {"print.collate", "yes", Kind::YesNo},
    {"print.filename", "", Kind::Text},
    {"print.documentname", "", Kind::Text},
    {"print.preview", "no", Kind::YesNo},
    {"print.preview.zoom", "100", Kind::Percent},
    {"print.preview.rulers", "no", Kind::YesNo},
    {"print.duplex", "1", Kind::Text},
    {"print.prompt", "no", Kind::YesNo},
    {"print.buttons", "no", Kind::YesNo},
    {"print.printername", "", Kind::Text},
    {"header.color", "536870912", Kind::Text},
    {"detail.color", "536870912", Kind::Text},
    {"summary.color", "536870912", Kind::Text},
    {"footer.color", "536870912", Kind::Text},
    {"header.height", "72", Kind::Text},
    {"detail.height", "76", Kind::Text},
    {"summary.height", "0", Kind::Text},
    {"footer.height", "0", Kind::Text},
    {"readonly", "no", Kind::YesNo},
    {"grid.lines", "0", Kind::Text},
    {"selected", "", Kind::Text},
    {"table.filter", "", Kind::Text},
    {"table.sort", "", Kind::Text},
    {"horizontalscrollposition", "0", Kind::Text},
    {"verticalscrollposition", "0", Kind::Text},
    {"verticalscrollmaximum", "0", Kind::Text},
};

// Properties of objects (columns, texts, computed fields, drawings).
const PropInfo kObjectProps[] = {
    {"x", "0", Kind::Text},
    {"y", "0", Kind::Text},
    {"width", "0", Kind::Text},
    {"height", "0", Kind::Text},
    {"visible", "1", Kind::Flag},
    {"text", "", Kind::Text},
    {"color", "0", Kind::Text},
    {"background.color", "536870912", Kind::Text},
    {"background.mode", "1", Kind::Text},
    {"border", "0", Kind::Text},
    {"alignment", "0", Kind::Text},
    {"font.face", "宋体", Kind::Text},
    {"font.height", "-9", Kind::Text},
    {"font.weight", "400", Kind::Text},
    {"font.italic", "0", Kind::Flag},
    {"font.underline", "0", Kind::Flag},
    {"font.charset", "134", Kind::Text},
    {"format", "[general]", Kind::Text},
    {"edit.style", "edit", Kind::Lower},
    {"edit.limit", "0", Kind::Text},
    {"protect", "0", Kind::Flag},
    {"tabsequence", "0", Kind::Text},
    {"expression", "", Kind::Text},
    {"x1", "0", Kind::Text},
    {"y1", "0", Kind::Text},
    {"x2", "0", Kind::Text},
    {"y2", "0", Kind::Text},
    {"pen.width", "1", Kind::Text},
    {"pen.color", "0", Kind::Text},
    {"pen.style", "0", Kind::Text},
    {"brush.color", "16777215", Kind::Text},
    {"brush.hatch", "6", Kind::Text},
    {"filename", "", Kind::Text},
    {"values", "", Kind::Text},
    {"dddw.name", "", Kind::Text},
    {"dddw.displaycolumn", "", Kind::Text},
    {"dddw.datacolumn", "", Kind::Text},
    {"checkbox.on", "", Kind::Text},
    {"checkbox.off", "", Kind::Text},
    {"checkbox.text", "", Kind::Text},
    {"radiobuttons.columns", "1", Kind::Text},
    {"tag", "", Kind::Text},
    {"pointer", "arrow!", Kind::Text},
    {"slideup", "no", Kind::YesNo},
    {"slideleft", "no", Kind::YesNo},
    {"resizeable", "0", Kind::Flag},
    {"moveable", "0", Kind::Flag},
    {"criteria.required", "no", Kind::YesNo},
    {"edit.displayonly", "no", Kind::YesNo},
    {"edit.autoselect", "no", Kind::YesNo},
    {"ddlb.allowedit", "no", Kind::YesNo},
    {"dddw.allowedit", "no", Kind::YesNo},
    {"edit.password", "no", Kind::YesNo},
    {"dddw.vscrollbar", "no", Kind::YesNo},
};

const PropInfo* findProp(const PropInfo* table, size_t n, const QString& key)
{
    for (size_t i = 0; i < n; ++i)
        if (key.compare(QLatin1String(table[i].key), Qt::CaseInsensitive) == 0) return &table[i];
    return nullptr;
}

// Looks a key up without knowing which level it belongs to, the object table first. "color" stands
// in both tables and is Text in both, so the order does not matter today; a key added to both with
// different kinds would be normalized by its object kind.
const PropInfo* findAny(const QString& key)
{
    if (const PropInfo* p = findProp(kObjectProps, std::size(kObjectProps), key)) return p;
    return findProp(kDwProps, std::size(kDwProps), key);
}

} // namespace

QStringList knownProperties(bool dataWindowLevel)
{
    QStringList keys;
    if (dataWindowLevel)
        for (const PropInfo& p : kDwProps) keys << QLatin1String(p.key);
    else
        for (const PropInfo& p : kObjectProps) keys << QLatin1String(p.key);
    return keys;
}

// Null means the key is not in the table of that level, while an empty string is a real default.
// Callers have to tell the two apart, as bandHeight does before it converts the text.
const char* propertyDefault(bool dataWindowLevel, const QString& key)
{
    const PropInfo* p = dataWindowLevel ? findProp(kDwProps, std::size(kDwProps), key)
                                        : findProp(kObjectProps, std::size(kObjectProps), key);
    return p ? p->dflt : nullptr;
}

// Brings a property value to the one spelling its kind allows. Unknown keys, Text keys and values
// that do not fit their kind come back untouched, so nothing a user wrote is lost.
QString normalizeProperty(const QString& key, const QString& value)
{
    const PropInfo* p = findAny(key);
    if (!p || p->kind == Kind::Text) return value;
    // A value may carry an expression after a tab. Only the part before the tab is normalized; the
    // tail keeps its tab and is put back unchanged, so "True<TAB>if(a,1,0)" on a YesNo key becomes
    // "yes<TAB>if(a,1,0)".
    const qsizetype tab = value.indexOf(QLatin1Char('\t'));
    QString head = tab < 0 ? value : value.left(tab);
    const QString tail = tab < 0 ? QString() : value.mid(tab);
    QString t = head.trimmed();
    bool quoted = false;
    // One pair of matching quotes is taken off for the comparison. The size check keeps a lone
    // quote character from counting as both its own opening and closing.
    if (t.size() >= 2 && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')) && t.back() == t.front()) {
        t = t.mid(1, t.size() - 2).trimmed();
        quoted = true;
    }
    const QString low = t.toLower();
    const bool yes = low == QLatin1String("yes") || low == QLatin1String("true") || low == QLatin1String("1");
    const bool no = low == QLatin1String("no") || low == QLatin1String("false") || low == QLatin1String("0");
    switch (p->kind) {
    case Kind::YesNo:
        if (yes || no) return (yes ? QStringLiteral("yes") : QStringLiteral("no")) + tail;
        break;
    case Kind::Flag:
        if (yes || no) return (yes ? QStringLiteral("1") : QStringLiteral("0")) + tail;
        break;
    case Kind::Percent:
        // "80%" and a quoted "80%" both become 80. A quoted 80 loses its quotes in the next test,
        // and a bare 80 falls through and is returned as it came.
        if (t.endsWith(QLatin1Char('%'))) return t.chopped(1).trimmed() + tail;
        if (quoted) return t + tail;
        break;
    // Works on head, not on the unquoted text, so quotes and surrounding spaces survive here.
    case Kind::Lower: return head.toLower() + tail;
    case Kind::Text: break;
    }
    return value;
}

void Props::remove(const QString& key)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->first.compare(key, Qt::CaseInsensitive) == 0) {
            // The erase invalidates the iterator, so the loop must end here.
            items_.erase(it);
            return;
        }
}

// Reads a property as a whole number. Quotes are dropped, so a value of "120" with its quotes and
// an expression behind a tab gives 120. A missing key, an empty text, or one such as 1.5 that is
// not an integer gives dflt.
int Props::getInt(const QString& key, int dflt) const
{
    bool ok = false;
    QString v = get(key);
    // "value<TAB>expr" (or "value~texpr" as written): the value before it is the default.
    qsizetype tilde = v.indexOf(QLatin1Char('\t'));
    if (tilde < 0) tilde = v.indexOf(QLatin1String("~t"));
    if (tilde >= 0) v = v.left(tilde);
    const int n = v.trimmed().remove(QLatin1Char('"')).toInt(&ok);
    return ok ? n : dflt;
}

// ---- types ------------------------------------------------------------

ColType parseColType(const QString& typeText, int* length)
{
    // Types are recognized by how they begin, so "char(20)" and "integer" match without being
    // listed in full. Text that matches nothing is treated as Text.
    const QString t = typeText.trimmed().toLower();
    if (length) {
        // Only a single number in parentheses counts as a length: "char(20)" gives 20, while
        // "decimal(10,2)" does not match and gives 0, the same as no length at all.
        static const QRegularExpression num(QStringLiteral("\\((\\d+)\\)"));
        const auto m = num.match(t);
        *length = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    if (t.startsWith(QLatin1String("char")) || t.startsWith(QLatin1String("varchar"))
        || t.startsWith(QLatin1String("string")) || t.startsWith(QLatin1String("text")))
        return ColType::Text;
    if (t.startsWith(QLatin1String("long")) || t.startsWith(QLatin1String("int")) || t.startsWith(QLatin1String("ulong")))
        return ColType::Long;
    if (t.startsWith(QLatin1String("money"))) return ColType::Money;
    if (t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("number"))
        || t.startsWith(QLatin1String("real")) || t.startsWith(QLatin1String("double")))
        return ColType::Decimal;
    // The longer names must be tested before their prefixes. With "date" first, "datetime" would
    // become a Date, and with "time" first, "timestamp" would become a Time.
    if (t.startsWith(QLatin1String("datetime")) || t.startsWith(QLatin1String("timestamp"))) return ColType::DateTime;
    if (t.startsWith(QLatin1String("date"))) return ColType::Date;
    if (t.startsWith(QLatin1String("time"))) return ColType::Time;
    return ColType::Text;
}

// The name written for a column that has no type text of its own. parseColType reads each of these
// names back to the same type, and the two must stay in step.
QString colTypeName(ColType t)
{
    switch (t) {
    case ColType::Text: return QStringLiteral("char");
    case ColType::Long: return QStringLiteral("long");
    case ColType::Decimal: return QStringLiteral("decimal");
    case ColType::Money: return QStringLiteral("money");
    case ColType::Date: return QStringLiteral("date");
    case ColType::DateTime: return QStringLiteral("datetime");
    case ColType::Time: return QStringLiteral("time");
    }
    return QString();
}

// ---- Definition -------------------------------------------------------

namespace {

// The levels of the JSON file at which a key may stand. A key is looked up together with its
// level, because a word such as "name" or "type" occurs at several of them.
constexpr const char* kFile = "";
constexpr const char* kTable = "table";
constexpr const char* kArguments = "table.arguments";
constexpr const char* kColumns = "table.columns";
constexpr const char* kGroups = "groups";
constexpr const char* kObjects = "objects";

// The keys of a definition file, the properties apart.
constexpr SyntaxKey kSyntaxKeys[] = {
    {kFile, "name"},          {kFile, "datawindow"},       {kFile, "table"},
    {kFile, "groups"},        {kFile, "objects"},          {kTable, "select"},
    {kTable, "update"},       {kTable, "arguments"},       {kTable, "columns"},
    {kArguments, "name"},     {kArguments, "type"},        {kColumns, "name"},
    {kColumns, "dbname"},     {kColumns, "type"},          {kColumns, "key"},
    {kColumns, "update"},     {kColumns, "required"},      {kColumns, "initial"},
    {kColumns, "validation"}, {kColumns, "validationmsg"}, {kGroups, "by"},
    {kGroups, "newpage"},     {kGroups, "resetpagecount"}, {kObjects, "type"},
    {kObjects, "name"},       {kObjects, "band"},          {kTable, "select_of"},
    {kTable, "unplaced"},     {kTable, "whole"},
};

// A key as the loader reads or writes it: one missing from kSyntaxKeys does
// not compile, so the table (and the page that describes it) holds every key.
consteval QLatin1String key(const char* within, const char* name)
{
    // Compared as string_view, so the characters count and not the pointer addresses.
    for (const SyntaxKey& k : kSyntaxKeys)
        if (std::string_view(k.within) == within && std::string_view(k.key) == name) return QLatin1String(name);
    // A consteval call must be a constant expression, and reaching a throw makes it none. That is
    // what turns a misspelled key, or one paired with the wrong level, into a compile error.
    throw "a key missing from kSyntaxKeys";
}

// Flattens a JSON scalar to property text: true becomes "1", 12.0 becomes "12", 0.1 stays "0.1".
// Null, arrays and objects become an empty string.
QString text(const QJsonValue& v)
{
    if (v.isString()) return v.toString();
    if (v.isBool()) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    return QString();
}

// Goes through Props::set, so values are normalized while loading: a JSON true on a YesNo key
// turns into "1" here and into "yes" there. The names in skip are matched with their exact case.
void readProps(const QJsonObject& o, Props& p, const QStringList& skip)
{
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!skip.contains(it.key())) p.set(it.key(), text(it.value()));
}

QJsonObject writeProps(const Props& p)
{
    QJsonObject o;
    for (const auto& [k, v] : p.items()) o.insert(k, v);
    return o;
}

} // namespace

std::span<const SyntaxKey> syntaxKeys() { return kSyntaxKeys; }

// Writes the definition as it stands in memory. The query is the expanded one, and one borrowed
// through select_of is written out in full, so the result no longer depends on the other
// definition. Empty texts and false column flags are left out, which fromSyntax reads back as the
// same empty or false values.
QByteArray Definition::toSyntax() const
{
    QJsonObject root;
    root.insert(key(kFile, "name"), name);
    root.insert(key(kFile, "datawindow"), writeProps(dw));
    QJsonObject table;
    table.insert(key(kTable, "select"), sql);
    if (!updateTable.isEmpty()) table.insert(key(kTable, "update"), updateTable);
    if (!unplacedSql.isEmpty()) table.insert(key(kTable, "unplaced"), unplacedSql);
    if (!wholeSql.isEmpty()) table.insert(key(kTable, "whole"), wholeSql);
    QJsonArray args;
    for (const Argument& a : arguments)
        args.append(QJsonObject{{key(kArguments, "name"), a.name}, {key(kArguments, "type"), a.type}});
    table.insert(key(kTable, "arguments"), args);
    QJsonArray cols;
    for (const Column& c : columns) {
        // The type text is kept as it was read, so a length such as char(20) survives a round
        // trip; the bare type name would lose it.
        QJsonObject o{{key(kColumns, "name"), c.name},
                      {key(kColumns, "type"), c.typeText.isEmpty() ? colTypeName(c.type) : c.typeText}};
        if (!c.dbName.isEmpty()) o.insert(key(kColumns, "dbname"), c.dbName);
        if (c.key) o.insert(key(kColumns, "key"), true);
        if (c.updatable) o.insert(key(kColumns, "update"), true);
        if (c.required) o.insert(key(kColumns, "required"), true);
        if (!c.initial.isEmpty()) o.insert(key(kColumns, "initial"), c.initial);
        if (!c.validation.isEmpty()) o.insert(key(kColumns, "validation"), c.validation);
        if (!c.validationMsg.isEmpty()) o.insert(key(kColumns, "validationmsg"), c.validationMsg);
        cols.append(o);
    }
    table.insert(key(kTable, "columns"), cols);
    root.insert(key(kFile, "table"), table);
    QJsonArray groupList;
    for (const Group& g : groups) {
        groupList.append(QJsonObject{{key(kGroups, "by"), QJsonArray::fromStringList(g.by)},
                                     {key(kGroups, "newpage"), g.newPage},
                                     {key(kGroups, "resetpagecount"), g.resetPageCount}});
    }
    if (!groupList.isEmpty()) root.insert(key(kFile, "groups"), groupList);
    QJsonArray objs;
    for (const Object& ob : objects) {
        // The properties go in first and type, name and band after them. QJsonObject::insert
        // replaces an existing key, so a property of the same name cannot displace these three.
        QJsonObject o = writeProps(ob.props);
        o.insert(key(kObjects, "type"), ob.type);
        o.insert(key(kObjects, "name"), ob.name);
        o.insert(key(kObjects, "band"), ob.band);
        objs.append(o);
    }
    root.insert(key(kFile, "objects"), objs);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Builds a definition from JSON, or returns null and, when error is given, a message for the user.
// Null comes from text that is no JSON object, a date rule that fails, a query that cannot be
// borrowed, or a column without a name. Other missing keys fall back to empty, false or a default.
std::shared_ptr<Definition> Definition::fromSyntax(const QByteArray& syntax, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(syntax, &pe);
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("数据窗口定义有误：%1（位置 %2）").arg(pe.errorString()).arg(pe.offset);
        return nullptr;
    }
    const QJsonObject root = doc.object();
    auto def = std::make_shared<Definition>();
    def->name = root.value(key(kFile, "name")).toString();
    readProps(root.value(key(kFile, "datawindow")).toObject(), def->dw, {});
    const QJsonObject table = root.value(key(kFile, "table")).toObject();
    def->sql = table.value(key(kTable, "select")).toString();
    def->updateTable = table.value(key(kTable, "update")).toString();
    for (const QJsonValue& a : table.value(key(kTable, "arguments")).toArray())
        def->arguments.push_back({a[key(kArguments, "name")].toString(), a[key(kArguments, "type")].toString()});
    // The date rules the query names, from the one place that writes them;
    // a period is two moments. Its counts are made from the query itself
    // (written out expanded, they are read back as they are).
    def->unplacedSql = table.value(key(kTable, "unplaced")).toString();
    def->wholeSql = table.value(key(kTable, "whole")).toString();
    // A brace marks date rules that still have to be expanded. A query without one skips this
    // whole block and keeps the unplaced and whole texts just read.
    if (def->sql.contains(QLatin1Char('{'))) {
        // The query as written has to be kept, because def->sql is replaced by its expansion below
        // while the later steps still look for the markers in the original.
        const QString select = def->sql;
        const bool period = select.contains(QLatin1String("{period"));
        // Takes the word after the marker: "{period a.paid_at}" yields a.paid_at. A column named
        // in several periods is listed once.
        static const QRegularExpression periods(QStringLiteral("\\{period\\s+([^\\s{}]+)"));
        for (const QRegularExpressionMatch& m : periods.globalMatch(select))
            if (!def->periodColumns.contains(m.captured(1))) def->periodColumns << m.captured(1);
        // Carries the first failure through the steps below. Each step runs only while it is
        // empty, so a later step neither works on a failed query nor replaces the first message.
        QString why;
        if (!def->unplacedSql.isEmpty() || !def->wholeSql.isEmpty())
            why = QStringLiteral("期间的计数由查询本身得出，不另写 unplaced 或 whole");
        if (why.isEmpty()) def->sql = expandDateSql(select, &why, &def->scanSql, &def->scanTest);
        // Every period says what it leaves out, but one whose query lists
        // those rows itself.
        const bool listed = std::all_of(def->periodColumns.begin(), def->periodColumns.end(), [&](const QString& c) {
            return select.contains(QStringLiteral("{unreadable %1").arg(c));
        });
        QString unplaced, whole;
        // The counts are derived from the unexpanded query and then expanded on their own. When
        // periodCountsSql returns false, unplacedSql stays empty, and the step below then leaves
        // wholeSql empty too.
        if (why.isEmpty() && period && !listed && periodCountsSql(select, &unplaced, &whole, &why))
            def->unplacedSql = expandDateSql(unplaced, &why);
        // The rows counted by their day alone, whatever their table: a day
        // kept beside a moment, or a day stored without its time.
        if (why.isEmpty() && !def->unplacedSql.isEmpty()) def->wholeSql = expandDateSql(whole, &why);
        // A query with a period needs both bounds among its arguments, under exactly these names
        // and with the type written exactly as datetime. Another case or a plain date is refused
        // when the definition is loaded, not when it is first run.
        for (const char* bound : {"period_start", "period_end"}) {
            if (!period || !why.isEmpty()) break;
            const auto a = std::find_if(def->arguments.begin(), def->arguments.end(),
                                        [&](const Argument& x) { return x.name == QLatin1String(bound); });
            if (a == def->arguments.end() || a->type != QLatin1String("datetime"))
                why = QStringLiteral("期间参数 %1 须是 datetime 类型").arg(QLatin1String(bound));
        }
        if (!why.isEmpty()) {
            if (error) *error = QStringLiteral("数据窗口定义有误：%1").arg(why);
            return nullptr;
        }
    }
    // A print twin reads what its screen definition reads: one query.
    if (const QString of = table.value(key(kTable, "select_of")).toString(); !of.isEmpty()) {
        const std::shared_ptr<const Definition> other = findDefinition(of);
        // Null also comes back when the definitions refer to each other in a circle, so that case
        // ends with this message as well.
        if (!other || other->sql.isEmpty()) {
            if (error) *error = QStringLiteral("数据窗口定义有误：没有可取查询的定义 %1").arg(of);
            return nullptr;
        }
        def->sql = other->sql;
        def->scanSql = other->scanSql;
        def->scanTest = other->scanTest;
        def->unplacedSql = other->unplacedSql;
        def->wholeSql = other->wholeSql;
        def->arguments = other->arguments;
    }
    for (const QJsonValue& v : table.value(key(kTable, "columns")).toArray()) {
        const QJsonObject o = v.toObject();
        Column c;
        c.name = o.value(key(kColumns, "name")).toString();
        if (c.name.isEmpty()) {
            if (error) *error = QStringLiteral("数据窗口定义有误：列没有名字");
            return nullptr;
        }
        c.dbName = o.value(key(kColumns, "dbname")).toString();
        // An absent type, or one that is not a string, counts as char. parseColType also fills in
        // the length.
        c.typeText = o.value(key(kColumns, "type")).toString(QStringLiteral("char"));
        c.type = parseColType(c.typeText, &c.length);
        // toBool accepts only a JSON true. A 1 or a "yes" counts as false for key, update and
        // required.
        c.key = o.value(key(kColumns, "key")).toBool();
        c.updatable = o.value(key(kColumns, "update")).toBool();
        c.required = o.value(key(kColumns, "required")).toBool();
        // Goes through text() so that an initial value may be written as a JSON number or boolean
        // too.
        c.initial = text(o.value(key(kColumns, "initial")));
        c.validation = o.value(key(kColumns, "validation")).toString();
        c.validationMsg = o.value(key(kColumns, "validationmsg")).toString();
        def->columns.push_back(c);
    }
    for (const QJsonValue& v : root.value(key(kFile, "groups")).toArray()) {
        Group g;
        for (const QJsonValue& b : v[key(kGroups, "by")].toArray()) g.by << b.toString();
        g.newPage = v[key(kGroups, "newpage")].toBool();
        g.resetPageCount = v[key(kGroups, "resetpagecount")].toBool();
        def->groups.push_back(g);
    }
    for (const QJsonValue& v : root.value(key(kFile, "objects")).toArray()) {
        const QJsonObject o = v.toObject();
        Object ob;
        // Lower-cased here because columnObject compares the type with its exact case.
        ob.type = o.value(key(kObjects, "type")).toString().toLower();
        ob.name = o.value(key(kObjects, "name")).toString();
        ob.band = o.value(key(kObjects, "band")).toString(QStringLiteral("detail")).toLower();
        // These three have fields of their own. Left among the properties they would exist twice,
        // and a changed field could disagree with its copy.
        readProps(o, ob.props, {key(kObjects, "type"), key(kObjects, "name"), key(kObjects, "band")});
        def->objects.push_back(std::move(ob));
    }
    return def;
}

// Position of a column by name, or -1. Names are tried first, so a column really called "#3" wins
// over the numbered form. With three columns "#3" gives 2, while "#0" and "#4" give -1.
int Definition::columnIndex(const QString& n) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
    // "#3" numbers a column from 1.
    if (n.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int k = n.mid(1).toInt(&ok);
        if (ok && k >= 1 && k <= int(columns.size())) return k - 1;
    }
    return -1;
}

int Definition::objectIndex(const QString& n) const
{
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].name.compare(n, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// The pointer leads into objects itself, so changes made through it change the definition. Do not
// hold it while objects are added or removed.
Object* Definition::object(const QString& n)
{
    const int i = objectIndex(n);
    return i < 0 ? nullptr : &objects[size_t(i)];
}

const Object* Definition::object(const QString& n) const
{
    const int i = objectIndex(n);
    return i < 0 ? nullptr : &objects[size_t(i)];
}

// The first object of type column that bears the column's name. Null for an index out of range,
// such as the -1 of columnIndex, and for a column that is not placed on any band.
const Object* Definition::columnObject(int column) const
{
    if (column < 0 || column >= int(columns.size())) return nullptr;
    for (const Object& o : objects)
        if (o.type == QLatin1String("column") && o.name.compare(columns[size_t(column)].name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Turns the processing code into a name: 1 is a grid, 0 is tabular, or group once the definition
// has groups. Anything else is returned in lower case, and a missing property counts as grid.
QString Definition::presentation() const
{
    const QString p = dw.get(QStringLiteral("processing"), QStringLiteral("grid")).toLower();
    if (p == QLatin1String("1")) return QStringLiteral("grid");
    if (p == QLatin1String("0")) return groups.empty() ? QStringLiteral("tabular") : QStringLiteral("group");
    return p;
}

int Definition::bandHeight(const QString& band) const
{
    const QString key = band.toLower() + QLatin1String(".height");
    const char* dflt = propertyDefault(true, key); // a group's header and trailer have none
    return dw.getInt(key, dflt ? QLatin1String(dflt).toInt() : 0);
}

// Bands from top to bottom, with groups nested: two groups give header, header.1, header.2,
// detail, trailer.2, trailer.1, summary, footer. Trailers run backwards because the inner group
// closes first.
QStringList Definition::bandNames() const
{
    QStringList out{QStringLiteral("header")};
    for (size_t i = 1; i <= groups.size(); ++i) out << QStringLiteral("header.%1").arg(i);
    out << QStringLiteral("detail");
    for (size_t i = groups.size(); i >= 1; --i) out << QStringLiteral("trailer.%1").arg(i);
    out << QStringLiteral("summary") << QStringLiteral("footer");
    return out;
}

// ---- named definitions ------------------------------------------------

namespace {
// Recursive: a definition read while it is found may name another's query.
QRecursiveMutex registryMutex;
// Parsed definitions by lower-case name. Like pending(), it hands out a reference to shared state,
// so hold registryMutex for as long as the map is used.
QHash<QString, std::shared_ptr<const Definition>>& named()
{
    static QHash<QString, std::shared_ptr<const Definition>> h;
    return h;
}
// Registered texts by lower-case name. They stay here after parsing; named() is looked at first.
QHash<QString, QByteArray>& pending()
{
    static QHash<QString, QByteArray> h;
    return h;
}
} // namespace

void registerDefinition(const QString& name, const QByteArray& syntax)
{
    QMutexLocker lock(&registryMutex);
    // Dropping the parsed copy makes the next findDefinition read the new text. Callers that still
    // hold the old definition keep it alive through their shared_ptr.
    named().remove(name.toLower());
    pending().insert(name.toLower(), syntax);
}

// Returns the parsed definition, reading it on first use from the registered text or else from the
// resource file. Null stands for an unknown name and for a text that does not parse. Failures are
// not stored, so the next call tries again.
std::shared_ptr<const Definition> findDefinition(const QString& name)
{
    QMutexLocker lock(&registryMutex);
    const QString key = name.trimmed().toLower();
    if (auto it = named().constFind(key); it != named().cend()) return *it;
    // Definitions that name each other's query in a circle are none.
    static QSet<QString> reading;
    // If a takes its query from b and b from a, the chain a, b, a stops here. b then fails for
    // want of a query, and a fails after it.
    if (reading.contains(key)) return nullptr;
    reading.insert(key);
    // Takes the name off again on every return below, failures included; otherwise one failed read
    // would block the name for good. It is declared after the lock and so runs while the mutex is
    // still held, which the shared set needs.
    const auto done = qScopeGuard([&] { reading.remove(key); });
    QByteArray syntax = pending().value(key);
    // An empty registered text counts as none, so the resource file is used then too.
    if (syntax.isEmpty()) {
        readFileBytes(QStringLiteral(":/dw/%1.json").arg(name.trimmed()), &syntax);
    }
    if (syntax.isEmpty()) return nullptr;
    std::shared_ptr<Definition> def = Definition::fromSyntax(syntax);
    if (!def) return nullptr;
    // A text without a name takes the one it was asked for by.
    if (def->name.isEmpty()) def->name = name.trimmed();
    named().insert(key, def);
    return def;
}

// ---- SQL arguments ----------------------------------------------------

QString positionalSql(const QString& sql, const std::vector<Argument>& args, std::vector<int>* order, QString* error)
{
    QString out;
    out.reserve(sql.size());
    order->clear();
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // Quoted text is copied whole, so a colon inside it, as in '10:mm', is not taken for an
        // argument.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for one quote inside the literal and does not end it:
                    // 'it''s :x' is a single literal.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // When the closing quote is missing, j stops at n. The qMin keeps the copy within the
            // text, and i then passes n and ends the loop.
            out += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            // The line break is not part of the comment. It is copied on the next turn as an
            // ordinary character, so the SQL after it stays on its own line.
            const qsizetype end = j < 0 ? n : j;
            out += QStringView(sql).mid(i, end - i);
            i = end;
            continue;
        }
        // An argument needs a letter or underscore after the colon and no colon before it. In
        // x::date the first colon is followed by another colon and the second is preceded by one,
        // so both are copied as they are.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))
            && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int found = -1;
            // The loop runs to the end, so of two arguments with the same name the later one is
            // taken.
            for (size_t a = 0; a < args.size(); ++a)
                if (args[a].name.compare(name, Qt::CaseInsensitive) == 0) found = int(a);
            if (found < 0) {
                if (error) *error = QStringLiteral("检索参数 :%1 没有定义").arg(name);
                // An empty result marks the failure. order may already hold the places found so
                // far and is not to be used then.
                return QString();
            }
            order->push_back(found);
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace rt::dw
