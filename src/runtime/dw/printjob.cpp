#include "runtime/dw/printjob.h"

#include "runtime/dw/print.h"
#include "runtime/dw/printqueue.h"
#include "runtime/dw/render.h"
#include "runtime/files.h"
#include "runtime/profile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <map>
#include <optional>

namespace rt {

namespace {

const QString kSection = QStringLiteral("printer");

QString setting(const char* key, const QString& dflt = QString())
{
    return ProfileString(programFileName(ProgramFile::Setup), kSection, QLatin1String(key), dflt).trimmed();
}

struct Job {
    QString name;
    QByteArray codePage;
    QByteArray data;
};

std::map<long, Job>& jobs()
{
    static std::map<long, Job> all;
    return all;
}

long lastJob = 0;

Job* findJob(long job)
{
    auto it = jobs().find(job);
    return it == jobs().end() ? nullptr : &it->second;
}

// Text in the job's code page. A character the code page lacks becomes "?"
// and the rest prints: one odd character must not cost the receipt.
bool encodeInto(Job& job, const QString& text)
{
    QStringEncoder enc(job.codePage.constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) return false;
    QByteArray bytes = enc.encode(text);
    if (enc.hasError()) {
        bytes.clear();
        for (char32_t c : text.toUcs4()) {
            QStringEncoder one(job.codePage.constData(), QStringConverter::Flag::Stateless);
            const QByteArray b = one.encode(QString::fromUcs4(&c, 1));
            bytes += one.hasError() || b.isEmpty() ? QByteArray("?") : b;
        }
    }
    job.data += bytes;
    return true;
}

// Cells a character takes on the printer: two for East Asian wide characters.
int cellsOf(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int cellsOf(const QString& s)
{
    int n = 0;
    for (char32_t c : s.toUcs4()) n += cellsOf(c);
    return n;
}

bool plausibleQueue(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('-'))) return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('#');
    });
}

bool numberChar(QChar c) { return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-'); }

} // namespace

namespace dw {

int textCells(const QString& text) { return cellsOf(text); }

namespace {

// The text between two places a line may break (QTextBoundaryFinder's line
// breaks: after a space, between Chinese characters, never inside a run of
// digits or Latin letters).
struct Piece {
    QString text;
    int cells = 0;       // with its trailing spaces
    int inkCells = 0;    // without them: what must fit on the line
    bool atMark = false; // a break after it is at a space or a punctuation mark
};

std::vector<Piece> breakPieces(const QString& text)
{
    std::vector<Piece> pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype from = 0;
    const auto add = [&](qsizetype to) {
        if (to <= from) return;
        Piece p;
        p.text = text.mid(from, to - from);
        p.cells = cellsOf(p.text);
        QString ink = p.text;
        while (ink.endsWith(QLatin1Char(' '))) ink.chop(1);
        p.inkCells = cellsOf(ink);
        const QChar last = p.text.back();
        p.atMark = last.isSpace() || last.isPunct();
        pieces.push_back(std::move(p));
        from = to;
    };
    while (finder.toNextBoundary() != -1) add(finder.position());
    add(text.size());
    return pieces;
}

QString chopSpaces(QString s)
{
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// text cut between characters into lines of at most cells cells.
QStringList cutCells(const QString& text, int cells)
{
    QStringList out;
    QString line;
    int used = 0;
    for (char32_t c : text.toUcs4()) {
        const int w = cellsOf(c);
        if (used + w > cells && !line.isEmpty()) {
            out << line;
            line.clear();
            used = 0;
        }
        line += QString::fromUcs4(&c, 1);
        used += w;
    }
    if (!line.isEmpty() || out.isEmpty()) out << line;
    return out;
}

} // namespace

QStringList wrapCells(const QString& text, int cells)
{
    std::vector<Piece> pieces = breakPieces(text);
    QStringList out;
    size_t i = 0;
    while (i < pieces.size()) {
        int used = 0;
        size_t j = i;
        std::optional<size_t> lastMark;
        while (j < pieces.size() && used + pieces[j].inkCells <= cells) {
            // A mark that would leave the line less than half full is no better.
            if (pieces[j].atMark && 2 * (used + pieces[j].inkCells) >= cells) lastMark = j;
            used += pieces[j].cells;
            ++j;
        }
        QString line;
        if (j == pieces.size()) {
            for (size_t k = i; k < j; ++k) line += pieces[k].text;
            out << line;
            break;
        }
        if (j == i) {
            // One run wider than a line: only here is it cut.
            const QStringList parts = cutCells(pieces[i].text, cells);
            if (parts.size() == 1) { // a character wider than the line, alone
                out << parts;
                ++i;
                continue;
            }
            out << parts.mid(0, parts.size() - 1);
            pieces[i].text = parts.back();
            pieces[i].cells = cellsOf(parts.back());
            pieces[i].inkCells = cellsOf(chopSpaces(parts.back()));
            continue;
        }
        // A space or a punctuation mark is the better place to break.
        const size_t end = lastMark ? *lastMark + 1 : j;
        for (size_t k = i; k < end; ++k) line += pieces[k].text;
        out << chopSpaces(line);
        i = end;
    }
    if (out.isEmpty()) out << QString();
    return out;
}

QStringList headingLines(const QStringList& headings)
{
    QStringList out;
    for (const QString& heading : headings)
        if (const QString text = stripControls(heading).trimmed(); !text.isEmpty()) out << wrapCells(text, kReceiptCells);
    return out;
}

QString stripControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F)) out += c;
    return out;
}

