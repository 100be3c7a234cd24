/*
 * Turns the print settings a grid carries into a list of page numbers and paints that list to a
 * PDF or a printer. pageSelection reads and checks the properties, pageSequence expands them with
 * the copies repeated in the list itself, and paintPages draws one page per entry, asking the
 * progress window before each. printToPdf builds the document in memory, then adds the logged
 * glyph texts and saves it; print decides between that and a real printer. The printer functions
 * share one remembered name, which gives way to the system default while it is empty.
 */
#include "runtime/dw/print.h"

#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/progress.h"
#include "runtime/dw/datacore_internal.h"
#include "runtime/dw/pdftext.h"
#include "runtime/dw/printsystem.h"
#include "runtime/dw/render.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace rt::dw {

namespace {

// Describe's "?" and "!" answers become an empty string, so callers need a single test for "not
// set": a copies property of "?" prints one copy, just as a blank one does.
QString dwText(const DataCore& core, const char* key)
{
    QString v = propDefault(core.Describe(QStringLiteral("DataWindow.") + QLatin1String(key))).trimmed();
    return v == QLatin1String("?") || v == QLatin1String("!") ? QString() : v;
}

// Expects trimmed text, as dwText returns it. Anything but these three words, an empty string
// included, counts as no.
bool yes(const QString& v)
{
    return v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
        || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void fail(QString* error, const QString& why)
{
    if (error) *error = why;
}

// The printer chosen for this run of the program. Empty means no choice was made, and
// currentPrinter then asks the system afresh on each call.
QString currentPrinterName;

// Pages onto a paint device whose painter starts at the paper's corner;
// false when the operator cancelled in the progress window.
bool paintPages(QPainter& painter, QPagedPaintDevice& device, const PageRenderer& renderer, const std::vector<int>& pages,
                JobProgress& progress)
{
    // The renderer is painted in units of 1/96 inch, scaled here to device dots: at the PDF's 600
    // dpi the factor is 600 / 96 = 6.25.
    const double scale = device.logicalDpiX() / 96.0;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!progress.step(qint64(i))) return false;
        // Beginning the painter has already opened the first page, so a new one is started only
        // between entries; doing it for entry 0 would put a blank page in front.
        if (i > 0) device.newPage();
        // The scale is set anew for each page. Without the reset it would multiply up, 6.25 and
        // then about 39 on the second page.
        painter.resetTransform();
        painter.scale(scale, scale);
        renderer.paint(painter, pages[i], true);
    }
    // Reports the full count, and still lets a cancel made during the last page count as one.
    return progress.step(qint64(pages.size()));
}

