/*
 * Answers and applies the textual property language of a DataCore, links cores to one set of rows,
 * and packs a core into bytes and back. Describe and Modify both cut their text with splitTop,
 * which keeps quoted and parenthesised parts whole, and strip quotes with unquote after the
 * cutting. Modify changes the definition in d_->def one statement at a time and ends with a single
 * round of follow-up work and one notification. ShareData puts a second core on this core's
 * RowSet, and shareSource_ marks that secondary until ShareDataOff gives it a set of its own.
 * GetFullState and SetFullState have to write and read the same fields in the same order.
 */
#include "runtime/dw/datacore_private.h"
#include "runtime/dw/render.h"

#include <QDataStream>
#include <QIODevice>

namespace rt {

using namespace rt::dw;

namespace {

// Splits "a b Evaluate('x y', 1)" at blanks outside quotes and parentheses.
QStringList splitTop(const QString& s)
{
    // Tokens keep their quotes and escapes as written; callers run unquote on the part they need.
    // With "create text(name=a band=header)" the blank inside the parentheses does not cut, so the
    // result is two tokens, create and text(name=a band=header).
    QStringList out;
    QString cur;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (!quote.isNull()) {
            cur += ch;
            // A tilde carries the next character along, so an escaped quote such as ~" does not
            // close the text. Both characters stay in the token for unquote to resolve.
            if (ch == QLatin1Char('~') && i + 1 < s.size())
                cur += s[++i];
            else if (ch == quote) {
                quote = QChar();
                // text="会员卡列表"border="0": a closing quote followed at once by
                // the next property ends the statement as a blank would.
                if (depth == 0 && i + 1 < s.size() && !s[i + 1].isSpace() && s[i + 1] != QLatin1Char(')')
                    && s[i + 1] != QLatin1Char(',') && s[i + 1] != QLatin1Char('=')) {
                    out << cur;
                    cur.clear();
                }
            }
            continue;
        }
        // The quote or parenthesis just seen is also appended to the token further down, since
        // createdObject and unquote look for them there.
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\''))
            quote = ch;
        else if (ch == QLatin1Char('('))
            ++depth;
        else if (ch == QLatin1Char(')'))
            --depth;
        // Runs of blanks give no empty tokens, because an empty cur is not added.
        if (ch.isSpace() && depth == 0) {
            if (!cur.isEmpty()) out << cur;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    // The last token has no blank after it and is added here; a quote left open simply runs to the
    // end of the text.
    if (!cur.isEmpty()) out << cur;
    return out;
}

// The text of a quoted Modify value: ~t is the tab before an expression.
QString unquote(const QString& v)
{
    // Only a value whose first and last characters are the same quote is unwrapped. A bare 120, a
    // single quote character or a pair such as 'a" comes back unchanged, escapes included.
    if (v.size() < 2 || (v.front() != QLatin1Char('\'') && v.front() != QLatin1Char('"')) || v.back() != v.front()) return v;
    QString out;
    const QString in = v.mid(1, v.size() - 2);
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A tilde at the very end has nothing to escape and is kept as a plain character.
        if (in[i] == QLatin1Char('~') && i + 1 < in.size()) {
            // Any character other than t, n and r stands for itself, so ~~ gives one tilde and ~'
            // gives a quote. For example '0~tif(a>1,1,0)' becomes 0, a tab, then the expression.
            const QChar n = in[++i];
            switch (n.unicode()) {
            case 't': out += QLatin1Char('\t'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            default: out += n; break;
            }
        } else {
            out += in[i];
        }
    }
    return out;
}

// Modify's statements: "a.b = c", "a.b= c" and "a.b =c" are one assignment.
QStringList modifyStatements(const QString& spec)
{
    QStringList tokens;
    for (const QString& t : splitTop(spec)) {
        // splitTop cuts "a.b = c" into a.b, = and c. The = is glued to a.b, and c then joins
        // because the last token ends in =. An empty value therefore has to be written with
        // quotes, as a.b='', or the next statement would be taken as its value.
        if (!tokens.isEmpty() && (t.startsWith(QLatin1Char('=')) || tokens.last().endsWith(QLatin1Char('='))))
            tokens.last() += t;
        else
            tokens << t;
    }
    return tokens;
}

// The object a "create type(name=… band=… prop=…)" statement describes;
// the error text when it cannot be made in def.
QString createdObject(const QString& body, const Definition& def, Object& ob)
{
    // body arrives as one token from splitTop, so the first parenthesis ends the type name and the
    // last character has to close the list. A body that starts with the parenthesis has no type
    // and is refused.
    const qsizetype open = body.indexOf(QLatin1Char('('));
    if (open <= 0 || !body.endsWith(QLatin1Char(')'))) return QStringLiteral("create 的语法不正确：%1").arg(body);
    ob.type = body.left(open).trimmed().toLower();
    static const QStringList kinds{"column",         "text",    "compute", "line",   "rectangle",
                                   "roundrectangle", "ellipse", "picture", "button", "groupbox"};
    if (!kinds.contains(ob.type)) return QStringLiteral("不能创建 %1 类的对象").arg(ob.type);
    // The detail band holds unless the list names another one.
    ob.band = QStringLiteral("detail");
    // The inside is cut by the same rules as a whole Modify text, but pieces are not glued
    // together here. A property has to be written name=value without blanks around the =, as
    // pieces without a name before an = are skipped.
    for (const QString& a : splitTop(body.mid(open + 1, body.size() - open - 2))) {
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const QString k = a.left(eq).trimmed().toLower();
        const QString v = unquote(a.mid(eq + 1).trimmed());
        // Name and band go into fields of the object rather than its property list, which is where
        // Describe and Modify look for them.
        if (k == QLatin1String("name"))
            ob.name = v;
        else if (k == QLatin1String("band"))
            ob.band = v.toLower();
        else
            ob.props.set(k, v);
    }
    // The made-up name counts the objects present: with 12 objects the new one becomes obj_13. It
    // can meet an existing name after objects were destroyed, so the duplicate test below covers
    // it too.
    if (ob.name.isEmpty()) ob.name = QStringLiteral("obj_%1").arg(def.objects.size() + 1);
    if (def.objectIndex(ob.name) >= 0) return QStringLiteral("对象 %1 已经存在").arg(ob.name);
    // Here the expression is only parsed. Whether it refers back to itself shows only once the
    // object stands among the others, so Modify tests that after adding it.
    if (ob.type == QLatin1String("compute")) {
        QString error;
        if (!Expression::parse(ob.props.get(QStringLiteral("expression")), &error).isValid())
            return QStringLiteral("计算字段 %1 的表达式不正确：%2").arg(ob.name, error);
    }
    // An empty text means success and that ob is ready to be added.
    return QString();
}

// Sets a column's own setting (validation, validationmsg, initial, update,
// key); false when prop is none of them.
bool setColumnSetting(Column& col, const QString& prop, const QString& value)
{
    // Anything but yes, in any case, or 1 counts as no for the update and key flags.
    const bool yes = value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || value == QLatin1String("1");
    // prop is compared exactly, so the caller passes it in lower case, as Modify does.
    if (prop == QLatin1String("validation"))
        col.validation = value;
    else if (prop == QLatin1String("validationmsg"))
        col.validationMsg = value;
    else if (prop == QLatin1String("initial"))
        col.initial = value;
    else if (prop == QLatin1String("update"))
        col.updatable = yes;
    else if (prop == QLatin1String("key"))
        col.key = yes;
    else
        return false;
    // True tells Modify that the value now lives in the Column and must not be stored with the
    // object's properties as well.
    return true;
}

} // namespace

