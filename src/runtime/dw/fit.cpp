// The layout a grid prints with: its own definition, made room in wherever a
// value would otherwise be cut (see printedDefinition in render.h).
#include "runtime/dw/render.h"

#include "runtime/dw/datacore_private.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace rt::dw {

namespace {

// page() and pagecount() while the pages are being made: the layout is
// measured before there are pages to count.
class FitContext : public BufferContext {
public:
    using BufferContext::BufferContext;
    int page(int) const override { return 1; }
    int pageCount() const override { return 1; }
};

QString stored(const Props& p, const char* key, const QString& dflt = QString())
{
    return propDefault(p.get(QLatin1String(key), dflt)).trimmed();
}

int intProp(const Props& p, const char* key, int dflt)
{
    bool ok = false;
    const int v = stored(p, key, QString::number(dflt)).toInt(&ok);
    return ok ? v : dflt;
}

// An object's font as it prints (unhinted), and its metrics at 96 dpi.
QFont printFont(const Props& p, const ReportUnits& units)
{
    QFont font = makeFont(stored(p, "font.face", QStringLiteral("宋体")), intProp(p, "font.height", -9),
                          intProp(p, "font.weight", 400), intProp(p, "font.italic", 0) != 0, false, units);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPaintDevice* probe()
{
    static QImage probe = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &probe;
}

// Text that reads as one value: a code, a number, a date or a time. Cut or
// broken over lines it would read as another.
bool isWholeValue(const QString& text)
{
    static const QRegularExpression temporal(QStringLiteral(
        "^\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}([ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$|^\\d{1,2}:\\d{2}(:\\d{2})?$"));
    return isCodeText(text) || isNumberText(text) || temporal.match(text).hasMatch();
}

bool printsText(const Object& o)
{
    return o.type == QLatin1String("text") || o.type == QLatin1String("column") || o.type == QLatin1String("compute");
}

int xOf(const Object& o) { return o.props.getInt(QStringLiteral("x")); }
int widthOf(const Object& o) { return o.props.getInt(QStringLiteral("width")); }

// In the grid presentation an object without a height fills its band's
// row; one that would so reach into the objects below it (a long heading
// text wrapped into the column headings) ends where they begin.
void keepOutOfRowsBelow(Definition& def, const ReportUnits& units)
{
    const int line = int(std::ceil(units.fromPxY(10))); // about a line of 9-point text
    const bool grid = def.presentation() == QLatin1String("grid");
    std::vector<std::pair<size_t, int>> heights;
    for (size_t i = 0; i < def.objects.size(); ++i) {
        const Object& o = def.objects[i];
        if (!printsText(o) || widthOf(o) <= 0) continue;
        if (!grid || o.props.has(QStringLiteral("height"))) continue;
        const int top = objectY(def, o), bottom = top + objectHeight(def, o);
        int limit = bottom;
        for (const Object& q : def.objects) {
            if (&q == &o || q.band.compare(o.band, Qt::CaseInsensitive) != 0 || !printsText(q)) continue;
            // An object standing (nearly) where this one does is laid over it on purpose.
            const int qy = objectY(def, q);
            if (qy < top + line || qy >= limit) continue;
            limit = qy;
        }
        if (limit < bottom) heights.emplace_back(i, std::max(1, limit - top - 4));
    }
    for (const auto& [i, h] : heights) {
        Object& o = def.objects[i];
        o.props.set(QStringLiteral("y"), QString::number(objectY(def, o)));
        o.props.set(QStringLiteral("height"), QString::number(h));
    }
}

// A grid column's parts: its value in the detail band, its heading, and a
// total standing under it. Widening one of them widens the whole column.
bool partOfColumn(const Definition& def, const Object& o)
{
    if (o.band.compare(QLatin1String("detail"), Qt::CaseInsensitive) == 0) return true;
    std::vector<std::pair<double, double>> spans;
    for (const Object& d : def.objects) {
        if (d.band.compare(QLatin1String("detail"), Qt::CaseInsensitive) != 0 || !printsText(d)) continue;
        if (o.name.compare(d.name + QLatin1String("_t"), Qt::CaseInsensitive) == 0) return true;
        spans.emplace_back(xOf(d), xOf(d) + widthOf(d));
    }
    const QString band = o.band.toLower();
    const bool underRows = band == QLatin1String("summary") || band.startsWith(QLatin1String("trailer."))
        || band.startsWith(QLatin1String("header."));
    return underRows && o.type == QLatin1String("compute") && spanUnder(xOf(o), xOf(o) + widthOf(o), spans) >= 0;
}

// Every text an object prints over the rows.
QStringList textsOf(const DataCore& core, const Definition& def, const Object& o, FitContext& ctx)
{
    QStringList out;
    const long n = long(core.rows().primary.size());
    const QString band = o.band.toLower();
    const bool perRow = band == QLatin1String("detail") || band.startsWith(QLatin1String("header."))
        || band.startsWith(QLatin1String("trailer."));
    if (o.type == QLatin1String("text")) {
        const QString expr = propExpression(o.props.get(QStringLiteral("text"))).trimmed();
        QString t = propDefault(o.props.get(QStringLiteral("text"))).trimmed();
        if (!expr.isEmpty() && n > 0)
            if (const Expression e = Expression::parse(expr); e.isValid())
                if (const Value v = e.evaluate(ctx, 1); !v.isNull()) t = v.toString();
        out << t;
    } else if (o.type == QLatin1String("column")) {
        const int c = def.columnIndex(o.name);
        if (c < 0 || stored(o.props, "edit.style") == QLatin1String("checkbox")) return out;
        out.reserve(n);
        for (long r = 1; r <= n; ++r) out << core.displayText(r, c + 1);
    } else if (const Expression* e = core.computeExpression(o.name); e && n > 0) {
        QString format = stored(o.props, "format");
        if (format.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0) format.clear();
        ctx.setAggregateLevel(band.startsWith(QLatin1String("header.")) || band.startsWith(QLatin1String("trailer."))
                                  ? band.section(QLatin1Char('.'), 1).toInt()
                                  : 0);
        for (long r = perRow ? 1 : n; r <= n; ++r) {
            const Value v = e->evaluate(ctx, int(r));
            out << (format.isEmpty() ? v.toString() : formatValue(v, format));
        }
        ctx.setAggregateLevel(0);
    }
    return out;
}

// Grows the object to the height, and moves down whatever stands below it
// in its band (an object reaching over its bottom grows with it).
void growObject(Definition& def, const QString& name, int wanted)
{
    const int at = def.objectIndex(name);
    if (at < 0) return;
    const Object& o = def.objects[size_t(at)];
    const int y = objectY(def, o), height = objectHeight(def, o);
    if (wanted <= height) return;
    const int delta = wanted - height, edge = y + height;
    const QString band = o.band;
    const int bandHeight = def.bandHeight(band);
    // Heights the grid gives by its band are kept as they are now.
    std::vector<std::pair<size_t, std::pair<int, int>>> placed;
    for (size_t i = 0; i < def.objects.size(); ++i) {
        const Object& q = def.objects[i];
        if (q.band.compare(band, Qt::CaseInsensitive) == 0 && q.type != QLatin1String("line"))
            placed.push_back({i, {objectY(def, q), objectHeight(def, q)}});
    }
    for (const auto& [i, yh] : placed) {
        Object& q = def.objects[i];
        const auto [qy, qh] = yh;
        if (qy >= edge)
            q.props.set(QStringLiteral("y"), QString::number(qy + delta));
        else
            q.props.set(QStringLiteral("y"), QString::number(qy));
        q.props.set(QStringLiteral("height"), QString::number(qy < edge && qy + qh >= edge ? qh + delta : qh));
    }
    for (Object& q : def.objects) {
        if (q.band.compare(band, Qt::CaseInsensitive) != 0 || q.type != QLatin1String("line")) continue;
        // A rule across the object's lines (one drawn just above its bottom)
        // stays below them; one above its top stays where it is.
        const bool across = q.props.getInt(QStringLiteral("y1")) == q.props.getInt(QStringLiteral("y2"));
        for (const QString& key : {QStringLiteral("y1"), QStringLiteral("y2")})
            if (const int v = q.props.getInt(key); v >= edge || (across && v > y))
                q.props.set(key, QString::number(v + delta));
    }
    def.dw.set(band.toLower() + QLatin1String(".height"), QString::number(std::max(bandHeight + delta, edge + delta + 4)));
}

} // namespace

bool isCodeText(const QString& text)
{
    static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z._/-]*$"));
    return code.match(text).hasMatch() && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

void widenObject(Definition& def, const QString& name, int wanted, bool wholeColumn)
{
    const int at = def.objectIndex(name);
    if (at < 0) return;
    const Object& o = def.objects[size_t(at)];
    const int x = xOf(o), width = widthOf(o);
    if (wanted <= width) return; // a wider neighbour made the room already
    const int delta = wanted - width, edge = x + width;
    const QString band = o.band;
    const int top = objectY(def, o), bottom = top + objectHeight(def, o);
    // Only what stands in the object's own line moves, unless it is a column.
    const auto inLine = [&](const Object& q) {
        if (wholeColumn) return true;
        if (q.band.compare(band, Qt::CaseInsensitive) != 0) return false;
        if (q.type == QLatin1String("line"))
            return std::max(q.props.getInt(QStringLiteral("y1")), q.props.getInt(QStringLiteral("y2"))) > top
                && std::min(q.props.getInt(QStringLiteral("y1")), q.props.getInt(QStringLiteral("y2"))) < bottom;
        const int qy = objectY(def, q);
        return qy < bottom && qy + objectHeight(def, q) > top;
    };
    std::vector<Object*> moved;
    for (Object& q : def.objects)
        if (inLine(q)) moved.push_back(&q);
    for (Object* q : moved) {
        if (q->type == QLatin1String("line")) {
            for (const QString& key : {QStringLiteral("x1"), QStringLiteral("x2")})
                if (const int v = q->props.getInt(key); v >= edge) q->props.set(key, QString::number(v + delta));
            continue;
        }
        const int qx = xOf(*q), qw = widthOf(*q);
        if (qx >= edge)
            q->props.set(QStringLiteral("x"), QString::number(qx + delta));
        else if (qw > 0 && qx + qw >= edge)
            q->props.set(QStringLiteral("width"), QString::number(qw + delta));
    }
}

std::shared_ptr<const PrintedLayout> withWidths(const PrintedLayout& layout,
                                                const std::vector<std::pair<QString, int>>& widths)
{
    const auto widen = [&](const Definition& from) -> std::shared_ptr<const Definition> {
        auto def = std::make_shared<Definition>(from);
        for (const auto& [name, width] : widths) {
            const int at = def->objectIndex(name);
            if (at < 0 || width < widthOf(def->objects[size_t(at)])) return nullptr;
            def->objects[size_t(at)].props.set(QStringLiteral("width"), QString::number(width));
        }
        return def;
    };
    auto out = std::make_shared<PrintedLayout>(layout);
    out->def = widen(*layout.def);
    if (!out->def) return nullptr;
    for (auto& tall : out->tall)
        if (!(tall = widen(*tall))) return nullptr;
    return out;
}

double lineAdvance(const QFontMetricsF& fm) { return std::max(0.0, fm.leading()) + fm.height(); }

double oneLineWidth(const QFontMetricsF& fm, const QString& text)
{
    return fm.horizontalAdvance(text) * kGlyphSlack + kTextPad;
}

// A text fits on a line exactly when its oneLineWidth does.
double wrapWidth(double fieldWidth) { return (fieldWidth - kTextPad) / kGlyphSlack; }

double linesHeight(const QFontMetricsF& fm, int lines) { return lines * lineAdvance(fm) * kGlyphSlack + kTextPad; }

QStringList fieldLines(const QString& text, const QFont& font, double fieldWidth, int maxLines, bool* left)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : t)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QChar::LineSeparator;
    // Measured where the fitting measures, whatever the painting's device:
    // the lines are the same, and each fits the printer's wider glyphs.
    QFont measured = font;
    measured.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(t, measured, probe());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double width = std::max(1.0, wrapWidth(fieldWidth));
    QStringList lines;
    if (left) *left = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (maxLines > 0 && lines.size() >= maxLines) {
            if (left) *left = true;
            break;
        }
        line.setLineWidth(width);
        QString piece = t.mid(line.textStart(), line.textLength());
        if (piece.endsWith(QChar::LineSeparator)) piece.chop(1);
        lines << piece;
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

