// Every file the program writes carries members' data or may: only its owner
// may read it, whatever the umask, written anew or replacing another file.
#include "errors/db_status.h"
#include "errors/w_error_trap.h"
#include "grid/f_listdberror.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printjob.h"
#include "runtime/external.h"
#include "runtime/files.h"
#include "runtime/profile.h"
#include "support/testenv.h"

#include <QFile>
#include <functional>
#include <sys/stat.h>

namespace {

// A text and a money column, enough for each export and print below to have something to write.
const char* kGrid = R"json({
  "name": "d_written",
  "datawindow": {"processing": "grid"},
  "table": {"columns": [{"name": "card_no", "type": "char(20)"}, {"name": "balance", "type": "money"}]},
  "objects": [
    {"type": "column", "name": "card_no", "band": "detail", "x": "9", "width": "200", "height": "60"},
    {"type": "column", "name": "balance", "band": "detail", "x": "220", "width": "200", "height": "60"}
  ]
})json";

// The permission bits of a file, with the set-id and sticky bits, or -1 when it cannot be read. As
// -1 never equals 0600, a file that was not written fails the check too.
int modeOf(const QString& file)
{
    struct stat st { };
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class FilesWritten : public testing_support::AppTest { };

TEST_F(FilesWritten, EveryWrittenFileIsTheOwnersOnly)
{
    connectDatabase();
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(kGrid), 1);
    const long row = grid.InsertRow(0);
    grid.SetItem(row, "card_no", QStringLiteral("00000001"));
    // 12345 fen is 123.45.
    grid.SetItem(row, "balance", rt::Money::fromFen(12345));
    // Has to be set before the print job below, whose output is then looked for under this name.
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    // Made readable by everyone just after, so the copy cannot pass by taking over a narrow mode
    // from its source.
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("source.txt"), "source"));
    ::chmod("source.txt", 0644);

    // A file name and the call that must produce it. Each call runs twice, so it has to succeed
    // with its file already there, and anything it needs must be set up inside it.
    struct Writer {
        const char* file;
        std::function<bool()> write;
    };
    const Writer writers[] = {
        {"list.txt", [&] { return grid.SaveAs("list.txt", rt::SaveAsType::Text, true) == 1; }},
        {"list.csv", [&] { return grid.SaveAs("list.csv", rt::SaveAsType::CSV, true) == 1; }},
        {"list.htm", [&] { return grid.SaveAs("list.htm", rt::SaveAsType::HTMLTable, true) == 1; }},
        {"list.xlsx", [&] { return grid.SaveAs("list.xlsx", rt::SaveAsType::XLSX, true) == 1; }},
        {"list.pdf", [&] { return rt::dw::printToPdf(grid, "list.pdf") == 1; }},
        {"receipt.prn",
         [&] {
             // The file is checked only after PrintClose, so the job has to be ended within the
             // same call.
             const long job = rt::PrintOpen();
             return rt::PrintDataWindow(job, grid) == 1 && rt::PrintClose(job) == 1;
         }},
        {"err_info.txt",
         [] {
             errors::w_error_trap trap;
             errors::DbStatus status;
             status.sqlCode = -1;
             status.sqlErrText = QStringLiteral("no such table");
             return trap.of_append_report(status, "clubmain", "sys", "clubmain") == 1;
         }},
        {"app_ini.txt",
         [] {
             errors::w_error_trap trap;
             // Gives no result to test; a file it failed to create shows up as mode -1 in the
             // first round.
             trap.dumpConnectionSettings();
             return true;
         }},
        {"error.log",
         [&] {
             // Announced inside the call, because the error box appears in both rounds.
             dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QStringLiteral("第 1 行错误"));
             return grid::f_listdberror(19, QStringLiteral("constraint failed"), 1) == 1;
         }},
        {"new.ini", [] { return rt::SetProfileString("new.ini", "s", "k", "v") == 1; }},
        {"copy.txt", [] { return rt::ext::CopyFile("source.txt", "copy.txt", false); }},
    };
    // With a umask of 0 the system removes no bits, so 0600 must come from the program itself.
    // Under 077 a file asked for as 0666 would end as 0600 and hide the mistake. The mask belongs
    // to the whole process, hence the old value is kept.
    const mode_t mask = ::umask(0);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.file);
        ASSERT_TRUE(w.write());
        EXPECT_EQ(modeOf(path(w.file)), 0600);
    }
    // A file written over, or added to, ends the same, whatever mode it had.
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.file);
        ::chmod(QFile::encodeName(path(w.file)).constData(), 0644);
        // The file now exists with mode 0644, so this catches a writer that sets the mode only on
        // creation.
        ASSERT_TRUE(w.write());
        EXPECT_EQ(modeOf(path(w.file)), 0600);
    }
    ::umask(mask);
}

} // namespace
