#pragma once
// Objects reached by class name, the message object that carries a window's
// opening parameter, the runtime error record and events called by name.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QObject;

namespace rt {

class Window;

// The message object (open_parameter): what a window was opened with, and
// what a response window closed with.
struct Message {
    QString stringParm;
    double doubleParm = 0;
    QPointer<QObject> powerObjectParm;
    QVariant parm; // the value as given (any type: a grid, a transaction, a record)
    void set(const QVariant& v);
    void clear();
};
Message& open_parameter();

// The runtime error record (runtime_error).
struct RuntimeError {
    long number = 0;
    QString text;
    QString windowMenu;
    QString object;
    QString objectEvent;
    long line = 0;
    void clear() { *this = RuntimeError(); }
};
RuntimeError& runtime_error();

// The class registry: windows, user objects and global functions of one
// module, reached from another by name (case-insensitive, as class names are).
class ClassRegistry {
public:
    using WindowFactory = std::function<Window*()>;
    using ObjectFactory = std::function<QObject*()>;
    using Function = std::function<QVariant(const QVariantList&)>;

    void addWindow(const QString& name, WindowFactory f);
    void addObject(const QString& name, ObjectFactory f);
    void addFunction(const QString& name, Function f);
    bool hasWindow(const QString& name) const;
    bool hasFunction(const QString& name) const;
    Window* createWindow(const QString& name) const;  // null when unknown
    QObject* createObject(const QString& name) const; // null when unknown
    // Calls a global function; *found tells whether it exists.
    QVariant call(const QString& name, const QVariantList& args = {}, bool* found = nullptr) const;
    void removeWindow(const QString& name);
    QStringList windowNames() const;

private:
    QHash<QString, WindowFactory> windows_;
    QHash<QString, ObjectFactory> objects_;
    QHash<QString, Function> functions_;
};
ClassRegistry& classes();

// Events called by name (Q_INVOKABLE methods). trigger runs the event now and
// answers false when the object has no such event; post queues it.
bool triggerEvent(QObject* target, const char* event, const QVariantList& args = {}, QVariant* result = nullptr);
bool postEvent(QObject* target, const char* event, const QVariantList& args = {});

} // namespace rt