QStringList receiptLines(const DataCore& grid, const std::vector<int>& pageList)
{
    constexpr double kLine = 16; // 1/6 inch, the spacing ESC "2" sets
    constexpr double kCell = 6;  // half of a 9-pt character's height
    // The lines fit their texts to the roll themselves.
    const PageRenderer renderer(grid, std::make_shared<const Pagination>(grid, false));
    const Pagination& pages = renderer.pages();
    const double scale = pages.setup().scale;

    std::vector<int> chosen = pageList;
    if (chosen.empty())
        for (int p = 1; p <= pages.pageCount(); ++p) chosen.push_back(p);
    // The bands in print order without page breaks: header once, footer once.
    std::vector<std::pair<BandSlice, int>> bands;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const int p = chosen[i];
        for (const BandSlice& b : pages.slices(p)) {
            const bool once =
                (b.kind == BandSlice::Header && i == 0) || (b.kind == BandSlice::Footer && i + 1 == chosen.size());
            if (once || (b.kind != BandSlice::Header && b.kind != BandSlice::Footer)) bands.emplace_back(b, p);
        }
    }

    QStringList out;
    for (const auto& [band, page] : bands) {
        const double height = band.height / scale;
        if (height <= 0) continue;
        const int lines = std::max(1, int(std::lround(height / kLine)));
        struct Piece {
            int col;
            int width;
            QString text;
            Qt::Alignment align;
        };
        std::vector<std::vector<Piece>> rows(static_cast<size_t>(lines));
        for (const PageRenderer::Text& t : renderer.texts(band, page)) {
            const int line = std::clamp(int(t.rect.center().y() / kLine), 0, lines - 1);
            rows[size_t(line)].push_back(Piece{std::max(0, int(std::lround(t.rect.left() / kCell))),
                                               std::max(1, int(t.rect.width() / kCell)), stripControls(t.text), t.align});
        }
        for (auto& pieces : rows) {
            std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.col < b.col; });
            // Each item in its own column: text too long for its room goes on
            // under itself, cut between characters; a number is never cut
            // (that would print another number) and moves what follows on.
            struct Placed {
                int col;
                QStringList parts;
                Qt::Alignment align;
                int room;
            };
            std::vector<Placed> placed;
            for (size_t i = 0; i < pieces.size(); ++i) {
                const Piece& pc = pieces[i];
                const int col = std::min(pc.col, kReceiptCells - 1);
                const bool left = !(pc.align & (Qt::AlignRight | Qt::AlignHCenter));
                int end = left ? kReceiptCells : col + pc.width;
                if (left && i + 1 < pieces.size() && pieces[i + 1].col > col) {
                    // A blank the layout leaves before the next item stays blank.
                    const int next = pieces[i + 1].col;
                    end = col + pc.width < next ? next - 1 : next;
                }
                // Fewer than two cells left would take no Chinese character.
                const int room = std::max(2, std::min(end, kReceiptCells) - col);
                const QStringList parts = isNumberText(pc.text) ? QStringList{pc.text} : wrapCells(pc.text, room);
                placed.push_back(Placed{col, parts, pc.align, room});
            }
            size_t depth = 0;
            for (const Placed& p : placed) depth = std::max(depth, size_t(p.parts.size()));
            // A number pushed past the roll's edge beside text that goes on
            // below waits for the end of that text: on a line between its
            // halves it would read as an item of its own.
            std::vector<std::pair<const Placed*, QString>> later;
            for (size_t k = 0; k < depth; ++k) {
                QString line;
                int used = 0;
                bool overran = false; // the text before ran past its own room
                const auto flush = [&] {
                    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
                    // Only a single text wider than the roll is left to wrap here.
                    out << (cellsOf(line) > kReceiptCells ? wrapCells(line, kReceiptCells) : QStringList{line});
                    line.clear();
                    used = 0;
                    overran = false;
                };
                const auto put = [&](const Placed& p, const QString& text, bool waited) {
                    const int cells = cellsOf(text);
                    const bool left = !(p.align & (Qt::AlignRight | Qt::AlignHCenter));
                    const int pad = left || cells >= p.room ? 0
                        : p.align & Qt::AlignRight          ? p.room - cells
                                                            : (p.room - cells) / 2;
                    const int own = p.col + pad;
                    // Text that ran into this item's column keeps a blank before it.
                    int start = std::max(own, overran ? used + 1 : used);
                    // Two numbers that meet would read as one.
                    if (start == used && used > 0 && !text.isEmpty() && numberChar(line.back()) && numberChar(text.front()))
                        ++start;
                    if (start + cells > kReceiptCells && !line.trimmed().isEmpty()) {
                        if (!waited && k + 1 < depth && isNumberText(text)) {
                            later.emplace_back(&p, text);
                            return;
                        }
                        // After the text it waited for, at the roll's edge when there is room.
                        if (waited && kReceiptCells - cells > used) {
                            start = kReceiptCells - cells;
                        } else {
                            // What a wide item before it pushed past the roll's edge
                            // starts the next line, whole: a number is never cut.
                            flush();
                            start = own;
                            if (start + cells > kReceiptCells) start = std::max(0, kReceiptCells - cells);
                        }
                    }
                    line += QString(start - used, QLatin1Char(' ')) + text;
                    used = start + cells;
                    overran = used > p.col + p.room;
                };
                for (const Placed& p : placed)
                    if (size_t(p.parts.size()) > k) put(p, p.parts[qsizetype(k)], false);
                if (k + 1 == depth)
                    for (const auto& [p, text] : later) put(*p, text, true);
                flush();
            }
            if (depth == 0) out << QString();
        }
    }
    return out;
}

} // namespace dw

