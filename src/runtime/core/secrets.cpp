#include "runtime/core/secrets.h"

#include <sodium.h>

namespace rt {

namespace {
// Argon2id at 19 MiB and two passes: a card password is checked at every
// entry at the desk, and 64 MiB took most of the check-in's time. Stored
// hashes carry their own settings, so older ones still verify.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t(19) * 1024 * 1024;

bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString hashPassword(const QString& password)
{
    if (!ready()) return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), kOpsLimit, kMemLimit) != 0) return QString();
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password)
{
    if (!ready() || !storedHash.startsWith(QLatin1String("$argon2"))) return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    if (h.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace rt
