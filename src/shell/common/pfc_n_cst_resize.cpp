/*
 * Rearranges registered controls when their window changes size: each one moves or grows by a
 * percentage of the change, or scales in proportion to it. of_set_base_size() records the size
 * that changes are measured from; registering, removing and setting a least size are refused while
 * hasBaseSize() is false. Each of_resize_registered() call works out increments against the base,
 * applies them and makes the new size the next base, so errors would add up from call to call. Two
 * things prevent that: entries keep real values with their fractions, and each widget carries its
 * exact units in a property beside the pixels they became.
 */
#include "shell/common/pfc_n_cst_resize.h"

#include "runtime/units.h"
#include "runtime/window.h"

#include <QMdiArea>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// These names are compared exactly, so an object's "geometryKind" property must use this
// lower-case spelling with the "!". kNone marks what cannot be laid out.
const QString kDrag = QStringLiteral("dragobject!");
const QString kLine = QStringLiteral("line!");
const QString kOval = QStringLiteral("oval!");
const QString kRect = QStringLiteral("rectangle!");
const QString kRoundRect = QStringLiteral("roundrectangle!");
const QString kMdiClient = QStringLiteral("mdiclient!");
const QString kNone = QStringLiteral("!");

bool isShape(const QString& kind) { return kind == kOval || kind == kRect || kind == kRoundRect; }
// Boxed kinds are handled as widgets with a position and a size, whereas a line has two end
// points.
bool isBoxed(const QString& kind) { return kind == kDrag || isShape(kind); }

// Geometry the service last gave a widget, in units and in the pixels that
// came out of them. While the widget still sits at those pixels the units are
// read back exactly; once other code moved it, its pixels are converted.
constexpr const char* kUnitsProperty = "_resizeUnits";

// For a line the same four fields hold something else: x and y are the begin point, width and
// height the end point. Code that reads them must know the kind first.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

struct UnitsCache {
    Geometry units;
    Geometry pixels;
};

UnitsCache cacheOf(const QWidget* w)
{
    UnitsCache c;
    const QRect g = w->geometry();
    c.pixels = {g.x(), g.y(), g.width(), g.height()};
    c.units = {rt::pixelsToUnitsX(g.x()), rt::pixelsToUnitsY(g.y()), rt::pixelsToUnitsX(g.width()),
               rt::pixelsToUnitsY(g.height())};
    const QVariantList saved = w->property(kUnitsProperty).toList();
    // The list holds four unit values and then the four pixel values they gave, in the order
    // saveCache() writes. Any other length means that nothing was saved, and the converted pixels
    // stand.
    if (saved.size() == 8) {
        auto take = [&](int savedUnits, int savedPixels, int& units, int pixels) {
            // Each value is judged by itself. Say 10 units were saved with pixel 2: while the
            // widget is still at 2 the 10 comes back, but at 3 the converted pixel is used. A
            // widget that was only moved elsewhere thus keeps its exact size.
            if (savedPixels == pixels) units = savedUnits;
        };
        take(saved[0].toInt(), saved[4].toInt(), c.units.x, c.pixels.x);
        take(saved[1].toInt(), saved[5].toInt(), c.units.y, c.pixels.y);
        take(saved[2].toInt(), saved[6].toInt(), c.units.width, c.pixels.width);
        take(saved[3].toInt(), saved[7].toInt(), c.units.height, c.pixels.height);
    }
    return c;
}

void saveCache(QWidget* w, const Geometry& units, const Geometry& pixels)
{
    w->setProperty(
        kUnitsProperty,
        QVariantList{units.x, units.y, units.width, units.height, pixels.x, pixels.y, pixels.width, pixels.height});
}

Geometry readWidget(const QWidget* w) { return cacheOf(w).units; }

