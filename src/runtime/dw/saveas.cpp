#include "runtime/dw/datacore_private.h"
#include "runtime/dw/saveas.h"

#include <fcntl.h>
#include <unistd.h>
#include "runtime/core/dates.h"
#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

namespace rt {

using namespace rt::dw;

namespace {

// What gets written: heading texts and one typed value per field and row.
struct Sheet {
    QStringList headings;
    std::vector<std::vector<Value>> rows;
};

bool isVisible(const Object& o)
{
    return propDefault(o.props.get(QStringLiteral("visible"), QStringLiteral("1"))).trimmed() != QLatin1String("0");
}

int xOf(const Object& o) { return propDefault(o.props.get(QStringLiteral("x"))).trimmed().toInt(); }

QString headingOf(const Definition& def, const QString& name)
{
    const Object* t = def.object(name + QStringLiteral("_t"));
    if (t && t->type.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0
        && t->band.compare(QLatin1String("header"), Qt::CaseInsensitive) == 0)
        return propDefault(t->props.get(QStringLiteral("text")));
    return name;
}

// Same test as the grid's display text: these columns show a code table.
bool showsCodeTable(const Object* o)
{
    if (!o) return false;
    const QString style = o->props.get(QStringLiteral("edit.style"));
    if (style == QLatin1String("dddw")) return true;
    return style != QLatin1String("checkbox") && !o->props.get(QStringLiteral("values")).isEmpty();
}

// ---- text formats ----------------------------------------------------------

// A tab or line break inside a value would start a new field or row.
QString flatten(const QString& s)
{
    QString out = s;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : out)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return out;
}

QString csvField(const QString& s)
{
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\r'))
        && !s.contains(QLatin1Char('\n')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Text a spreadsheet would read as a formula or as a number ("=1+2",
// "-x", a card number "00123" or one of 17 digits) is written as a formula
// that gives the text itself (="00123"): the spreadsheet shows what the
// grid showed, and nothing in it is evaluated. A quote before it would show.
bool readAsFormulaOrNumber(const QString& text)
{
    if (text.isEmpty()) return false;
    // Full-width digits, signs and brackets are read as their narrow selves.
    const QString s = text.normalized(QString::NormalizationForm_KC);
    const QChar c = s.front();
    if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@')) return true;
    // A number, also as the accountants write a negative one: "(123)", "5-".
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?<n>[0-9,]*\\.?[0-9]*([eE][+-]?[0-9]+)?)"
                                                          "|\\(\\s*[+-]?(?&n)\\s*\\)|(?&n)\\s*-)\\s*%?\\s*$"));
    // What a spreadsheet's detection of special numbers turns into a date, a
    // time, a fraction or a truth value: "1/2", "2026-01-02", "12:30", "1 1/2",
    // "3月4日", "2026年3月", "TRUE".
    static const QRegularExpression special(
        QStringLiteral("^\\s*([0-9]+\\s+)?[0-9]+([/.:-][0-9]+){1,2}(\\s+[0-9]+(:[0-9]+){1,2}(\\.[0-9]*)?)?\\s*$"
                       "|^\\s*(([0-9]+\\s*年\\s*)?[0-9]+\\s*月\\s*[0-9]+\\s*日|[0-9]+\\s*年\\s*[0-9]+\\s*月)\\s*$"
                       "|^\\s*(true|false)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return (number.match(s).hasMatch() && std::any_of(s.begin(), s.end(), [](QChar ch) { return ch.isDigit(); }))
        || special.match(s).hasMatch();
}

QString textCell(const QString& s)
{
    if (!readAsFormulaOrNumber(s)) return s;
    // A formula's text may be 255 characters long; longer text keeps the
    // quote, visible but never evaluated.
    if (s.size() > 250) return QLatin1Char('\'') + s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1String("=\"") + q + QLatin1Char('"');
}

QString htmlEscape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray textFile(const Sheet& s, bool headings, SaveAsType type)
{
    QString out;
    auto line = [&](const QStringList& fields) {
        QStringList f;
        for (const QString& v : fields) f << (type == SaveAsType::CSV ? csvField(v) : flatten(v));
        out += f.join(type == SaveAsType::CSV ? QLatin1Char(',') : QLatin1Char('\t'));
        out += type == SaveAsType::CSV ? QLatin1String("\r\n") : QLatin1String("\n");
    };
    // Plain text holds the values as shown; only a CSV goes straight into a
    // spreadsheet and needs its texts guarded.
    const auto text = [type](const QString& v) { return type == SaveAsType::CSV ? textCell(v) : v; };
    if (headings) {
        QStringList f;
        for (const QString& h : s.headings) f << text(h);
        line(f);
    }
    for (const auto& row : s.rows) {
        QStringList f;
        for (const Value& v : row) f << (v.type() == Value::Type::String ? text(v.toString()) : v.toString());
        line(f);
    }
    QByteArray bytes = out.toUtf8();
    // Without the mark spreadsheet programs read the file in the local code page.
    if (type == SaveAsType::CSV) bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// A text cell in the text number format, which spreadsheet programs keep as
// it stands: no formula, no number made of a card number. sdnum is read by
// LibreOffice, mso-number-format by Excel.
const QLatin1String kTextCell(" sdnum=\"2052;0;@\" style=\"mso-number-format:\\@\"");

// Money keeps its two decimals in the spreadsheet, as the grid shows it.
const QLatin1String kMoneyCell(" sdnum=\"2052;0;0.00\" style=\"mso-number-format:0\\.00\"");
// A day shows as its day and a moment with its time, in the grid's order.
const QLatin1String kDateCell(" sdnum=\"2052;0;YYYY-MM-DD\" style=\"mso-number-format:yyyy\\-mm\\-dd\"");
const QLatin1String kDateTimeCell(" sdnum=\"2052;0;YYYY-MM-DD HH:MM:SS\" "
                                  "style=\"mso-number-format:yyyy\\-mm\\-dd\\ hh\\:mm\\:ss\"");

// HTML folds runs of spaces and drops them at a cell's ends: a text whose
// spaces would go is kept preformatted, spaces and all.
QString htmlText(const QString& s)
{
    const bool folds = s.startsWith(QLatin1Char(' ')) || s.endsWith(QLatin1Char(' ')) || s.contains(QLatin1String("  "));
    return folds ? QLatin1String("<pre>") + htmlEscape(s) + QLatin1String("</pre>") : htmlEscape(s);
}

QByteArray htmlFile(const Sheet& s, bool headings)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                                 "<table border=\"1\">\n");
    if (headings) {
        out += QLatin1String("<tr>");
        for (const QString& h : s.headings)
            out += QLatin1String("<th") + kTextCell + QLatin1Char('>') + htmlEscape(h) + QLatin1String("</th>");
        out += QLatin1String("</tr>\n");
    }
    for (const auto& row : s.rows) {
        out += QLatin1String("<tr>");
        for (const Value& v : row) {
            if (v.type() == Value::Type::String)
                out += QLatin1String("<td") + kTextCell + QLatin1Char('>') + htmlText(v.toString());
            else if (v.type() == Value::Type::Money)
                out += QLatin1String("<td") + kMoneyCell + QLatin1Char('>') + v.toString();
            else if (v.type() == Value::Type::Date)
                out += QLatin1String("<td") + kDateCell + QLatin1Char('>') + v.toString();
            else if (v.type() == Value::Type::DateTime)
                out += QLatin1String("<td") + kDateTimeCell + QLatin1Char('>') + v.toString();
            else
                out += QLatin1String("<td>") + htmlEscape(v.toString());
            out += QLatin1String("</td>");
        }
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

// ---- xlsx ------------------------------------------------------------------

// Days since the spreadsheet epoch (1900 system, with its phantom
// 1900-02-29); false before 1900, which it cannot show as a date.
bool excelSerial(const Value& v, double* serial)
{
    const double dayFraction = double(v.msecsOfDay()) / 86400000.0;
    if (v.type() == Value::Type::Time) {
        *serial = dayFraction;
        return true;
    }
    const QDate d = QDate::fromJulianDay(v.julianDay());
    if (d < QDate(1900, 1, 1) || d > QDate(9999, 12, 31)) return false;
    qint64 days = QDate(1899, 12, 30).daysTo(d);
    if (d < QDate(1900, 3, 1)) --days;
    *serial = double(days) + (v.type() == Value::Type::DateTime ? dayFraction : 0.0);
    return true;
}

// Rough on-screen width in character cells: CJK characters take two.
int displayWidth(const QString& s)
{
    int w = 0;
    for (QChar c : s) w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

bool writeWorkbook(const QString& path, const Sheet& s, bool headings, JobProgress& progress)
{
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(name.constData());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    lxw_format* money = workbook_add_format(wb);
    lxw_format* date = workbook_add_format(wb);
    lxw_format* dateTime = workbook_add_format(wb);
    lxw_format* time = workbook_add_format(wb);
    bool ok = ws && bold && money && date && dateTime && time;
    if (ok) {
        format_set_bold(bold);
        format_set_num_format(money, "0.00");
        format_set_num_format(date, "yyyy-mm-dd");
        format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
        format_set_num_format(time, "hh:mm:ss");
    }
    std::vector<int> widths(size_t(s.headings.size()), 0);
    lxw_row_t r = 0;
    if (ok && headings) {
        for (qsizetype c = 0; ok && c < s.headings.size(); ++c) {
            ok = worksheet_write_string(ws, r, lxw_col_t(c), s.headings[c].toUtf8().constData(), bold) == LXW_NO_ERROR;
            widths[size_t(c)] = displayWidth(s.headings[c]);
        }
        if (ok) worksheet_freeze_panes(ws, 1, 0);
        ++r;
    }
    for (size_t i = 0; ok && i < s.rows.size(); ++i, ++r) {
        ok = progress.step(qint64(s.rows.size() + i));
        const auto& row = s.rows[i];
        for (size_t c = 0; ok && c < row.size(); ++c) {
            const Value& v = row[c];
            lxw_error e = LXW_NO_ERROR;
            double serial = 0;
            switch (v.type()) {
            case Value::Type::Null: break;
            case Value::Type::Number:
            case Value::Type::Decimal: e = worksheet_write_number(ws, r, lxw_col_t(c), v.toNumber(), nullptr); break;
            case Value::Type::Money: e = worksheet_write_number(ws, r, lxw_col_t(c), v.toNumber(), money); break;
            case Value::Type::Boolean: e = worksheet_write_boolean(ws, r, lxw_col_t(c), v.toBool(), nullptr); break;
            case Value::Type::Date:
            case Value::Type::DateTime:
            case Value::Type::Time:
                if (excelSerial(v, &serial)) {
                    lxw_format* f = v.type() == Value::Type::Date ? date : v.type() == Value::Type::Time ? time : dateTime;
                    e = worksheet_write_number(ws, r, lxw_col_t(c), serial, f);
                } else {
                    e = worksheet_write_string(ws, r, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                }
                break;
            case Value::Type::String:
                e = worksheet_write_string(ws, r, lxw_col_t(c), v.stringRef().toUtf8().constData(), nullptr);
                break;
            }
            ok = e == LXW_NO_ERROR;
            if (c < widths.size()) widths[c] = std::max(widths[c], displayWidth(v.toString()));
        }
    }
    // Dates in a too narrow column show as "####".
    for (size_t c = 0; ok && c < widths.size(); ++c)
        if (widths[c] > 8) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 60), nullptr);
    // Closing writes the file and frees the workbook either way.
    const lxw_error closed = workbook_close(wb);
    return ok && closed == LXW_NO_ERROR;
}

int saveWorkbook(const QString& target, const Sheet& s, bool headings, JobProgress& progress, QString* why)
{
    // A private file beside the target: the rename below must not cross file systems.
    const QString tmpName = createPrivateTemporary(target, QStringLiteral("part"));
    if (tmpName.isEmpty()) {
        if (why) *why = fileErrorText(errno);
        return -1;
    }
    const QByteArray tmp = QFile::encodeName(tmpName);
    int err = 0;
    errno = 0;
    if (!writeWorkbook(tmpName, s, headings, progress)) {
        // The workbook library says only that it failed; the system says why
        // when the disk was full.
        err = isDiskFull(errno) ? errno : -1;
    } else {
        // On disk before it takes the old file's place, so a power cut cannot
        // leave a cut workbook under the old name.
        const int fd = ::open(tmp.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) err = errno;
        if (fd >= 0) ::close(fd);
    }
    // Over the old file in one step, and only once whole.
    const int placed = placeWritten(tmpName, target, err == 0, false, false);
    if (!err) err = placed;
    if (err) {
        if (why)
            *why = err > 0             ? fileErrorText(err)
                : progress.cancelled() ? QStringLiteral("已取消")
                                       : QStringLiteral("工作簿无法写入");
        return -1;
    }
    return 1;
}

// A moment the grid shows by its day alone goes out as that day, and a
// date it shows as its stored text (no date the program reads) as that
// text: never as a midnight nobody booked.
Value exportedItem(const Items& items, size_t c, ColType t, bool showsTime)
{
    if (t == ColType::Date || t == ColType::DateTime || t == ColType::Time) {
        if (const QVariant stored = items.get(c); shownAsStored(stored, t)) {
            QDate day;
            int msecs = 0;
            const QString text = stored.toString();
            return readDateText(text, day, msecs) && msecs < 0 ? Value::date(day) : Value::string(text);
        }
    }
    const Value v = itemValue(items, c, t);
    if (t == ColType::DateTime && !showsTime && v.type() == Value::Type::DateTime)
        return Value::date(QDate::fromJulianDay(v.julianDay()));
    return v;
}

} // namespace

bool formatShowsTimeOfDay(const QString& format)
{
    const QString f = format.trimmed().toLower();
    if (f.isEmpty() || f == QLatin1String("[general]")) return true;
    if (f == QLatin1String("[shortdate]") || f == QLatin1String("[longdate]") || f == QLatin1String("[date]")) return false;
    if (f.startsWith(QLatin1Char('['))) return true;
    // Quoted text shows as it stands.
    QString codes;
    bool quoted = false;
    for (QChar ch : f) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted)
            codes += ch;
    }
    return codes.contains(QLatin1Char('h')) || codes.contains(QLatin1Char('s')) || codes.contains(QLatin1Char(':'));
}

namespace {

thread_local SaveAsFailure lastFailure;

} // namespace

const SaveAsFailure& lastSaveAsFailure() { return lastFailure; }

namespace {
const struct {
    const char* ending;
    SaveAsType type;
} kEndings[] = {{"txt", SaveAsType::Text},
                {"csv", SaveAsType::CSV},
                {"htm", SaveAsType::HTMLTable},
                {"html", SaveAsType::HTMLTable},
                {"xlsx", SaveAsType::XLSX}};
} // namespace

QStringList saveAsEndings()
{
    QStringList out;
    for (const auto& e : kEndings) out << QLatin1String(e.ending);
    return out;
}

bool saveAsTypeOfEnding(const QString& ending, SaveAsType* type)
{
    for (const auto& e : kEndings)
        if (ending.compare(QLatin1String(e.ending), Qt::CaseInsensitive) == 0) {
            if (type) *type = e.type;
            return true;
        }
    return false;
}

int DataCore::SaveAs(const QString& file, SaveAsType type, bool headings) const
{
    lastFailure = {file, QString()};
    QString* why = &lastFailure.why;
    const auto fail = [why](const QString& text) {
        *why = text;
        return -1;
    };
    if (file.isEmpty()) return fail(QStringLiteral("没有指定文件名"));
    // Never over the database in use, whatever the format.
    if (isLiveDatabaseFile(file)) return fail(liveDatabaseRefusal(file));
    const Definition& def = *d_->def;

    struct Field {
        int column = -1; // -1: the computed field below
        const Object* compute = nullptr;
        bool codeTable = false;
        int x = 0;
        bool showsTime = true;
    };
    std::vector<Field> fields;
    bool drawsColumns = false;
    for (const Object& o : def.objects) {
        if (o.type == QLatin1String("column")) drawsColumns = true;
        if (o.band.compare(QLatin1String("detail"), Qt::CaseInsensitive) != 0 || !isVisible(o)) continue;
        if (o.type == QLatin1String("column")) {
            const int c = def.columnIndex(o.name);
            if (c >= 0)
                fields.push_back({c, nullptr, showsCodeTable(&o), xOf(o),
                                  formatShowsTimeOfDay(propDefault(o.props.get(QStringLiteral("format"))))});
        } else if (o.type == QLatin1String("compute")) {
            fields.push_back({-1, &o, false, xOf(o), true});
        }
    }
    std::stable_sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.x < b.x; });
    if (!drawsColumns) {
        // Nothing drawn: every column in definition order, the computed fields after.
        std::vector<Field> all;
        for (int c = 0; c < columnCount(); ++c) all.push_back({c, nullptr, false, 0, true});
        all.insert(all.end(), fields.begin(), fields.end());
        fields = std::move(all);
    }

    Sheet sheet;
    for (const Field& f : fields)
        sheet.headings << headingOf(def, f.column >= 0 ? def.columns[size_t(f.column)].name : f.compute->name);
    const auto& primary = rows_->primary;
    BufferContext ctx(*this, primary);
    sheet.rows.reserve(primary.size());
    // Rows are gathered, then (a workbook) written: two steps a row.
    JobProgress progress(QStringLiteral("正在导出…"), qint64(primary.size()) * (type == SaveAsType::XLSX ? 2 : 1));
    for (size_t r = 0; r < primary.size(); ++r) {
        if (!progress.step(qint64(r))) return fail(QStringLiteral("已取消"));
        std::vector<Value> row;
        row.reserve(fields.size());
        for (const Field& f : fields) {
            if (f.compute) {
                const Expression* e = computeExpression(f.compute->name);
                row.push_back(e ? e->evaluate(ctx, int(r + 1)) : Value());
                continue;
            }
            const auto& values = primary[r].v;
            if (size_t(f.column) >= values.size()) {
                row.emplace_back();
                continue;
            }
            if (values.isNull(size_t(f.column)))
                row.emplace_back();
            else if (f.codeTable)
                row.push_back(Value::string(lookupData(f.column, values.get(size_t(f.column)))));
            else
                row.push_back(exportedItem(values, size_t(f.column), def.columns[size_t(f.column)].type, f.showsTime));
        }
        sheet.rows.push_back(std::move(row));
    }

    const QString target = QFileInfo(file).absoluteFilePath();
    // A read-only file stays as it is, whatever the format and whoever runs
    // the program (the superuser could replace it).
    if (const QFileInfo info(target); info.isFile()) {
        const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        if (!info.isWritable() || !(QFile::permissions(target) & writable)) return fail(QStringLiteral("文件是只读的"));
    }
    switch (type) {
    case SaveAsType::Text:
    case SaveAsType::CSV: return writeFileAtomic(target, textFile(sheet, headings, type), why) ? 1 : -1;
    case SaveAsType::HTMLTable: return writeFileAtomic(target, htmlFile(sheet, headings), why) ? 1 : -1;
    case SaveAsType::XLSX: return saveWorkbook(target, sheet, headings, progress, why);
    }
    return -1;
}

} // namespace rt
