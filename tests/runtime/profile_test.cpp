/*
 * Checks reading and writing of INI files through the rt profile functions, against real files on
 * disk. Each test first writes raw bytes with write(), then calls the functions with the same
 * relative file name, so both sides must resolve that name to the same file. Results are checked
 * through the returned value or, after a change, by comparing the whole file's bytes.
 */
#include "runtime/profile.h"
#include "support/testenv.h"

#include <QFile>

using testing_support::AppTest;

namespace {
// An ASSERT that fails here leaves only this helper: the test is marked failed but runs on. The
// file is closed, and so flushed, on return, before the code under test opens it.
void write(const QString& file, const QByteArray& content)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}
// A file that can't be opened gives the same empty array as an empty one, so compare the result
// with non-empty content.
QByteArray read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class Profile : public AppTest { };

TEST_F(Profile, ReadsWithWindowsSemantics)
{
    write(QStringLiteral("t.ini"),
          "; comment\n[General]\nskin = blue \nEmpty=\nQuoted=\"  spaced  \"\n"
          "[RECORD]\n2026/12/16=会员大会\n[general]\nskin=second\n[Other]\nskin=other\r\nnum=42abc\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"General", "skin", "blue"},         // trimmed
        {"GENERAL", "SKIN", "blue"},         // case-insensitive, first section wins
        {"General", "Empty", ""},            // present but empty: not the default
        {"General", "Quoted", "  spaced  "}, // quotes removed, inner blanks kept
        {"General", "missing", "dflt"},
        {"Nosuch", "skin", "dflt"},
        {"record", "2026/12/16", "会员大会"}, // keys may hold "/"
        {"Other", "skin", "other"},           // CRLF line
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::ProfileString(QStringLiteral("t.ini"), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                    QStringLiteral("dflt")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    EXPECT_EQ(rt::ProfileString(QStringLiteral("absent.ini"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")),
              "d");
    // The leading digits count and reading stops at the first letter: 42abc gives 42. The default
    // 7 is for a key that is absent.
    EXPECT_EQ(rt::ProfileInt(QStringLiteral("t.ini"), QStringLiteral("Other"), QStringLiteral("num"), 7), 42);
    EXPECT_EQ(rt::ProfileInt(QStringLiteral("t.ini"), QStringLiteral("Other"), QStringLiteral("none"), 7), 7);
}

TEST_F(Profile, WritesKeepingTheRestOfTheFile)
{
    write(QStringLiteral("w.ini"), "; keep me\n[User]\nDoYouKnow=0\nother=x\n\n[Soft]\napp_dir=/a\n");
    EXPECT_EQ(rt::SetProfileString(QStringLiteral("w.ini"), QStringLiteral("user"), QStringLiteral("doyouknow"),
                                   QStringLiteral("1")),
              1);
    // A new key goes after the section's last entry, before the blank line that parts it from
    // [Soft].
    EXPECT_EQ(rt::SetProfileString(QStringLiteral("w.ini"), QStringLiteral("user"), QStringLiteral("dykshow"),
                                   QStringLiteral("3")),
              1);
    // A section not found is added at the end of the file, after a blank line.
    EXPECT_EQ(rt::SetProfileString(QStringLiteral("w.ini"), QStringLiteral("RECORD"), QStringLiteral("2026/01/02"),
                                   QStringLiteral("新年")),
              1);
    EXPECT_EQ(read(QStringLiteral("w.ini")),
              QByteArray("; keep me\n[User]\nDoYouKnow=1\nother=x\ndykshow=3\n\n[Soft]\napp_dir=/a\n\n[RECORD]\n"
                         "2026/01/02=新年\n"));
    // A new file is created; a file in a missing folder is a failure.
    EXPECT_EQ(rt::SetProfileString(QStringLiteral("new.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")),
              1);
    EXPECT_EQ(rt::ProfileString(QStringLiteral("new.ini"), QStringLiteral("S"), QStringLiteral("K"), {}), "v");
    EXPECT_EQ(rt::SetProfileString(QStringLiteral("no/such/dir.ini"), QStringLiteral("s"), QStringLiteral("k"),
                                   QStringLiteral("v")),
              -1);
}

TEST_F(Profile, ReadsOldGb18030Files)
{
    // The byte 0xc0 never occurs in valid UTF-8, so the value reads correctly only if the file is
    // decoded as GB18030, two bytes to each of the three characters.
    write(QStringLiteral("old.ini"), QByteArray("[RECORD]\n2025/05/01=") + QByteArray("\xc0\xcd\xb6\xaf\xbd\xda") + "\n");
    EXPECT_EQ(rt::ProfileString(QStringLiteral("old.ini"), QStringLiteral("RECORD"), QStringLiteral("2025/05/01"), {}),
              QStringLiteral("劳动节"));
}
