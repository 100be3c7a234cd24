#include "grid/report_notes.h"

#include "club/unplaced_dates.h"
#include "grid/unplaced_dates.h"
#include "runtime/core/transaction.h"
#include "runtime/dw/datacore.h"
#include "runtime/dw/def.h"
#include "runtime/dw/expr.h"
#include "runtime/dw/render.h"

#include <algorithm>
#include <cmath>

namespace grid {

namespace {
const QString kNotesObject = QStringLiteral("report_notes");
// Layout units between the rows' last line and the notes, and after them.
constexpr int kNotesGap = 16;
// Pixels between a grid and the notes under it; what a grid keeps at least.
constexpr int kLabelGap = 10;
constexpr int kGridLeast = 60;
} // namespace

QString reportNotes(rt::DataCore& dw, const QVariantList& args)
{
    const rt::dw::Definition* def = dw.definition();
    if (!def || def->periodColumns.isEmpty()) return {};
    QString notes = unplacedInReport(def->periodColumns.first(), dw.CountUnplaced(args));
    // And what it counted by the day alone, on a day it takes only part of.
    const QString& period = def->periodColumns.first();
    if (const QString whole = club::rowsCountedWholeText(dw.CountCountedWhole(args), period.section(QLatin1Char('.'), 0, 0),
                                                         period.section(QLatin1Char('.'), 1));
        !whole.isEmpty())
        notes += (notes.isEmpty() ? QString() : QStringLiteral("\n")) + whole;
    if (rt::Transaction* t = dw.transObject()) t->commit();
    return notes;
}

NotesLabel::NotesLabel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("st_unplaced"));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setStyleSheet(QStringLiteral("QLabel#st_unplaced { color: #b00000; }"));
    hide();
}

void NotesLabel::setNotes(const QString& notes)
{
    setText(notes);
    setVisible(!notes.isEmpty());
}

void NotesLabel::placeUnder(QWidget* grid, const QRect& gridRoom, int width, int bottom)
{
    if (text().isEmpty()) {
        grid->setGeometry(gridRoom);
        return;
    }
    const int height = std::max(heightForWidth(width), sizeHint().height());
    int top = gridRoom.bottom() + 1 + kLabelGap;
    if (top + height - 1 > bottom)
        top = std::max(gridRoom.top() + std::min(kGridLeast, gridRoom.height()) + kLabelGap, bottom - height + 1);
    QRect room = gridRoom;
    room.setBottom(std::min(gridRoom.bottom(), top - kLabelGap - 1));
    grid->setGeometry(room);
    setGeometry(gridRoom.left(), top, width, height);
}

namespace {
// The notes' text object at y, from the table's left edge to width (units),
// as tall as its lines print; its room in the band, gaps included.
rt::dw::Object notesObject(const rt::dw::Definition& def, const QString& notes, int y, int width, int* room)
{
    rt::dw::ReportUnits units;
    units.kind = std::clamp(def.dw.getInt(QStringLiteral("units")), 0, 3);
    int left = -1;
    for (const rt::dw::Object& o : def.objects)
        if (o.band.compare(QLatin1String("detail"), Qt::CaseInsensitive) == 0 && o.props.getInt(QStringLiteral("width")) > 0
            && (o.type == QLatin1String("column") || o.type == QLatin1String("compute")))
            left = left < 0 ? o.props.getInt(QStringLiteral("x")) : std::min(left, o.props.getInt(QStringLiteral("x")));
    left = std::clamp(left, 0, std::max(0, width - 1));

    rt::dw::Object o;
    o.type = QStringLiteral("text");
    o.band = QStringLiteral("summary");
    o.name = kNotesObject;
    for (const auto& [k, v] :
         {std::pair{"alignment", "0"}, std::pair{"border", "0"}, std::pair{"color", "0"}, std::pair{"font.face", "宋体"},
          std::pair{"font.height", "-9"}, std::pair{"font.weight", "400"}, std::pair{"font.charset", "134"},
          std::pair{"background.mode", "1"}})
        o.props.set(QLatin1String(k), QString::fromUtf8(v));
    const int height =
        int(std::ceil(units.fromPxY(rt::dw::printedTextHeight(o.props, notes, units.toPxX(width - left), units))));
    o.props.set(QStringLiteral("x"), QString::number(left));
    o.props.set(QStringLiteral("y"), QString::number(y + kNotesGap));
    o.props.set(QStringLiteral("width"), QString::number(width - left));
    o.props.set(QStringLiteral("height"), QString::number(height));
    // A stored text loses one pair of enclosing quotes when it is shown.
    o.props.set(QStringLiteral("text"), QLatin1Char('"') + notes + QLatin1Char('"'));
    *room = height + 2 * kNotesGap;
    return o;
}
} // namespace