QString DataCore::GetValue(const QString& column, int index) const
{
    // The code table belongs to the object that draws the column, so a column without an object
    // has no entries and gives an empty text.
    const int c = d_->def->columnIndex(column);
    const Object* o = c < 0 ? nullptr : d_->def->columnObject(c);
    if (!o) return QString();
    const auto table = parseCodeTable(o->props.get(QStringLiteral("values")));
    // index counts from 1: index 1 reads table[0], and both 0 and one past the end give an empty
    // text.
    if (index < 1 || index > int(table.size())) return QString();
    const auto& [display, data] = table[size_t(index - 1)];
    return display + QLatin1Char('\t') + data;
}

QStringList DataCore::objectNames() const
{
    // Names come in the order of def.objects, which is also their order in the answer to
    // datawindow.objects.
    QStringList out;
    for (const Object& o : d_->def->objects) out << o.name;
    return out;
}

QString DataCore::Describe(const QString& what) const
{
    // One answer is added for each item asked, and the answers are joined by line breaks at the
    // end. A "!" stands for an item that cannot be understood or names nothing known, a "?" for a
    // property without a value.
    QStringList answers;
    const Definition& def = *d_->def;
    for (const QString& item : splitTop(what)) {
        // Keys are compared in lower case, while item keeps its case because an expression may
        // hold literal text.
        const QString low = item.toLower();
        if (low.startsWith(QLatin1String("evaluate("))) {
            // Evaluate('expr', row)
            const qsizetype open = item.indexOf(QLatin1Char('('));
            // The last parenthesis and the last comma are taken, as the expression may hold both
            // itself. In Evaluate('round(a, 2)', 3) the row is 3 and the expression is round(a,
            // 2).
            const qsizetype close = item.lastIndexOf(QLatin1Char(')'));
            const QString inner = item.mid(open + 1, close - open - 1);
            const qsizetype comma = inner.lastIndexOf(QLatin1Char(','));
            // The row is a required argument, so an Evaluate without any comma answers "!".
            if (comma < 0) {
                answers << QStringLiteral("!");
                continue;
            }
            const QString expr = unquote(inner.left(comma).trimmed());
            // Text that is not a number gives row 0, which the expression then sees as no row.
            const long row = inner.mid(comma + 1).trimmed().toLong();
            // The expression is parsed here to tell a bad one from an empty result, because
            // evaluateValue gives a null value for an expression that does not parse.
            const Expression e = Expression::parse(expr);
            answers << (e.isValid() ? evaluateValue(expr, row).toString() : QStringLiteral("!"));
            continue;
        }
        if (low.startsWith(QLatin1String("datawindow."))) {
            // The prefix is 11 characters long. The key is in lower case, as are the names under
            // which Modify stores its settings.
            const QString key = low.mid(11);
            // Answers held in fields or worked out now come first, then the settings in def.dw,
            // then the built-in default, and "?" last. The row answers pass through viewProperty
            // with a fallback: a core with 5 rows offers 1 and 5, an empty one 0 and 0. For a band
            // height the 7 characters of ".height" are cut off, so header.height asks for the band
            // header.
            if (key == QLatin1String("objects"))
                answers << objectNames().join(QLatin1Char('\t'));
            else if (key == QLatin1String("syntax"))
                answers << QString::fromUtf8(def.toSyntax());
            else if (key == QLatin1String("table.select"))
                answers << d_->sql;
            else if (key == QLatin1String("table.updatetable"))
                answers << def.updateTable;
            else if (key == QLatin1String("table.filter"))
                answers << (d_->filterText.isEmpty() ? QStringLiteral("?") : d_->filterText);
            else if (key == QLatin1String("table.sort"))
                answers << (d_->sortText.isEmpty() ? QStringLiteral("?") : d_->sortText);
            else if (key == QLatin1String("column.count"))
                answers << QString::number(def.columns.size());
            else if (key == QLatin1String("processing"))
                answers << (def.presentation() == QLatin1String("grid") ? QStringLiteral("1") : QStringLiteral("0"));
            else if (key == QLatin1String("bands"))
                answers << def.bandNames().join(QLatin1Char('\t'));
            else if (key == QLatin1String("firstrowonpage"))
                answers << viewProperty(key, QString::number(RowCount() > 0 ? 1 : 0));
            else if (key == QLatin1String("lastrowonpage"))
                answers << viewProperty(key, QString::number(RowCount()));
            else if (key == QLatin1String("horizontalscrollposition") || key == QLatin1String("verticalscrollposition")
                     || key == QLatin1String("verticalscrollmaximum"))
                answers << viewProperty(key, QStringLiteral("0"));
            else if (key.endsWith(QLatin1String(".height")) && def.bandNames().contains(key.left(key.size() - 7)))
                answers << QString::number(def.bandHeight(key.left(key.size() - 7)));
            else if (def.dw.has(key))
                answers << def.dw.get(key);
            else if (const char* d = propertyDefault(true, key))
                answers << QString::fromUtf8(d);
            else
                answers << QStringLiteral("?");
            continue;
        }
        // The first dot ends the object name, so a.edit.style asks object a for edit.style.
        const qsizetype dot = item.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            answers << QStringLiteral("!");
            continue;
        }
        QString name = item.left(dot);
        // "#3" names a column by its number. It is turned into the column's name because the
        // object is looked up by name.
        if (name.startsWith(QLatin1Char('#')) && def.columnIndex(name) >= 0)
            name = def.columns[size_t(def.columnIndex(name))].name;
        const QString prop = low.mid(dot + 1);
        const Object* o = def.object(name);
        const int c = def.columnIndex(name);
        // A column may exist without an object that draws it, and then still answers from its
        // Column entry. Only a name that is neither is an error.
        if (!o && c < 0) {
            answers << QStringLiteral("!");
            continue;
        }
        // The order of these tests matters: what a Column holds itself is answered before the
        // object's properties, matching setColumnSetting, which stores it there. An object that is
        // no column falls through to its own properties even for a name like key.
        if (prop == QLatin1String("name"))
            answers << (o ? o->name : def.columns[size_t(c)].name);
        else if (prop == QLatin1String("type"))
            answers << (o ? o->type : QStringLiteral("column"));
        else if (prop == QLatin1String("band"))
            answers << (o ? o->band : QStringLiteral("detail"));
        else if (c >= 0 && prop == QLatin1String("coltype"))
            answers << def.columns[size_t(c)].typeText;
        else if (c >= 0 && prop == QLatin1String("dbname"))
            answers << def.columns[size_t(c)].dbName;
        else if (c >= 0 && prop == QLatin1String("id"))
            answers << QString::number(c + 1);
        else if (c >= 0 && prop == QLatin1String("key"))
            answers << (def.columns[size_t(c)].key ? QStringLiteral("yes") : QStringLiteral("no"));
        else if (c >= 0 && prop == QLatin1String("update"))
            answers << (def.columns[size_t(c)].updatable ? QStringLiteral("yes") : QStringLiteral("no"));
        else if (c >= 0 && prop == QLatin1String("initial"))
            answers << def.columns[size_t(c)].initial;
        else if (c >= 0 && prop == QLatin1String("validation"))
            answers << def.columns[size_t(c)].validation;
        else if (c >= 0 && prop == QLatin1String("validationmsg"))
            answers << def.columns[size_t(c)].validationMsg;
        else if (c >= 0 && prop.endsWith(QLatin1String(".codetable")) && !(o && o->props.has(prop)))
            // "<style>.codetable": whether the column's edit carries a code table.
            answers << (o && !o->props.get(QStringLiteral("values")).isEmpty() ? QStringLiteral("yes")
                                                                               : QStringLiteral("no"));
        // Tabs stay tabs: code tables ("display<TAB>data/") and "default<TAB>expression" are split on them.
        else if (o && o->props.has(prop))
            answers << o->props.get(prop);
        else if (const char* d = propertyDefault(false, prop))
            answers << QString::fromUtf8(d);
        else
            answers << QStringLiteral("?");
    }
    // Answers stand in the order of the items, so a caller can split them at the line breaks; an
    // empty request gives an empty text.
    return answers.join(QLatin1Char('\n'));
}