// The margins are zero so that a PDF's coordinates start at the paper's corner, as paintPages
// expects.
QPageLayout layoutOf(const PageSetup& setup)
{
    return QPageLayout(setup.pageSize(), setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The pages the grid's settings select, or every page once.
std::optional<std::vector<int>> selectedPages(const DataCore& core, int pageCount, bool settings, QString* error)
{
    // Without settings, the range, the even or odd choice and the copies are not even read, so
    // invalid ones cannot stop the output.
    if (!settings) {
        std::vector<int> all(static_cast<size_t>(pageCount));
        for (int i = 0; i < pageCount; ++i) all[size_t(i)] = i + 1;
        return all;
    }
    const std::optional<PageSelection> sel = pageSelection(core, error);
    if (!sel) return std::nullopt;
    return pageSequence(*sel, pageCount, error);
}

QString documentName(const DataCore& core)
{
    const QString name = dwText(core, "Print.DocumentName");
    return name.isEmpty() ? core.DataObject() : name;
}

} // namespace

// ---- page selection -----------------------------------------------------

std::optional<std::vector<std::pair<int, int>>> parsePageRange(const QString& text)
{
    std::vector<std::pair<int, int>> spans;
    const QString t = text.trimmed();
    // An empty list means all pages and is a valid answer; nullopt is kept for text that is not a
    // range.
    if (t.isEmpty() || t == QLatin1String("0")) return spans;
    // At most nine digits per number, so toInt cannot overflow an int. An empty part, as in
    // "1,,3", does not match and makes the whole text invalid.
    static const QRegularExpression part(QStringLiteral("^(\\d{1,9})(?:-(\\d{1,9}))?$"));
    for (QString p : t.split(QLatin1Char(','))) {
        p.remove(QLatin1Char(' '));
        const QRegularExpressionMatch m = part.match(p);
        if (!m.hasMatch()) return std::nullopt;
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        if (from < 1 || to < from) return std::nullopt;
        spans.emplace_back(from, to);
    }
    return spans;
}

std::optional<PageSelection> pageSelection(const DataCore& core, QString* error)
{
    PageSelection sel;
    sel.range = dwText(core, "Print.Page.Range");
    bool ok = false;
    const QString include = dwText(core, "Print.Page.RangeInclude");
    sel.include = include.isEmpty() ? 0 : include.toInt(&ok);
    // ok is looked at only for non-empty text, where toInt has just set it; an unset property
    // takes its default and leaves ok alone.
    if (!include.isEmpty() && (!ok || sel.include < 0 || sel.include > 2)) {
        fail(error, QStringLiteral("打印页的奇偶选择不正确：%1").arg(include));
        return std::nullopt;
    }
    const QString copies = dwText(core, "Print.Copies");
    sel.copies = copies.isEmpty() ? 1 : copies.toInt(&ok);
    if (!copies.isEmpty() && (!ok || sel.copies < 1 || sel.copies > 999)) {
        fail(error, QStringLiteral("打印份数不正确：%1").arg(copies));
        return std::nullopt;
    }
    const QString collate = dwText(core, "Print.Collate");
    // Unset means collated; text that yes() does not accept turns collation off.
    sel.collate = collate.isEmpty() || yes(collate);
    return sel;
}

std::optional<std::vector<int>> pageSequence(const PageSelection& sel, int pageCount, QString* error)
{
    const auto spans = parsePageRange(sel.range);
    if (!spans) {
        fail(error, QStringLiteral("页码范围不正确：%1").arg(sel.range));
        return std::nullopt;
    }
    // Checked again because a PageSelection can be filled in by hand as well as by pageSelection.
    // A negative copy count would become a huge size_t in the reserve below.
    if (sel.copies < 1 || sel.include < 0 || sel.include > 2) {
        fail(error, QStringLiteral("打印份数或奇偶页选择不正确"));
        return std::nullopt;
    }
    // The set sorts the pages and drops repeats: "3,1-3" gives 1 2 3.
    std::set<int> chosen;
    if (spans->empty()) {
        for (int p = 1; p <= pageCount; ++p) chosen.insert(p);
    } else {
        // Stopping at pageCount keeps a range like "3-999999999" short: on a five-page grid it
        // yields 3 4 5. A span wholly past the end adds nothing, so the result can be empty
        // without being an error.
        for (const auto& [from, to] : *spans)
            for (int p = from; p <= std::min(to, pageCount); ++p) chosen.insert(p);
    }
    std::vector<int> pages;
    // For include 1 the left side is true and even pages pass; for 2 it is false and odd pages
    // pass. Pages 2 to 5 give 2 4 or 3 5. Parity is that of the page number, not of its place in
    // the selection.
    for (int p : chosen)
        if (sel.include == 0 || (sel.include == 1) == (p % 2 == 0)) pages.push_back(p);
    std::vector<int> out;
    out.reserve(pages.size() * size_t(sel.copies));
    if (sel.collate) {
        for (int c = 0; c < sel.copies; ++c) out.insert(out.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages) out.insert(out.end(), size_t(sel.copies), p);
    }
    return out;
}

// ---- output -------------------------------------------------------------

QString printFilePath(const QString& file)
{
    // A backslash anywhere or a colon as second character marks a Windows-style name, which
    // localPath translates; other names are only trimmed.
    const QString path = file.trimmed();
    return path.contains(QLatin1Char('\\')) || (path.size() >= 2 && path[1] == QLatin1Char(':')) ? rt::localPath(path)
                                                                                                 : path;
}

int printToPdf(const DataCore& core, const QString& file, bool settings, QString* error)
{
    PageRenderer renderer(core);
    const auto pages = selectedPages(core, renderer.pages().pageCount(), settings, error);
    if (!pages) return -1;
    // A valid selection can still be empty, such as even pages of a one-page grid.
    if (pages->empty()) {
        fail(error, QStringLiteral("没有要打印的页"));
        return -1;
    }
    const QString path = printFilePath(file);
    if (path.isEmpty()) {
        fail(error, QStringLiteral("没有指定打印文件"));
        return -1;
    }
    if (rt::isProgramFile(path)) {
        fail(error, rt::programFileRefusal(path));
        return -1;
    }
    // The whole file is made in memory and written in one step, so a
    // failure or a cancel leaves any old file as it was.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setTitle(documentName(core));
        pdf.setCreator(QStringLiteral("clubmain"));
        pdf.setPageLayout(layoutOf(renderer.pages().setup()));
        GlyphLog glyphs;
        // Set before painting, because patch matches the file's fonts against the glyphs in the
        // order they were drawn.
        renderer.setGlyphLog(&glyphs);
        QPainter painter;
        if (!painter.begin(&pdf)) {
            fail(error, QStringLiteral("不能生成 PDF 文件 %1").arg(QDir::toNativeSeparators(path)));
            return -1;
        }
        JobProgress progress(QStringLiteral("正在生成 PDF 文件…"), qint64(pages->size()));
        const bool done = paintPages(painter, pdf, renderer, *pages, progress);
        // Ending the painter completes the PDF in the buffer; patch below needs the finished
        // bytes.
        painter.end();
        // The log dies with this block while the renderer lives on, so the pointer is taken back.
        renderer.setGlyphLog(nullptr);
        if (!done) {
            fail(error, QStringLiteral("已取消"));
            return -1;
        }
        buffer.close();
        // Without the glyphs' own texts the pages still print right; only
        // copying text out of them would suffer.
        if (!glyphs.patch(bytes)) qWarning("PDF text layer: fonts do not match the glyphs drawn");
    }
    QString why;
    if (!rt::writeFileAtomic(path, bytes, &why)) {
        fail(error, QStringLiteral("不能写入文件 %1：%2").arg(QDir::toNativeSeparators(path), why));
        return -1;
    }
    return 1;
}

