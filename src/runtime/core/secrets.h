#pragma once
// Passwords are kept only as salted hashes (libsodium's argon2id strings).
#include <QString>

namespace rt {

// An empty string when hashing failed (out of memory).
QString hashPassword(const QString& password);
// True when password matches the stored hash. A stored value that is not a
// hash never matches.
bool verifyPassword(const QString& storedHash, const QString& password);

} // namespace rt
