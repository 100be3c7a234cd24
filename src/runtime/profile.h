#pragma once
// Profile (ini) files with the Windows semantics the program relies on:
// sections and keys case-insensitive, the first of duplicate sections or keys
// wins, a present key with an empty value is "" (the default applies only to
// a missing key), a relative file name is relative to the current folder.
// Files are UTF-8; an old file in GB18030 is still read.
#include <QString>

namespace rt {

struct FileError;

QString ProfileString(const QString& file, const QString& section, const QString& key, const QString& defaultValue);
int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue);
// 1 on success, -1 when the file cannot be written. The rest of the file
// (comments, order, other keys' spelling) is kept; the write is atomic.
// *why, on failure, says why (the system's code and the operator's words)
// when it is known.
int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value,
                     FileError* why = nullptr);

} // namespace rt