int print(const DataCore& core, bool prompt, QString* error)
{
    // A file name takes precedence over any printer: on this branch neither prompt nor the grid's
    // own prompt property is looked at, and no printer needs to be installed.
    if (const QString file = dwText(core, "Print.FileName"); !file.isEmpty()) {
        // The file stays set for every later print: each one that would
        // replace a file asks first, as 另存为 does.
        const QString shown = QDir::toNativeSeparators(QFileInfo(printFilePath(file)).absoluteFilePath());
        // Before the question: the program's own files are no print's.
        if (rt::isProgramFile(printFilePath(file))) {
            fail(error, rt::programFileRefusal(printFilePath(file)));
            return -1;
        }
        // Only answer 1 goes on. Any other leaves the file untouched and returns 0, which sets
        // declining apart from the -1 of a failure.
        if (QFileInfo::exists(printFilePath(file))
            && dialogs().messageBox(QStringLiteral("打印到文件"),
                                    QStringLiteral("文件") + shown + QStringLiteral("已经存在，是否要覆盖?"), Icon::Question,
                                    Buttons::YesNo, 2)
                != 1) {
            fail(error, QStringLiteral("打印已取消"));
            return 0;
        }
        // The name is passed as the grid gave it; printToPdf resolves it through printFilePath
        // too, so it writes to the path asked about here.
        const int done = printToPdf(core, file, true, error);
        if (done == 1)
            dialogs().messageBox(QStringLiteral("打印到文件"), QStringLiteral("已打印到文件 ") + shown, Icon::Information,
                                 Buttons::OK, 1);
        return done;
    }

    if (prompt || yes(dwText(core, "Print.Prompt"))) {
        if (PrintSetup() != 1) {
            fail(error, QStringLiteral("打印已取消"));
            return -1;
        }
    }
    // The grid's own printer name comes before the current printer, which PrintSetup may just have
    // changed.
    QString name = dwText(core, "Print.PrinterName");
    if (name.isEmpty()) name = currentPrinter();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (name.isEmpty() || info.isNull()) {
        fail(error,
             name.isEmpty() ? QStringLiteral("没有安装打印机。要生成 PDF 文件，请在打印设置中选“打印到文件”。")
                            : QStringLiteral("没有打印机 %1").arg(name));
        return -1;
    }
    const PageRenderer renderer(core);
    const auto pages = selectedPages(core, renderer.pages().pageCount(), true, error);
    if (!pages) return -1;
    if (pages->empty()) {
        fail(error, QStringLiteral("没有要打印的页"));
        return -1;
    }

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName(core));
    // Moves the origin from the printable area to the paper's corner, where paintPages starts.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(renderer.pages().setup()));
    // Copies are in the page stream, so they come out the same on every printer.
    printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        fail(error, QStringLiteral("不能在打印机 %1 上打印").arg(name));
        return -1;
    }
    JobProgress progress(QStringLiteral("正在打印…"), qint64(pages->size()));
    if (!paintPages(painter, printer, renderer, *pages, progress)) {
        // Aborting comes before the painter ends, since a normal end would hand the pages painted
        // so far to the printer as a finished job.
        printer.abort();
        painter.end();
        fail(error, QStringLiteral("打印已取消"));
        return -1;
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        fail(error, QStringLiteral("打印机 %1 出错").arg(name));
        return -1;
    }
    return 1;
}

// ---- printers -------------------------------------------------------------

QStringList printerNames() { return printSystem().printers(); }

QString defaultPrinter() { return printSystem().defaultPrinter(); }

// Accepts only a name in the print system's list. The session's printer follows only after the
// system has taken the new default, so a failure leaves both choices as they were.
int setDefaultPrinter(const QString& name, QString* error)
{
    const QString n = name.trimmed();
    if (!plausiblePrinterName(n) || !printerNames().contains(n)) {
        fail(error, QStringLiteral("没有打印机 %1").arg(n));
        return -1;
    }
    QString why;
    if (!printSystem().setDefaultPrinter(n, &why)) {
        fail(error, QStringLiteral("不能把 %1 设为默认打印机：%2").arg(n, why));
        return -1;
    }
    currentPrinterName = n;
    return 1;
}

QString currentPrinter() { return currentPrinterName.isEmpty() ? defaultPrinter() : currentPrinterName; }

// The name is not checked here; print finds out whether the printer exists. A blank name drops the
// session's choice and brings back the system default.
void setCurrentPrinter(const QString& name) { currentPrinterName = name.trimmed(); }

int PrintSetup()
{
    const QStringList printers = printerNames();
    if (printers.isEmpty()) return -1;
    const QString chosen = rt::dialogs().choosePrinter(QStringLiteral("打印设置"), printers, currentPrinter());
    // An empty answer is a cancel, and a name outside the list is treated the same way; the
    // current printer then stays as it was.
    if (chosen.isEmpty() || !printers.contains(chosen)) return -1;
    setCurrentPrinter(chosen);
    return 1;
}

} // namespace rt::dw