// The core ignores the key and returns the caller's fallback, so a scroll position answers 0 and
// the last row on the page is the row count.
QString DataCore::viewProperty(const QString&, const QString& fallback) const { return fallback; }

namespace {
// A title, a date or a page counter printed once a page or once a report:
// made wider it needs no more room, and no other object moves for it.
bool printedOnce(const Object& o)
{
    // Modify relies on this to decide that a new width may leave the fitted layout standing. A
    // band or type added here has to be one whose width no other object depends on.
    const QString band = o.band.toLower();
    const bool page = band == QLatin1String("header") || band == QLatin1String("footer");
    // A computed field in the summary may stand under a column, as its total.
    return (o.type == QLatin1String("text") && (page || band == QLatin1String("summary")))
        || (o.type == QLatin1String("compute") && page);
}
} // namespace

QString DataCore::Modify(const QString& spec)
{
    // Statements are carried out in order and the first one that cannot be done ends the call with
    // its error text. An empty result means that all of them were carried out.
    Definition& def = *d_->def;
    const QStringList tokens = modifyStatements(spec);
    // Set when a change touches what definitionChanged() has to hear about; it is called once
    // after the loop, however many statements asked for it.
    bool structural = false;
    // Whether the change leaves the values' fitting as it is: the page's
    // settings, or texts printed once made wider.
    bool keepsFit = !tokens.isEmpty();
    // Names and new widths of the texts printed once, handed to withWidths together at the end.
    // Names are kept rather than pointers, since adding or erasing objects moves them in their
    // vector.
    std::vector<std::pair<QString, int>> widened;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        const QString low = t.toLower();
        // keepsFit starts true for a non-empty request and can only fall. One statement that may
        // move other objects is enough to give up the fitted layout for the whole call.
        if (low == QLatin1String("destroy") || low == QLatin1String("create")) keepsFit = false;
        if (low == QLatin1String("destroy")) {
            if (i + 1 >= tokens.size()) return QStringLiteral("第1行：destroy 后面缺少对象名");
            QString name = tokens[++i];
            // "destroy column x" and "destroy x" mean the same. The word column is skipped only
            // when another token follows, so an object that is itself called column can still be
            // named last.
            if (name.compare(QLatin1String("column"), Qt::CaseInsensitive) == 0 && i + 1 < tokens.size()) name = tokens[++i];
            const int o = def.objectIndex(name);
            if (o < 0) return QStringLiteral("没有对象 %1").arg(name);
            // Only the object goes. A column of that name stays in def.columns with its data, and
            // a later Modify of it makes a new object.
            def.objects.erase(def.objects.begin() + o);
            structural = true;
            continue;
        }
        if (low == QLatin1String("create")) {
            if (i + 1 >= tokens.size()) return QStringLiteral("第1行：create 后面缺少对象");
            Object ob;
            if (const QString error = createdObject(tokens[++i], def, ob); !error.isEmpty()) return error;
            def.objects.push_back(std::move(ob));
            // The test reads the whole definition, so the new object has to be in it first and is
            // taken out again when it closes a circle. A field t with the expression t + 1 is the
            // shortest such circle.
            if (const QString circle = selfReferencingCompute(def); !circle.isEmpty()) {
                def.objects.pop_back();
                return QStringLiteral("计算字段 %1 引用了自己").arg(circle);
            }
            structural = true;
            continue;
        }
        // The first = ends the property, so the value may hold more of them, as in
        // t.visible='0~tif(a=1,1,0)'. The dot has to stand before it: in x=1.5 the dot belongs to
        // the value and the statement is refused.
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        const qsizetype dot = t.indexOf(QLatin1Char('.'));
        if (eq <= 0 || dot <= 0 || dot > eq) return QStringLiteral("修改的语法不正确：%1").arg(t);
        QString name = t.left(dot);
        if (name.startsWith(QLatin1Char('#')) && def.columnIndex(name) >= 0)
            name = def.columns[size_t(def.columnIndex(name))].name;
        // Stored in lower case because Describe looks properties up that way.
        const QString prop = t.mid(dot + 1, eq - dot - 1).trimmed().toLower();
        // Quotes come off only now, after cutting and gluing, so blanks and = signs inside them
        // were protected until here.
        const QString value = unquote(t.mid(eq + 1).trimmed());
        if (name.compare(QLatin1String("datawindow"), Qt::CaseInsensitive) == 0) {
            // Print settings and the zoom are the only settings of the whole that leave the fit
            // alone.
            if (!prop.startsWith(QLatin1String("print.")) && prop != QLatin1String("zoom")) keepsFit = false;
        } else if (const Object* once = def.object(name); once && prop == QLatin1String("width") && printedOnce(*once)) {
            bool ok = false;
            // A width that is not a plain whole number, such as one with an expression after a
            // tab, cannot be put into the fitted layout, so the fit is given up.
            widened.emplace_back(once->name, value.toInt(&ok));
            keepsFit = keepsFit && ok;
        } else {
            keepsFit = false;
        }
        if (name.compare(QLatin1String("datawindow"), Qt::CaseInsensitive) == 0) {
            // The query, filter and sort go through their setters, which check the text and refuse
            // a bad one. SetFilter and SetSort only remember it: the rows stay as they are until
            // Filter() or Sort() is called.
            if (prop == QLatin1String("table.select")) {
                if (SetSQLSelect(value) < 0) return QStringLiteral("查询语句不正确：%1").arg(value);
            } else if (prop == QLatin1String("table.filter")) {
                if (SetFilter(value) < 0) return QStringLiteral("过滤条件不正确：%1").arg(value);
            } else if (prop == QLatin1String("table.sort")) {
                if (SetSort(value) < 0) return QStringLiteral("排序条件不正确：%1").arg(value);
            } else if (prop == QLatin1String("table.updatetable")) {
                // Kept in a field of its own, which Describe reads for table.updatetable, and not
                // among the settings in def.dw.
                def.updateTable = value;
                structural = true;
            } else
                def.dw.set(prop, value);
            continue;
        }
        Object* o = def.object(name);
        const int c = def.columnIndex(name);
        if (!o && c < 0) return QStringLiteral("没有对象 %1").arg(name);
        // Tried before the object's properties, since Describe answers key, update and the like
        // from the Column. Stored with the object, the new value would not show there.
        if (c >= 0 && setColumnSetting(def.columns[size_t(c)], prop, value)) {
            structural = true;
            continue;
        }
        if (!o) {
            // A column that was not drawn gets its object now.
            Object ob;
            ob.type = QStringLiteral("column");
            ob.name = def.columns[size_t(c)].name;
            ob.band = QStringLiteral("detail");
            def.objects.push_back(std::move(ob));
            // The pointer is taken after push_back, which may move every object in the vector.
            o = &def.objects.back();
        }
        if (prop == QLatin1String("band"))
            o->band = value.toLower();
        else if (prop == QLatin1String("name") || prop == QLatin1String("type"))
            return QStringLiteral("属性 %1 不能修改").arg(prop);
        else if (prop == QLatin1String("expression") && o->type == QLatin1String("compute")) {
            QString error;
            if (!Expression::parse(value, &error).isValid())
                return QStringLiteral("计算字段 %1 的表达式不正确：%2").arg(o->name, error);
            // The circle test reads expressions from the definition, so the new one is stored
            // first and the old one put back when the test fails.
            const QString before = o->props.get(prop);
            o->props.set(prop, value);
            const QString circle = selfReferencingCompute(def);
            if (!circle.isEmpty()) {
                o->props.set(prop, before);
                return QStringLiteral("计算字段 %1 引用了自己").arg(circle);
            }
        } else
            o->props.set(prop, value);
        // computeExpression and lookupData keep what they read from these properties, so a change
        // to one of them has to be reported through definitionChanged().
        if (prop == QLatin1String("expression") || prop == QLatin1String("values")
            || prop.startsWith(QLatin1String("dddw.")))
            structural = true;
    }
    if (structural) definitionChanged();
    // With a header text named title, "title.width=900" alone keeps the fitted layout and writes
    // 900 into it, and the stamp stays. Adding a column's width to the same call gives the fit up
    // and raises layoutStamp instead.
    if (keepsFit && d_->fitted && !widened.empty()) d_->fitted = dw::withWidths(*d_->fitted, widened);
    if (!keepsFit) ++d_->layoutStamp;
    // Listeners are told last, when definition, fitted widths and stamp agree with each other.
    notify(Change::Definition);
    return QString();
}

