/*
 * Lets modules reach each other without knowing each other's types: by class name through the
 * registry, by event name through Qt's method tables, and by one shared message for values handed
 * between windows. The message, the error record and the registry are single objects made at first
 * use. An event triggered runs before the call returns, while a posted one is checked, queued and
 * later run through the same lookup.
 */
#include "runtime/object.h"

#include "runtime/queued_calls.h"

#include <QMetaMethod>
#include <QObject>
#include <QHash>

namespace rt {

void Message::set(const QVariant& v)
{
    // Emptied first so nothing of the last value lingers: after "a" and then 5, stringParm is
    // empty and doubleParm is 5. A type not listed below, such as a date, is found in parm alone.
    clear();
    parm = v;
    if (!v.isValid()) return;
    const int id = v.metaType().id();
    if (id == QMetaType::QString)
        stringParm = v.toString();
    else if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double || id == QMetaType::UInt
             || id == QMetaType::ULongLong || id == QMetaType::Long)
        doubleParm = v.toDouble();
    else if (v.metaType().flags() & QMetaType::PointerToQObject)
        powerObjectParm = v.value<QObject*>();
}

void Message::clear()
{
    stringParm.clear();
    doubleParm = 0;
    powerObjectParm = nullptr;
    parm = QVariant();
}

Message& open_parameter()
{
    static Message m;
    return m;
}

RuntimeError& runtime_error()
{
    static RuntimeError e;
    return e;
}

namespace {
// Every insert and lookup goes through this, so " W_Main " and "w_main" are one entry.
QString key(const QString& name) { return name.trimmed().toLower(); }
} // namespace

// Adding under a name already held replaces the earlier factory.
void ClassRegistry::addWindow(const QString& name, WindowFactory f) { windows_.insert(key(name), std::move(f)); }
void ClassRegistry::addObject(const QString& name, ObjectFactory f) { objects_.insert(key(name), std::move(f)); }
void ClassRegistry::addFunction(const QString& name, Function f) { functions_.insert(key(name), std::move(f)); }
bool ClassRegistry::hasWindow(const QString& name) const { return windows_.contains(key(name)); }
bool ClassRegistry::hasFunction(const QString& name) const { return functions_.contains(key(name)); }
void ClassRegistry::removeWindow(const QString& name) { windows_.remove(key(name)); }
// The names come back trimmed and in lower case, in no set order.
QStringList ClassRegistry::windowNames() const { return windows_.keys(); }

Window* ClassRegistry::createWindow(const QString& name) const
{
    const auto it = windows_.constFind(key(name));
    return it == windows_.cend() ? nullptr : (*it)();
}

QObject* ClassRegistry::createObject(const QString& name) const
{
    const auto it = objects_.constFind(key(name));
    return it == objects_.cend() ? nullptr : (*it)();
}

QVariant ClassRegistry::call(const QString& name, const QVariantList& args, bool* found) const
{
    const auto it = functions_.constFind(key(name));
    // Tells an unknown function from one that returned an invalid value, since both give an empty
    // QVariant.
    if (found) *found = it != functions_.cend();
    return it == functions_.cend() ? QVariant() : (*it)(args);
}

ClassRegistry& classes()
{
    static ClassRegistry r;
    return r;
}

namespace {

bool invoke(QObject* target, const char* event, const QVariantList& args, QVariant* result, Qt::ConnectionType type)
{
    if (!target) return false;
    const QMetaObject* mo = target->metaObject();
    // Methods of the derived class have the highest indexes, so going backwards finds them before
    // a base class's method of the same name.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != event || m.parameterCount() != args.size()) continue;
        // A fresh copy for each candidate, since conversion changes it in place: "12" becomes 12
        // for an int parameter. The arguments below point into this copy, so it must last until
        // the call is made.
        QVariantList converted = args;
        QGenericArgument a[10];
        bool ok = true;
        for (int p = 0; p < m.parameterCount() && p < 10; ++p) {
            const QMetaType want = m.parameterMetaType(p);
            if (converted[p].metaType() != want && !converted[p].convert(want)) {
                ok = false;
                break;
            }
            a[p] = QGenericArgument(want.name(), converted[p].constData());
        }
        // Arguments that do not convert rule out this overload only; the search goes on to the
        // next.
        if (!ok) continue;
        QVariant ret;
        QGenericReturnArgument r;
        if (type == Qt::DirectConnection && m.returnMetaType().isValid() && m.returnMetaType().id() != QMetaType::Void) {
            // Built with the method's return type beforehand, because the call writes its result
            // straight into this storage. For a void method ret stays invalid.
            ret = QVariant(m.returnMetaType());
            r = QGenericReturnArgument(m.returnMetaType().name(), ret.data());
        }
        // Once a method fits, a failed call ends the search; no other overload is tried.
        if (!m.invoke(target, type, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9])) return false;
        if (result) *result = ret;
        return true;
    }
    return false;
}

} // namespace

bool triggerEvent(QObject* target, const char* event, const QVariantList& args, QVariant* result)
{
    return invoke(target, event, args, result, Qt::DirectConnection);
}

bool postEvent(QObject* target, const char* event, const QVariantList& args)
{
    if (!target) return false;
    const QMetaObject* mo = target->metaObject();
    bool known = false;
    // Only the name and the number of arguments are checked here. Conversion waits until the event
    // runs, so true means queued, not carried out.
    for (int i = mo->methodCount() - 1; i >= 0 && !known; --i)
        known = mo->method(i).name() == event && mo->method(i).parameterCount() == args.size();
    if (!known) return false;
    // Through callLater: a posted event waits for database work under way.
    callLater(target, [target, name = QByteArray(event), args] {
        // Uses the copies of name and arguments taken when posting, as the caller's own may be
        // gone by now. The event's result is dropped.
        invoke(target, name.constData(), args, nullptr, Qt::DirectConnection);
    });
    return true;
}

} // namespace rt
