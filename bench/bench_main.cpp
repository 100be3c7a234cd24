// The benchmarks run inside a Qt application (fonts, SQL drivers, painting).
// A benchmark must fail, not hang: no box ever waits for an answer, and the
// program exits with 1 when a benchmark reported an error or a box was
// shown, which the runner itself (exit 0 on SkipWithError) does not.
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

int boxesShown = 0;

// Answers every box at once with the button that cancels (the only one of
// an OK box) and every chooser with nothing, and tells what it was asked.
class NoWaitDialogs : public rt::DialogService {
public:
    int messageBox(const QString& title, const QString& text, rt::Icon, rt::Buttons buttons, int) override
    {
        ++boxesShown;
        std::fprintf(stderr, "box shown: %s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        switch (buttons) {
        case rt::Buttons::OK: return 1;
        case rt::Buttons::OKCancel: return 2;
        case rt::Buttons::YesNo: return 2;
        case rt::Buttons::YesNoCancel: return 3;
        case rt::Buttons::RetryCancel: return 2;
        case rt::Buttons::AbortRetryIgnore: return 1;
        }
        return 1;
    }
    QString openFile(const QString& title, const QString&, const QString&) override { return refuse(title); }
    QString saveFile(const QString& title, const QString&, const QString&, QString*) override { return refuse(title); }
    QString chooseFolder(const QString& title, const QString&) override { return refuse(title); }
    QString choosePrinter(const QString& title, const QStringList&, const QString&) override { return refuse(title); }

private:
    static QString refuse(const QString& title)
    {
        ++boxesShown;
        std::fprintf(stderr, "chooser shown: %s\n", qUtf8Printable(title));
        return QString();
    }
};

// The display reporter the flags ask for (the library keeps it), noting the
// runs that failed.
class ErrorNoting : public benchmark::BenchmarkReporter {
public:
    explicit ErrorNoting(benchmark::BenchmarkReporter* inner) : inner_(inner) { }
    bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.error_occurred) ++errors;
        inner_->ReportRuns(runs);
    }
    void Finalize() override { inner_->Finalize(); }
    int errors = 0;

private:
    benchmark::BenchmarkReporter* inner_; // the library's, kept by it
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    rt::readTimeZoneOnce();
    QApplication app(argc, argv);
    rt::setDialogs(std::make_unique<NoWaitDialogs>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    ErrorNoting reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.errors > 0) std::fprintf(stderr, "%d benchmark(s) reported an error\n", reporter.errors);
    if (boxesShown > 0) std::fprintf(stderr, "%d box(es) shown during the benchmarks\n", boxesShown);
    return reporter.errors > 0 || boxesShown > 0 ? 1 : 0;
}