// ---- sharing ----------------------------------------------------------

int DataCore::ShareData(DataCore& secondary)
{
    if (&secondary == this) return -1;
    // Already on the same rows: there is nothing to do, and the secondary keeps its current row.
    if (secondary.rows_ == rows_) return 1;
    // Both grids must read the rows with the same columns.
    const Definition& mine = *d_->def;
    const Definition& theirs = *secondary.definition();
    // Columns are matched by position and type, as the rows hold their items by position. Names
    // may differ.
    if (mine.columns.size() != theirs.columns.size()) return -1;
    for (size_t c = 0; c < mine.columns.size(); ++c)
        if (mine.columns[c].type != theirs.columns[c].type) return -1;
    secondary.detach();
    // From here both cores work on one RowSet, so a change made through either is a change for
    // both.
    secondary.attach(rows_);
    secondary.shareSource_ = this;
    // The current row is not shared: each core has its own, and the secondary starts at the first
    // row, or at 0 without rows.
    secondary.currentRow_ = RowCount() > 0 ? 1 : 0;
    // Drop-down lists show the same choices in both grids.
    for (int c = 1; c <= columnCount(); ++c) {
        // Children are paired by the primary's column name, so a column named differently in the
        // secondary is passed over. These names hide the outer mine and theirs, which are
        // definitions.
        DataCore* mine = GetChild(columnName(c));
        DataCore* theirs = mine ? secondary.GetChild(columnName(c)) : nullptr;
        // A child pair whose columns do not match keeps separate rows; the result is not looked
        // at, and the sharing of the parents stands.
        if (theirs) mine->ShareData(*theirs);
    }
    secondary.dataChanged(Change::Reset, 0, 0);
    return 1;
}

