// While database work steps, the progress window lets paints through and
// holds back the program's queued work, which goes through rt::callLater.
// Qt's own zero-delay timer or queued call would be delivered by the window
// in the middle of a statement: none may be written outside callLater.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(CLUBMAIN_SOURCE_DIR);

// The text with comments and the contents of string and character literals
// blanked, newlines kept: what is left is code, at its own lines.
QString codeOnly(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, Quoted } state = Code;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i], next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/'))
                state = Line;
            else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
                state = Block;
            else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                state = Quoted;
                quote = c;
                continue;
            } else
                continue;
            break;
        case Line:
            if (c == QLatin1Char('\n')) state = Code;
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
                continue;
            }
            break;
        case Quoted:
            if (c == QLatin1Char('\\')) {
                out[i] = QLatin1Char(' ');
                if (next != QLatin1Char('\n')) out[++i] = QLatin1Char(' ');
                continue;
            }
            if (c == quote || c == QLatin1Char('\n')) {
                state = Code;
                continue;
            }
            break;
        }
        if (out[i] != QLatin1Char('\n')) out[i] = QLatin1Char(' ');
    }
    return out;
}

// The lines (from 1) that queue work past callLater: a zero-delay single
// shot, or a queued (or blocking queued) connection, of connect or of
// invokeMethod.
QList<int> queuedCallLines(const QString& text)
{
    static const QRegularExpression queued(QStringLiteral("\\bsingleShot\\s*\\(\\s*0\\s*(ms\\s*)?[,)]|QueuedConnection\\b"));
    const QString code = codeOnly(text);
    QList<int> lines;
    for (const auto& m : queued.globalMatch(code)) lines << int(code.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
    return lines;
}

} // namespace

TEST(QueuedCalls, TheCheckFindsEveryWayOfQueuingAndNothingElse)
{
    struct Case {
        const char* source;
        QList<int> lines;
    };
    const Case cases[] = {
        {"QTimer::singleShot(0, this, [this] { refresh(); });", {1}},
        {"x();\nQTimer::singleShot( 0 ,\n    w, &W::go);", {2}},
        {"QTimer::singleShot(0ms, w, &W::go);", {1}},
        {"QMetaObject::invokeMethod(w, [w] { w->go(); },\n                          Qt::QueuedConnection);", {2}},
        {"connect(a, &A::done, b, &B::go, Qt::BlockingQueuedConnection);", {1}},
        {"connect(a, &A::done, b, &B::go, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));", {1}},
        // Not queued: a timer that waits, a direct call by name, and the
        // words in a comment or a text.
        {"QTimer::singleShot(250, w, [w] { place(w); });", {}},
        {"QTimer::singleShot(05 * 100, w, &W::go);", {}},
        {"QMetaObject::invokeMethod(item, \"clicked\");", {}},
        {"// a QTimer::singleShot(0) would run in the statement\n/* Qt::QueuedConnection */ go();", {}},
        {"log(\"singleShot(0, \\\"x\\\") Qt::QueuedConnection\"); char q = '\"'; QTimer::singleShot(0, w, f);", {1}},
    };
    for (const Case& c : cases) EXPECT_EQ(queuedCallLines(QString::fromUtf8(c.source)), c.lines) << c.source;
}

TEST(QueuedCalls, TheProgramQueuesWorkOnlyThroughCallLater)
{
    // callLater itself is the one place that queues.
    const QString home = QStringLiteral("runtime/queued_calls.cpp");
    int files = 0;
    QDirIterator it(kSourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(kSourceDir.size() + 5);
        ++files;
        if (relative == home) continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        for (int line : queuedCallLines(QString::fromUtf8(f.readAll())))
            ADD_FAILURE() << "src/" << relative.toStdString() << ":" << line
                          << " queues work past rt::callLater, which holds it while database work steps";
    }
    EXPECT_GT(files, 0) << "no sources under src/";
    EXPECT_TRUE(QFile::exists(kSourceDir + QStringLiteral("/src/") + home))
        << "callLater is no longer in " << home.toStdString();
}