int addPrintNotes(rt::dw::Definition& def, const QString& notes, int y, int width)
{
    if (notes.isEmpty() || width <= 0) return 0;
    int room = 0;
    rt::dw::Object o = notesObject(def, notes, y, width, &room);
    // What stood lower in the band moves under the notes.
    for (rt::dw::Object& q : def.objects) {
        if (q.band.compare(QLatin1String("summary"), Qt::CaseInsensitive) != 0) continue;
        if (q.type == QLatin1String("line")) {
            for (const QString& key : {QStringLiteral("y1"), QStringLiteral("y2")})
                if (const int v = q.props.getInt(key); v > y) q.props.set(key, QString::number(v + room));
        } else if (const int qy = rt::dw::objectY(def, q); qy > y) {
            q.props.set(QStringLiteral("height"), QString::number(rt::dw::objectHeight(def, q)));
            q.props.set(QStringLiteral("y"), QString::number(qy + room));
        }
    }
    def.objects.push_back(std::move(o));
    def.dw.set(QStringLiteral("summary.height"),
               QString::number(std::max(def.bandHeight(QStringLiteral("summary")), y) + room));
    return room;
}

int printNotesWidth(const rt::DataCore& dw, int right)
{
    const rt::dw::PageSetup setup = rt::dw::PageSetup::of(dw);
    const double printable = setup.paper.width() - setup.margins.left() - setup.margins.right();
    // Notes across the table widen with its values when it prints: they
    // take the page less what the values add.
    const int grown = std::max(0, rt::dw::rightEdge(dw.pagination()->definition()) - rt::dw::rightEdge(*dw.definition()));
    return std::max(right, int(std::floor(setup.units.fromPxX(printable))) - grown);
}

void setPrintNotes(rt::DataCore& dw, const QString& notes)
{
    // The notes of an earlier print give their room back first.
    if (const rt::dw::Definition* def = dw.definition(); def && def->objectIndex(kNotesObject) >= 0) {
        const int y = rt::dw::objectY(*def, *def->object(kNotesObject));
        dw.Modify(QStringLiteral("destroy ") + kNotesObject);
        dw.Modify(QStringLiteral("DataWindow.Summary.Height=%1").arg(std::max(0, y - kNotesGap)));
    }
    const rt::dw::Definition* def = dw.definition();
    if (!def || notes.isEmpty()) return;
    const int y = def->bandHeight(QStringLiteral("summary"));
    int room = 0;
    const rt::dw::Object o = notesObject(*def, notes, y, printNotesWidth(dw, rt::dw::rightEdge(*def)), &room);
    QStringList props{QStringLiteral("band=summary"), QStringLiteral("name=") + o.name};
    for (const auto& [k, v] : o.props.items()) props << k + QLatin1Char('=') + rt::dw::quoteLiteral(v);
    dw.Modify(QStringLiteral("create text(%1)").arg(props.join(QLatin1Char(' '))));
    dw.Modify(QStringLiteral("DataWindow.Summary.Height=%1").arg(y + room));
}

} // namespace grid
