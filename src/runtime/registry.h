#pragma once
// The registry store: string values under keys written as the Windows paths
// ("HKEY_CURRENT_USER\Software\...", value name). Keys and value names are
// case-insensitive. The default store is one file under the user's
// configuration folder; tests install their own.
#include "runtime/core/files.h"

#include <QString>
#include <memory>

namespace rt {

class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    virtual bool set(const QString& key, const QString& valueName, const QString& value) = 0;
    virtual bool get(const QString& key, const QString& valueName, QString* value) const = 0;
    // Why the last set failed; empty when unknown.
    virtual FileError failure() const { return {}; }
};

// A store kept in an ini-style file (one section per key).
class FileRegistryStore : public RegistryStore {
public:
    explicit FileRegistryStore(QString file);
    bool set(const QString& key, const QString& valueName, const QString& value) override;
    bool get(const QString& key, const QString& valueName, QString* value) const override;
    FileError failure() const override { return failure_; }
    QString file() const { return file_; }

private:
    QString file_;
    FileError failure_;
};

// The default file: $CLUBMAIN_REGISTRY, or registry.ini in the user's
// configuration folder for clubmain.
QString defaultRegistryFile();
RegistryStore& registry();
void setRegistryStore(std::unique_ptr<RegistryStore> store);

// The runtime's functions: 1 on success, -1 on failure.
int RegistrySet(const QString& key, const QString& valueName, const QString& value);
int RegistryGet(const QString& key, const QString& valueName, QString& value);
// Why the last RegistrySet failed (registry().failure()).
FileError RegistryFailure();

} // namespace rt
