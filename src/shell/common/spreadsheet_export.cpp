#include "shell/common/spreadsheet_export.h"

#include "runtime/desktop.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datastore.h"
#include "shell/common/wait_cursor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>

namespace shell {

namespace {

SpreadsheetOpener& openerSlot()
{
    static SpreadsheetOpener opener = [](const QString& file) { return rt::desktop::openUrl(QUrl::fromLocalFile(file)); };
    return opener;
}

// Failure codes shown in the box: the workbook could not be written, or no
// program of the desktop took it.
constexpr int kNotWritten = -3;
constexpr int kNotOpened = -2;

// A cell text the spreadsheet program would itself take as a number. Codes
// with leading zeros and numbers beyond double's 15 digits stay text.
bool isPlainNumber(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!re.match(s).hasMatch()) return false;
    qsizetype digits = 0;
    for (QChar c : s) digits += c.isDigit() ? 1 : 0;
    return digits <= 15;
}

// The content as a grid of its own, so the grid's workbook writer lays it
// out: one column per export column, in order, numbers where every filled
// cell of the column is one.
bool writeWorkbook(const SheetContent& content, const QString& file)
{
    const qsizetype n = content.headings.size();
    QJsonArray columns, objects;
    for (qsizetype j = 0; j < n; ++j) {
        bool numeric = false, allNumbers = true;
        for (const QStringList& row : content.rows) {
            if (row[j].isEmpty()) continue;
            numeric = true;
            if (!isPlainNumber(row[j])) {
                allNumbers = false;
                break;
            }
        }
        const QString name = QStringLiteral("c%1").arg(j + 1);
        const QString x = QString::number((j + 1) * 100);
        columns.append(QJsonObject{{"name", name}, {"type", numeric && allNumbers ? "decimal" : "char"}});
        objects.append(QJsonObject{
            {"type", "text"}, {"name", name + "_t"}, {"band", "header"}, {"x", x}, {"text", content.headings[j]}});
        objects.append(QJsonObject{{"type", "column"}, {"name", name}, {"band", "detail"}, {"x", x}});
    }
    const QJsonObject syntax{{"name", "d_spreadsheet"},
                             {"datawindow", QJsonObject{{"processing", "grid"}}},
                             {"table", QJsonObject{{"columns", columns}}},
                             {"objects", objects}};
    rt::DataStore sheet;
    if (sheet.Create(QString::fromUtf8(QJsonDocument(syntax).toJson(QJsonDocument::Compact))) != 1) return false;
    for (const QStringList& cells : content.rows) {
        const long r = sheet.InsertRow(0);
        for (qsizetype j = 0; j < n; ++j) {
            const QString name = QStringLiteral("c%1").arg(j + 1);
            if (cells[j].isEmpty())
                sheet.SetItemNull(r, name);
            else if (sheet.SetItem(r, name, cells[j]) != 1)
                return false;
        }
    }
    return sheet.SaveAs(file, rt::SaveAsType::XLSX, true) == 1;
}

void failureBox(int code)
{
    rt::MessageBox(QStringLiteral("OLE错误"), QStringLiteral("OLE无法连接!错误号：") + QString::number(code),
                   rt::Icon::Information);
}

} // namespace

SpreadsheetOpener setSpreadsheetOpener(SpreadsheetOpener opener)
{
    SpreadsheetOpener old = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return old;
}

SheetContent spreadsheetContent(const rt::DataCore& grid)
{
    struct Entry {
        QString name;
        bool compute = false;
        QString expression;
    };
    std::vector<Entry> entries;
    SheetContent content;
    const QStringList names = grid.Describe(QStringLiteral("datawindow.Objects")).trimmed().split(QLatin1Char('\t'));
    for (const QString& name : names) {
        const QString type = grid.Describe(name + QStringLiteral(".type"));
        if ((type != QLatin1String("column") && type != QLatin1String("compute"))
            || grid.Describe(name + QStringLiteral(".band")) != QLatin1String("detail") || name == QLatin1String("asd"))
            continue;
        const bool compute = type == QLatin1String("compute");
        entries.push_back({name, compute, compute ? grid.Describe(name + QStringLiteral(".expression")) : QString()});
        content.headings << grid.Describe(name + QStringLiteral("_t.text"));
    }
    const long n = grid.RowCount();
    content.rows.reserve(size_t(n));
    for (long r = 1; r <= n; ++r) {
        QStringList cells;
        // The expression goes to the grid as it stands, not pasted into a
        // quoted Describe argument, so quotes inside it cannot break it.
        for (const Entry& e : entries) cells << (e.compute ? grid.Evaluate(e.expression, r) : grid.LookUpDisplay(e.name, r));
        content.rows.push_back(cells);
    }
    return content;
}

int f_outputtoexcel(const rt::DataCore& grid)
{
    QString file;
    {
        WaitCursor wait;
        QTemporaryFile tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("clubmain-XXXXXX.xlsx")));
        tmp.setAutoRemove(false);
        if (tmp.open()) {
            file = tmp.fileName();
            tmp.close();
            if (!writeWorkbook(spreadsheetContent(grid), file)) {
                QFile::remove(file);
                file.clear();
            }
        }
    }
    if (file.isEmpty()) {
        failureBox(kNotWritten);
        return 0;
    }
    // The workbook outlives the call, as the program showing it needs it.
    if (!openerSlot() || !openerSlot()(file)) {
        QFile::remove(file);
        failureBox(kNotOpened);
        return 0;
    }
    return 1;
}

} // namespace shell