void moveWidget(QWidget* w, int x, int y)
{
    // The saved list is written as a whole, so the size part is fetched here and stored again
    // unchanged beside the new position.
    UnitsCache c = cacheOf(w);
    w->move(rt::unitsToPixelsX(x), rt::unitsToPixelsY(y));
    c.units.x = x;
    c.units.y = y;
    c.pixels.x = rt::unitsToPixelsX(x);
    c.pixels.y = rt::unitsToPixelsY(y);
    saveCache(w, c.units, c.pixels);
}

void resizeWidget(QWidget* w, int width, int height)
{
    UnitsCache c = cacheOf(w);
    // A widget bounds the size by its own least and largest size; what it
    // took then differs from the pixels recorded here and is read as pixels.
    w->resize(rt::unitsToPixelsX(width), rt::unitsToPixelsY(height));
    c.units.width = width;
    c.units.height = height;
    c.pixels.width = rt::unitsToPixelsX(width);
    c.pixels.height = rt::unitsToPixelsY(height);
    saveCache(w, c.units, c.pixels);
}

Geometry readLine(const QObject* o)
{
    // A property that the object does not have reads as 0.
    return {o->property("beginX").toInt(), o->property("beginY").toInt(), o->property("endX").toInt(),
            o->property("endY").toInt()};
}

// A real handed to an object: cut toward zero, kept within the 16-bit range
// of the platform's coordinates.
int cut(float v)
{
    // NaN would pass through the clamp, and converting it to int is undefined. Otherwise 10.9
    // gives 10, -10.9 gives -10 and 40000 gives 32767.
    if (std::isnan(v)) return 0;
    return int(std::clamp(std::trunc(v), -32768.0f, 32767.0f));
}

// The percentages stand in the order that of_register_entry() takes them.
struct Method {
    const char* name;
    int moveX, moveY, scaleWidth, scaleHeight;
    bool scale;
};
// 100 passes the whole change on. When the window grows by 50, a control fixed to the right moves
// by 50 and keeps its distance to that edge, while one scaled to the right grows by 50.
constexpr Method kMethods[] = {
    {"FixedToRight", 100, 0, 0, 0, false},
    {"FixedToBottom", 0, 100, 0, 0, false},
    {"FixedToRight&Bottom", 100, 100, 0, 0, false},
    {"Scale", 0, 0, 0, 0, true},
    {"ScaleToRight", 0, 0, 100, 0, false},
    {"ScaleToBottom", 0, 0, 0, 100, false},
    {"ScaleToRight&Bottom", 0, 0, 100, 100, false},
    {"FixedToRight&ScaleToBottom", 100, 0, 0, 100, false},
    {"FixedToBottom&ScaleToRight", 0, 100, 100, 0, false},
};

} // namespace

// Stores the given units together with their pixels, so a later resize starts from exactly these
// numbers and not from values converted back from rounded pixels.
void placeUnits(QWidget* control, int x, int y, int width, int height)
{
    rt::place(control, x, y, width, height);
    saveCache(control, {x, y, width, height},
              {rt::unitsToPixelsX(x), rt::unitsToPixelsY(y), rt::unitsToPixelsX(width), rt::unitsToPixelsY(height)});
}

pfc_n_cst_resize::pfc_n_cst_resize(QObject* parent) : QObject(parent) { }

int pfc_n_cst_resize::of_apply_resize(uint sizeType, int newWidth, int newHeight)
{
    // The size type (normal, minimised, maximised) does not change the layout.
    return of_resize_registered(newWidth, newHeight);
}

int pfc_n_cst_resize::of_remove_control(QObject* control)
{
    if (!control || !hasBaseSize()) return -1;
    for (str_resize_entry& e : istr_entries) {
        if (e.control && e.control.data() == control) {
            // The entry is emptied but stays in the list; of_register_entry() fills such gaps
            // before it appends.
            e.control = nullptr;
            e.kind.clear();
            e.move_x = e.move_y = e.scale_width = e.scale_height = false;
            e.move_x_percent = e.move_y_percent = e.scale_width_percent = e.scale_height_percent = 0;
            return 1;
        }
    }
    return -1;
}