PrintedLayout printedLayout(const DataCore& core, const ReportUnits& units)
{
    auto def = std::make_shared<Definition>(*core.definition());
    keepOutOfRowsBelow(*def, units);
    FitContext ctx(core, core.rows().primary);
    struct Grow {
        QString name;
        int height;
        long row; // 0: the band's, for every row
    };
    std::vector<Grow> grows;
    // Left to right, so each object's own edge is where it stands after the ones before moved it.
    std::vector<QString> names;
    std::vector<std::pair<int, size_t>> order;
    for (size_t i = 0; i < def->objects.size(); ++i) order.emplace_back(xOf(def->objects[i]), i);
    std::stable_sort(order.begin(), order.end());
    for (const auto& [x, i] : order)
        if (printsText(def->objects[i]) && !def->objects[i].name.isEmpty()) names.push_back(def->objects[i].name);

    for (const QString& name : names) {
        const Object* o = def->object(name);
        if (!o || widthOf(*o) <= 0 || stored(o->props, "visible", QStringLiteral("1")) == QLatin1String("0")) continue;
        const QFont font = printFont(o->props, units);
        const QFontMetricsF fm(font, probe());
        const double width = units.toPxX(widthOf(*o));
        const bool tall = units.toPxY(objectHeight(*def, *o)) >= 2 * fm.height();
        // Each row of the detail band is as tall as its own text needs.
        const bool perRow = o->band.compare(QLatin1String("detail"), Qt::CaseInsensitive) == 0;
        // What a column holds decides, as on the page: numbers and dates are values.
        bool values = o->type == QLatin1String("compute");
        if (o->type == QLatin1String("column"))
            if (const int c = def->columnIndex(o->name); c >= 0) values = def->columns[size_t(c)].type != ColType::Text;
        // A text well inside its field is seen from its characters' widths
        // alone, with room for what shaping may add; only one near the edge
        // is measured as it is shaped.
        constexpr double kShapingSlack = 1.1;
        QHash<QChar, double> advances;
        const auto roughly = [&](const QString& t) {
            double w = 0;
            for (const QChar ch : t) {
                auto at = advances.find(ch);
                if (at == advances.end()) at = advances.insert(ch, fm.horizontalAdvance(ch));
                w += *at;
            }
            return w;
        };
        double whole = 0;
        std::vector<std::pair<long, QString>> wrapping; // by row; 0 for a band printed once
        const QStringList texts = textsOf(core, *def, *o, ctx);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString& t = texts[i];
            if (t.isEmpty() || (!t.contains(QLatin1Char('\n')) && roughly(t) * kShapingSlack + kTextPad <= width)) continue;
            // A value, a code or a date stays on one line; so does a label in a one-line field.
            const bool oneLine = values || isWholeValue(t) || (!tall && o->type == QLatin1String("text"));
            if (oneLine) {
                if (const double w = oneLineWidth(fm, t); w > width) whole = std::max(whole, w);
            } else if (o->type == QLatin1String("column")) {
                wrapping.emplace_back(perRow ? long(i) + 1 : 0, t);
            }
        }
        if (whole > width) widenObject(*def, name, int(std::ceil(units.fromPxX(whole))), partOfColumn(*def, *o));
        if (wrapping.empty()) continue;
        // Other text of a row goes on in the lines below, in a row tall enough for it.
        const double room = units.toPxX(widthOf(*def->object(name)));
        const double has = units.toPxY(objectHeight(*def, *o));
        int fits = 1;
        while (linesHeight(fm, fits + 1) <= has) ++fits;
        int bandLines = 1;
        for (const auto& [row, t] : wrapping) {
            const int lines = int(fieldLines(t, font, room).size());
            if (lines <= fits) continue;
            if (row > 0)
                grows.push_back({name, int(std::ceil(units.fromPxY(linesHeight(fm, lines)))), row});
            else
                bandLines = std::max(bandLines, lines);
        }
        if (bandLines > fits) grows.push_back({name, int(std::ceil(units.fromPxY(linesHeight(fm, bandLines)))), 0});
    }
    for (const Grow& g : grows)
        if (g.row == 0) growObject(*def, g.name, g.height);

    // The rows that grow, each in the layout of the objects it grows; rows
    // growing alike share one.
    PrintedLayout out;
    std::stable_sort(grows.begin(), grows.end(), [](const Grow& a, const Grow& b) { return a.row < b.row; });
    QHash<QString, int> shapes;
    for (auto g = grows.begin(); g != grows.end();) {
        auto end = g;
        QString key;
        while (end != grows.end() && end->row == g->row) {
            if (end->row > 0) key += end->name + QLatin1Char(':') + QString::number(end->height) + QLatin1Char(';');
            ++end;
        }
        if (g->row > 0) {
            auto at = shapes.find(key);
            if (at == shapes.end()) {
                auto tall = std::make_shared<Definition>(*def);
                for (auto k = g; k != end; ++k) growObject(*tall, k->name, k->height);
                out.tall.push_back(std::move(tall));
                at = shapes.insert(key, int(out.tall.size()) - 1);
            }
            out.tallRows.emplace_back(g->row, *at);
        }
        g = end;
    }
    out.def = std::move(def);
    return out;
}

} // namespace rt::dw
