/*
 * Reads and rewrites ini files as lists of lines. Each lookup reads the file afresh, so nothing is
 * cached between calls. ProfileInt builds on ProfileString, and both readers and the writer share
 * readLines, sectionOf and splitKey, so what counts as a header or an entry is the same for
 * reading and writing. SetProfileString changes one line of the list, or adds to it, and writes
 * the whole file back.
 */
#include "runtime/profile.h"

#include "runtime/files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringDecoder>

namespace rt {

namespace {

QString absolute(const QString& file) { return QDir::current().absoluteFilePath(file); }

QStringList readLines(const QString& path, bool* exists = nullptr)
{
    // A link to the live database reads as a missing file: opening it would drop the lock.
    QByteArray raw;
    const bool read = readFileBytes(path, &raw);
    if (exists) *exists = read;
    if (!read) return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(raw);
    // UTF-8 is tried first because its errors show; GB18030 would accept much UTF-8 text as wrong
    // characters. Without a GB18030 codec the UTF-8 result stays, with its replacement characters.
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (gb.isValid()) text = gb.decode(raw);
    }
    // A byte order mark left in front would keep a first line "[A]" from being seen as a header.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // Line ends are not remembered: SetProfileString writes the file back with "\n", and in UTF-8
    // whatever it was read as.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty tail. The tail goes here and the writer puts the
    // last newline back, so rewriting does not grow the file.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Section header name, or a null QString when the line is not a header.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return QString();
    QString name = t.mid(1, close - 1).trimmed();
    // A header without a name must not come back null, since the callers tell headers from other
    // lines by isNull.
    return name.isNull() ? QString(QLatin1String("")) : name;
}

bool splitKey(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return false;
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    *key = t.left(eq).trimmed();
    *value = t.mid(eq + 1).trimmed();
    return true;
}

QString unquote(const QString& v)
{
    // One matching pair is taken off; the size check keeps a lone quote mark as it is.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// A null defaultValue lets a caller tell a missing key from an empty value; ProfileInt and
// FileRegistryStore::get depend on it.
QString ProfileString(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    const QStringList lines = readLines(absolute(file));
    bool inSection = false, seenSection = false;
    for (const QString& line : lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            if (inSection) break; // the first section of that name decides
            inSection = !seenSection && same(s, section);
            seenSection = seenSection || inSection;
            continue;
        }
        QString k, v;
        if (inSection && splitKey(line, &k, &v) && same(k, key)) return unquote(v);
    }
    return defaultValue;
}

int ProfileInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    const QString v = ProfileString(file, section, key, QString());
    if (v.isNull()) return defaultValue;
    // Leading digits count, as the platform reads "12abc" as 12.
    qsizetype i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) neg = v[i++] == QLatin1Char('-');
    long long n = 0;
    bool any = false;
    // isDigit also accepts digits of other scripts, for which subtracting '0' gives no digit
    // value, hence the ASCII check. The bound on n keeps the sum below 10^12, far from
    // overflowing.
    while (i < v.size() && v[i].isDigit() && v[i].unicode() < 128 && n < 100000000000LL) {
        n = n * 10 + (v[i++].unicode() - '0');
        any = true;
    }
    // A key that is present but has no leading number gives 0, not the default.
    if (!any) return 0;
    return int(neg ? -n : n);
}

int SetProfileString(const QString& file, const QString& section, const QString& key, const QString& value, FileError* why)
{
    const QString path = absolute(file);
    bool readable = false;
    QStringList lines = readLines(path, &readable);
    // A file that is there but cannot be read must not be replaced by one entry.
    if (!readable && QFileInfo::exists(path)) return -1;
    const QString entry = key + QLatin1Char('=') + value;
    // insertAt is the line for a new entry; -2 means the key was found and replaced in place.
    qsizetype sectionAt = -1, insertAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isNull()) {
            if (sectionAt >= 0) break;
            if (same(s, section)) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionAt < 0) continue;
        QString k, v;
        if (splitKey(lines[i], &k, &v)) {
            if (same(k, key)) {
                lines[i] = k + QLatin1Char('=') + value; // keep the stored spelling of the key
                insertAt = -2;
                break;
            }
        }
        // Blank lines do not move the insertion point. With "[A]", "x=1", "", "[B]" a new key of A
        // goes in at index 2, before the blank line that sets B apart.
        if (!lines[i].trimmed().isEmpty()) insertAt = i + 1;
    }
    if (sectionAt < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else if (insertAt >= 0) {
        lines.insert(insertAt, entry);
    }
    const QByteArray data = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return writeFileAtomic(path, data, why) ? 1 : -1;
}

} // namespace rt