// The order of the tests decides. A declared line is recognised before the widget test, so it need
// not be a widget, and an MDI area or a window is sorted out before the general case would take it
// for an ordinary control.
QString pfc_n_cst_resize::of_geometry_kind(QObject* object) const
{
    if (!object) return kNone;
    const QString declared = object->property("geometryKind").toString();
    if (declared == kLine) return kLine;
    if (qobject_cast<QMdiArea*>(object)) return kMdiClient;
    if (qobject_cast<rt::Window*>(object)) return kNone; // windows are not controls
    // Callers cast boxed kinds to QWidget without a further check, so an object that is no widget
    // must not get one of those kinds.
    if (!object->isWidgetType()) return kNone;
    if (isShape(declared)) return declared;
    return kDrag;
}

int pfc_n_cst_resize::of_register_method(QObject* control, const QString& method)
{
    if (!control || method.isNull()) return -1;
    const QString wanted = method.toLower();
    for (const Method& m : kMethods) {
        // Upper and lower case do not matter: "scaletoright" registers the control with 0, 0, 100,
        // 0. An unknown name gives -1.
        if (QString::fromLatin1(m.name).toLower() == wanted)
            return of_register_entry(control, m.scale, m.moveX, m.moveY, m.scaleWidth, m.scaleHeight);
    }
    return -1;
}

int pfc_n_cst_resize::of_set_least_size(int width, int height)
{
    if (!hasBaseSize()) return -1;
    il_least_width = width;
    il_least_height = height;
    return 1;
}

int pfc_n_cst_resize::of_set_base_size(int width, int height)
{
    // Only records the numbers and moves nothing; the next resize is measured from here.
    il_base_width = width;
    il_base_height = height;
    return 1;
}

int pfc_n_cst_resize::of_get_bounds(const QList<QObject*>& objects, int& left, int& top, int& right, int& bottom) const
{
    if (objects.isEmpty()) return -1;
    // Starts beyond the expected values so that the first object sets left and top. Right and
    // bottom start at 0 and so never become negative. If the list holds only null objects or MDI
    // areas, these start values remain and the result is still 1.
    left = 32767;
    top = 32767;
    right = 0;
    bottom = 0;
    for (QObject* o : objects) {
        if (!o) continue;
        const QString kind = of_geometry_kind(o);
        Geometry g;
        if (isBoxed(kind)) {
            g = readWidget(static_cast<QWidget*>(o));
        } else if (kind == kLine) {
            // A line may run in any direction, so its box is taken from the smaller end: begin 80
            // and end 30 give x 30 and width 50.
            const Geometry l = readLine(o);
            g.x = std::min(l.x, l.width);
            g.width = std::abs(l.width - l.x);
            g.y = std::min(l.y, l.height);
            g.height = std::abs(l.height - l.y);
        } else if (kind == kMdiClient) {
            continue;
        } else {
            // One unsuitable object fails the whole call. The four results may be half-filled by
            // then, so use them only after a 1.
            return -1;
        }
        left = std::min(left, g.x);
        top = std::min(top, g.y);
        right = std::max(right, g.x + g.width);
        bottom = std::max(bottom, g.y + g.height);
    }
    return 1;
}