int DataCore::ShareDataOff()
{
    // shareSource_ tells a secondary from a primary. The loop for the primary runs over a copy of
    // the view list, because the calls it makes take cores off the row set while it runs. It lets
    // go only those that share directly from this core.
    if (shareSource_) {
        // A secondary leaves with an empty set of its own.
        detach();
        attach(std::make_shared<RowSet>());
        shareSource_ = nullptr;
        // The new set is empty, so there is no row to stand on.
        currentRow_ = 0;
        dataChanged(Change::Reset, 0, 0);
        return 1;
    }
    // The primary lets every secondary go.
    for (DataCore* v : std::vector<DataCore*>(rows_->views))
        if (v != this && v->shareSource_ == this) v->ShareDataOff();
    return 1;
}

// ---- full state -------------------------------------------------------

namespace {
void writeBuffer(QDataStream& s, const std::vector<DwRow>& buf)
{
    // The layout is a count, then for each row its status, selection, item count, items, original
    // items and change flags. readBuffer has to follow any change made here.
    s << quint32(buf.size());
    for (const DwRow& r : buf) {
        s << quint8(r.status) << r.selected << quint32(r.v.size());
        for (size_t c = 0; c < r.v.size(); ++c) s << r.v.get(c);
        // The flag says whether original values follow. They are written without a count, so they
        // need as many items as the row itself.
        s << bool(r.orig);
        if (r.orig)
            for (size_t c = 0; c < r.orig->size(); ++c) s << r.orig->get(c);
        s << quint32(r.mod.size());
        for (size_t c = 0; c < r.mod.size(); ++c) s << r.mod[c];
    }
}
bool readBuffer(QDataStream& s, std::vector<DwRow>& buf)
{
    quint32 n = 0;
    s >> n;
    buf.clear();
    buf.reserve(n);
    // A stream that fails stops the loop, and the result below turns into false.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        DwRow r;
        quint8 st = 0;
        quint32 cols = 0;
        s >> st >> r.selected >> cols;
        r.status = ItemStatus(st);
        // Sized by what was read, not by what the stream claims.
        const auto readItems = [&](Items& items) {
            std::vector<QVariant> read;
            for (quint32 c = 0; c < cols && s.status() == QDataStream::Ok; ++c) s >> read.emplace_back();
            items.resize(read.size());
            for (size_t c = 0; c < read.size(); ++c) items.set(c, read[c]);
        };
        readItems(r.v);
        bool hasOrig = false;
        s >> hasOrig;
        // The original items use the row's own count, as writeBuffer stores none for them.
        if (hasOrig) {
            r.orig = std::make_unique<Items>();
            readItems(*r.orig);
        }
        quint32 m = 0;
        s >> m;
        r.mod.assign(m);
        for (quint32 k = 0; k < m; ++k) {
            bool b = false;
            s >> b;
            r.mod.set(k, b);
        }
        buf.push_back(std::move(r));
    }
    // buf may hold a half-read row when this is false, so callers must drop it.
    return s.status() == QDataStream::Ok;
}
} // namespace

