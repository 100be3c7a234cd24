/*
 * Keeps registry values in a profile file, with the key as section and the value name as entry.
 * The free functions go through registry(), which holds one store for the process: the one
 * installed by setRegistryStore, else a file store made at first use.
 */
#include "runtime/registry.h"

#include "runtime/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rt {

namespace {
std::unique_ptr<RegistryStore>& storeSlot()
{
    static std::unique_ptr<RegistryStore> s;
    return s;
}
// A profile key cannot hold "=", a section name cannot hold "]".
bool storable(const QString& key, const QString& name)
{
    return !key.contains(QLatin1Char(']')) && !name.contains(QLatin1Char('=')) && !key.isEmpty()
        && !name.contains(QLatin1Char('\n')) && !key.contains(QLatin1Char('\n'));
}
} // namespace

FileRegistryStore::FileRegistryStore(QString file) : file_(std::move(file)) { }

bool FileRegistryStore::set(const QString& key, const QString& valueName, const QString& value)
{
    // Cleared first, so a refusal below does not report the reason of an earlier write.
    failure_ = {};
    // The file is read line by line: a newline in a value would end it early and turn the rest
    // into a line of its own.
    if (!storable(key, valueName) || value.contains(QLatin1Char('\n'))) return false;
    // A value already stored is not written again: every start sets the
    // same ones, and a full disk must not stop a start that changes nothing.
    QString stored;
    if (get(key, valueName, &stored) && stored == value) return true;
    // On a first start the folder may not exist yet, and the file is written into it.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    return SetProfileString(file_, key, valueName, value, &failure_) == 1;
}

bool FileRegistryStore::get(const QString& key, const QString& valueName, QString* value) const
{
    if (!storable(key, valueName)) return false;
    const QString v = ProfileString(file_, key, valueName, QString());
    // Null means no such entry; an empty stored value is still a success. *value is untouched on
    // failure.
    if (v.isNull()) return false;
    *value = v;
    return true;
}

QString defaultRegistryFile()
{
    const QString env = qEnvironmentVariable("CLUBMAIN_REGISTRY");
    if (!env.isEmpty()) return QDir::current().absoluteFilePath(env);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/clubmain/registry.ini");
}

RegistryStore& registry()
{
    auto& s = storeSlot();
    if (!s) s = std::make_unique<FileRegistryStore>(defaultRegistryFile());
    return *s;
}

// The previous store is destroyed here, so a reference obtained from registry() must not be kept
// across this call. A null store brings the default file back at the next use.
void setRegistryStore(std::unique_ptr<RegistryStore> store) { storeSlot() = std::move(store); }

int RegistrySet(const QString& key, const QString& valueName, const QString& value)
{
    return registry().set(key, valueName, value) ? 1 : -1;
}

int RegistryGet(const QString& key, const QString& valueName, QString& value)
{
    return registry().get(key, valueName, &value) ? 1 : -1;
}

FileError RegistryFailure() { return registry().failure(); }

} // namespace rt