int pfc_n_cst_resize::of_resize_registered(int newWidth, int newHeight)
{
    if (il_base_height == -1 && il_base_width == -1) return -1;
    // Below the least size the layout stops shrinking, and the controls stay as they are at that
    // size.
    if (newWidth < il_least_width) newWidth = int(il_least_width);
    if (newHeight < il_least_height) newHeight = int(il_least_height);

    const int widthChange = int(newWidth - il_base_width);
    const int heightChange = int(newHeight - il_base_height);
    // Avoids a division by zero in the ratios. The changes above are taken first and still count
    // from the real base: from 0 to 200 the change is 200 and the ratio 200.
    if (il_base_width == 0) il_base_width = 1;
    if (il_base_height == 0) il_base_height = 1;
    const float widthRatio = float(double(newWidth) / double(il_base_width));
    const float heightRatio = float(double(newHeight) / double(il_base_height));
    if (widthChange == 0 && heightChange == 0) return 1;
    // The ratios and changes are already fixed at this point, so the base can move on. From here
    // only those locals describe this step.
    il_base_width = newWidth;
    il_base_height = newHeight;

    const int count = int(istr_entries.size());
    for (int i = 0; i < count; ++i) {
        str_resize_entry& e = istr_entries[i];
        QObject* object = e.control.data();
        // Skips emptied entries.
        if (!object) continue;

        // The object's present geometry.
        QWidget* widget = nullptr;
        Geometry cur;
        // The widget test guards the cast below, since the kind was stored at registration and not
        // worked out anew.
        if (isBoxed(e.kind) && object->isWidgetType()) {
            widget = static_cast<QWidget*>(object);
            cur = readWidget(widget);
        } else if (e.kind == kLine) {
            cur = readLine(object);
        } else {
            return -1;
        }

        // Values the object no longer matches were changed by other code: take them over.
        const float tolerance = ii_tolerance;
        // An object holds whole numbers while the entry keeps fractions, so a small gap is normal:
        // 10.5 is handed over as 10. Taking over every difference would lose the half each time;
        // only a gap beyond the tolerance is read as a change from outside.
        if (std::fabs(e.x - float(cur.x)) > tolerance) e.x = float(cur.x);
        if (std::fabs(e.y - float(cur.y)) > tolerance) e.y = float(cur.y);
        // A size the widget forced itself is not taken over. Say its least width is 100 and 80 was
        // asked for: it took 100, e.width stays 80 and taken_width is 100. Next time 100 < 100 is
        // false, so the 80 stands, and growing by 30 gives 110 and not 130.
        if (std::fabs(e.width - float(cur.width)) > tolerance && e.taken_width < cur.width) e.width = float(cur.width);
        if (std::fabs(e.height - float(cur.height)) > tolerance && e.taken_height < cur.height) e.height = float(cur.height);

        float incX = 0, incY = 0, incWidth = 0, incHeight = 0;
        // From base 200 to 300 the ratio is 1.5, so an x of 40 gets an increment of 20. Position
        // and size both scale.
        if (e.scale) {
            incX = float(float(e.x * widthRatio) - e.x);
            incY = float(float(e.y * heightRatio) - e.y);
            incWidth = float(float(e.width * widthRatio) - e.width);
            incHeight = float(float(e.height * heightRatio) - e.height);
        } else {
            // Dividing by 100.0 keeps fractions: 25 percent of a change of 10 is 2.5. The entry
            // holds on to the half although the object gets a whole number.
            auto share = [](qint16 percent, int change) { return float(double(qint32(percent) * qint32(change)) / 100.0); };
            if (e.move_x) incX = share(e.move_x_percent, widthChange);
            if (e.move_y) incY = share(e.move_y_percent, heightChange);
            if (e.scale_width) incWidth = share(e.scale_width_percent, widthChange);
            if (e.scale_height) incHeight = share(e.scale_height_percent, heightChange);
        }

        if (incX != 0 || incY != 0) {
            e.x = float(e.x + incX);
            e.y = float(e.y + incY);
            if (widget) {
                moveWidget(widget, cut(e.x), cut(e.y));
            } else {
                // A moved line keeps its length: the end point travels with the
                // begin point. A scaled line's end scales by its own increment
                // below; moving it here as well would count the shift twice.
                object->setProperty("beginX", cut(e.x));
                if (!e.scale) e.width = float(e.width + incX);
                object->setProperty("endX", cut(e.width));
                object->setProperty("beginY", cut(e.y));
                if (!e.scale) e.height = float(e.height + incY);
                object->setProperty("endY", cut(e.height));
            }
        }

        // Runs after the move, so a scaled line gets its begin point above and its final end point
        // here.
        if (incWidth != 0 || incHeight != 0) {
            e.width = float(e.width + incWidth);
            e.height = float(e.height + incHeight);
            if (widget) {
                resizeWidget(widget, cut(e.width), cut(e.height));
                // Read back because the widget's own limits may have kept it from taking the
                // requested size.
                const Geometry took = readWidget(widget);
                cur.width = took.width;
                cur.height = took.height;
            } else {
                object->setProperty("endX", cut(e.width));
                object->setProperty("endY", cut(e.height));
            }
            // Remembers a size only when it is larger than the one asked for; 0 means that the
            // request was met and lets the next resize take over a larger size set from outside.
            e.taken_width = float(cur.width) > e.width ? qint16(std::clamp(cur.width, -32768, 32767)) : 0;
            e.taken_height = float(cur.height) > e.height ? qint16(std::clamp(cur.height, -32768, 32767)) : 0;
        }
    }
    return 1;
}

