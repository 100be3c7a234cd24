/*
 * Hashes passwords with libsodium and checks them against the stored string; both paths depend on
 * one lazy sodium_init and turn a failure into an empty string or false.
 */
#include "runtime/secrets.h"

#include <sodium.h>

namespace rt {

namespace {
bool ready()
{
    // sodium_init returns 1 when already initialised, so only a negative result is a failure.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

QString hashPassword(const QString& password)
{
    if (!ready()) return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password)
{
    if (!ready() || !storedHash.startsWith(QLatin1String("$argon2"))) return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    // The size must leave room for the terminator within crypto_pwhash_STRBYTES.
    if (h.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

} // namespace rt