QByteArray DataCore::GetFullState() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The format is pinned so that the bytes do not depend on the Qt that runs; SetFullState sets
    // the same one.
    s.setVersion(QDataStream::Qt_6_4);
    // The tag comes first so that SetFullState can turn away foreign bytes. The select text is
    // stored apart from the syntax because it lives in d_->sql.
    s << QByteArray("clubmain-dw-1") << d_->def->toSyntax() << d_->filterText << d_->sortText << d_->sql;
    writeBuffer(s, rows_->primary);
    writeBuffer(s, rows_->filter);
    writeBuffer(s, rows_->deleted);
    // Written as 64 bits, since long has a different size on different platforms.
    s << qint64(currentRow_);
    // Drop-down grids travel along, so a copy shows the same display values.
    s << quint32(d_->children.size());
    // A child's state is a complete state with its own tag and children, nested as one byte array.
    for (const auto& [column, child] : d_->children) s << column << child->GetFullState();
    return out;
}

int DataCore::SetFullState(const QByteArray& state)
{
    QDataStream s(state);
    s.setVersion(QDataStream::Qt_6_4);
    QByteArray magic, syntax;
    QString filter, sort, sql;
    s >> magic >> syntax >> filter >> sort >> sql;
    if (magic != "clubmain-dw-1") return -1;
    std::shared_ptr<Definition> def = Definition::fromSyntax(syntax);
    if (!def) return -1;
    // Everything is read into locals first. Until the whole stream has been read, a failure
    // returns -1 and leaves the core as it was.
    std::vector<DwRow> p, f, d;
    if (!readBuffer(s, p) || !readBuffer(s, f) || !readBuffer(s, d)) return -1;
    qint64 current = 0;
    s >> current;
    std::vector<std::pair<QString, QByteArray>> children;
    // The block of children may be missing: a state that ends after the current row is accepted.
    if (!s.atEnd()) {
        quint32 n = 0;
        s >> n;
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            QString column;
            QByteArray childState;
            s >> column >> childState;
            children.emplace_back(column, childState);
        }
        if (s.status() != QDataStream::Ok) return -1;
    }
    d_->dataObject = def->name;
    // The texts and rows below are put in after the definition, so the values of the state are the
    // ones that stand. The three buffers arrive already divided and sorted, and no filter or sort
    // runs.
    setDefinition(def);
    d_->filterText = filter;
    d_->sortText = sort;
    d_->sql = sql;
    rows_->primary = std::move(p);
    rows_->filter = std::move(f);
    rows_->deleted = std::move(d);
    // Held within the rows that arrived: a saved row 9 with 5 rows becomes 5, and without rows it
    // becomes 0.
    currentRow_ = std::clamp<long>(long(current), 0, RowCount());
    for (const auto& [column, childState] : children) {
        auto child = std::make_unique<DataCore>();
        // A child state that cannot be read is left out without failing the parent.
        if (child->SetFullState(childState) == 1) d_->children[column] = std::move(child);
    }
    notify(Change::Reset);
    return 1;
}

} // namespace rt