int pfc_n_cst_resize::of_register_entry(QObject* control, bool scale, int moveXPercent, int moveYPercent,
                                        int scaleWidthPercent, int scaleHeightPercent)
{
    if (!control) return -1;
    // The range is checked even when scale is set, so a scaling entry with a percentage outside 0
    // to 100 also fails.
    for (int p : {moveXPercent, moveYPercent, scaleWidthPercent, scaleHeightPercent})
        if (p < 0 || p > 100) return -1;
    // Scaling and percentages exclude each other; zeroing them leaves the four move and size flags
    // below off.
    if (scale) moveXPercent = moveYPercent = scaleWidthPercent = scaleHeightPercent = 0;
    if (!hasBaseSize()) return -1;

    int target = -1;
    // One pass finds the first free entry and a control that is already registered. It has to run
    // to the end, as the duplicate may stand behind the gap.
    for (int i = 0; i < istr_entries.size(); ++i) {
        const str_resize_entry& e = istr_entries[i];
        if (!e.control) {
            if (target < 0) target = i;
        } else if (e.control.data() == control) {
            return -1;
        }
    }

    const QString kind = of_geometry_kind(control);
    // Checked before the list grows, so a refused control leaves no empty entry behind.
    if (!isBoxed(kind) && kind != kLine) return -1;
    if (target < 0) {
        istr_entries.append(str_resize_entry());
        target = int(istr_entries.size()) - 1;
    }

    // taken_width and taken_height stay as a reused entry had them.
    str_resize_entry& e = istr_entries[target];
    e.kind = kind;
    e.control = control;
    // Falls back to the C++ class name when the object has no name of its own.
    e.class_name =
        control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : control->objectName();
    e.move_x = moveXPercent > 0;
    e.move_x_percent = qint16(moveXPercent);
    e.move_y = moveYPercent > 0;
    e.move_y_percent = qint16(moveYPercent);
    e.scale_width = scaleWidthPercent > 0;
    e.scale_width_percent = qint16(scaleWidthPercent);
    e.scale_height = scaleHeightPercent > 0;
    e.scale_height_percent = qint16(scaleHeightPercent);
    e.scale = scale;
    // This snapshot is what later increments are added to. For a line, width and height receive
    // its end point.
    const Geometry g = kind == kLine ? readLine(control) : readWidget(static_cast<QWidget*>(control));
    e.x = float(g.x);
    e.y = float(g.y);
    e.width = float(g.width);
    e.height = float(g.height);
    return 1;
}

int pfc_n_cst_resize::of_register_percent(QObject* control, int moveXPercent, int moveYPercent, int scaleWidthPercent,
                                          int scaleHeightPercent)
{
    return of_register_entry(control, false, moveXPercent, moveYPercent, scaleWidthPercent, scaleHeightPercent);
}

} // namespace shell