long PrintOpen(const QString& jobName)
{
    Job job;
    job.name = jobName;
    job.codePage = setting("receipt_codepage", QStringLiteral("GB18030")).toLatin1();
    if (!QStringEncoder(job.codePage.constData()).isValid()) return -1;
    const long id = ++lastJob;
    jobs().emplace(id, std::move(job));
    return id;
}

int PrintSend(long job, const QString& text)
{
    Job* j = findJob(job);
    return j && encodeInto(*j, text) ? 1 : -1;
}

int PrintDataWindow(long job, const DataCore& grid)
{
    Job* j = findJob(job);
    if (!j) return -1;
    // The pages and copies the grid's print settings ask for; a receipt
    // copy is the whole receipt again, so collation does not apply.
    std::optional<dw::PageSelection> sel = dw::pageSelection(grid);
    if (!sel) return -1;
    const int copies = sel->copies;
    sel->copies = 1;
    const auto pages = dw::pageSequence(*sel, grid.pagination()->pageCount());
    if (!pages || pages->empty()) return -1;
    QString text;
    for (const QString& line : dw::receiptLines(grid, *pages)) text += line + QLatin1String("\r\n");
    QString all;
    for (int c = 0; c < copies; ++c) all += text;
    return encodeInto(*j, all) ? 1 : -1;
}

int PrintCancel(long job) { return jobs().erase(job) ? 1 : -1; }

int PrintClose(long job, QString* why)
{
    auto it = jobs().find(job);
    if (it == jobs().end()) return -1;
    const Job j = std::move(it->second);
    jobs().erase(it);
    const auto fail = [why](const QString& text) {
        if (why) *why = text;
        return -1;
    };

    if (QString file = setting("receipt_file"); !file.isEmpty()) {
        if (file.contains(QLatin1Char('\\'))) file = localPath(file);
        if (isLiveDatabaseFile(file)) return fail(liveDatabaseRefusal(file));
        // Each receipt is added to the end: the file keeps every one.
        QString error;
        if (!appendFile(file, j.data, &error)) return fail(QStringLiteral("小票文件 %1 无法写入：%2").arg(file, error));
        return 1;
    }
    if (const QString device = setting("receipt_device"); !device.isEmpty()) {
        if (isLiveDatabaseFile(device)) return fail(liveDatabaseRefusal(device));
        // A device that is not there is not made as a file in its place.
        const int fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            const int err = errno;
            // No device node, or one whose printer is gone: the printer is unplugged or off.
            if (err == ENOENT || err == ENXIO || err == ENODEV)
                return fail(QStringLiteral("小票打印机 %1 没有连接，请检查打印机的电源和连线").arg(device));
            return fail(QStringLiteral("小票打印机 %1 无法连接：%2").arg(device, fileErrorText(err)));
        }
        qint64 done = 0;
        while (done < j.data.size()) {
            const ssize_t n = ::write(fd, j.data.constData() + done, size_t(j.data.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        const int err = errno;
        ::close(fd);
        if (done < j.data.size()) return fail(QStringLiteral("小票打印机 %1 无法打印：%2").arg(device, fileErrorText(err)));
        return 1;
    }
    QString queue = setting("receipt_queue");
    if (queue.isEmpty()) queue = dw::currentPrinter();
    if (queue.isEmpty()) return fail(QStringLiteral("没有设置小票打印机"));
    if (!plausibleQueue(queue)) return fail(QStringLiteral("小票打印机名称无效：%1").arg(queue));
    const QString fault = dw::sendRawToQueue(queue, dw::stripControls(j.name), j.data);
    return fault.isEmpty() ? 1 : fail(fault);
}

} // namespace rt
