/*
 * Turns a path the operator or the program gives into one that may be written, and reads pictures
 * into memory. A chosen path is tidied, sorted by its suffix and, where needed, put to the
 * operator, and an empty result tells the caller not to save. Whether a path is one of the
 * program's own files is a separate question, answered on followed paths. The picture loaders all
 * end in one reader and differ in how many images they take and what they wrap them in.
 */
#include "runtime/files.h"

#include "runtime/dialogs.h"
#include "runtime/registry.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace rt {

bool appendLog(const QString& path, const QByteArray& data, const QString& title)
{
    // Asked before the file is opened. Only this refusal shows a box; a failed append also answers
    // false, but without one.
    if (isLiveDatabaseFile(path)) {
        MessageBox(title, liveDatabaseRefusal(QFileInfo(path).absoluteFilePath()), Icon::StopSign);
        return false;
    }
    return appendFile(path, data);
}

bool isProgramFile(const QString& path)
{
    if (path.trimmed().isEmpty()) return false;
    if (isLiveDatabaseFile(path)) return true;
    const QFileInfo target(followedPath(path));
    // Only a registry kept in a file has a path to compare; for another store the cast gives null
    // and the test is passed over.
    if (const auto* store = dynamic_cast<const FileRegistryStore*>(&registry());
        store && target.absoluteFilePath() == followedPath(store->file()))
        return true;
    // The names the program reads beside it, in any case, as Windows finds them.
    if (target.absolutePath() != followedPath(QDir::currentPath())) return false;
    return programFileNames().contains(target.fileName(), Qt::CaseInsensitive);
}

QString programFileRefusal(const QString& path)
{
    return QStringLiteral("不能写入本程序自己的文件：%1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

bool looksLikeEnding(const QString& suffix)
{
    // The kinds of file an operator may mean by typing their ending; any
    // other text after a dot is taken as part of the name.
    static const QStringList endings = QStringLiteral("txt csv htm html xlsx xls xlsm xlsb xlt xltx xltm ods fods et ett "
                                                      "dbf pdf ps prn doc docx docm dot dotx odt rtf wps wpt xml json "
                                                      "png jpg jpeg gif bmp tif tiff zip rar 7z gz tar")
                                           .split(QLatin1Char(' '));
    // A name without a dot has an empty suffix, which is not in the list, so it answers false.
    return endings.contains(suffix, Qt::CaseInsensitive);
}

QString tidyFileName(const QString& path)
{
    // Without a folder slash is -1, so the whole text is the name. For "/tmp/t1. " slash is 4 and
    // end goes from 9 to 7, leaving "/tmp/t1".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    qsizetype end = path.size();
    while (end > slash + 1 && (path.at(end - 1).isSpace() || path.at(end - 1) == QLatin1Char('.'))) --end;
    return end > slash + 1 ? path.left(end) : path;
}

QString chosenSaveFile(const QString& chosen, const QString& title, const QStringList& written, const QString& ending,
                       const QString& kind)
{
    if (chosen.isEmpty()) return {};
    QString path = tidyFileName(chosen);
    const QString suffix = QFileInfo(path).suffix();
    const bool kept = written.contains(suffix, Qt::CaseInsensitive);
    // The two lists overlap (csv is in both), so an ending the save writes is settled first and
    // brings no notice.
    const bool other = !kept && looksLikeEnding(suffix);
    // What is left of the name without its ending: a hidden file, or one
    // nobody can tell apart in a list, is no name.
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (kept || other) name.chop(suffix.size() + 1);
    // True for an empty name too: ".txt" has the suffix txt, and chopping four characters leaves
    // nothing, so it is refused.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); })) {
        MessageBox(
            title,
            QStringLiteral("文件名“%1”不能使用：文件名不能只有空格和点，请重新输入。").arg(QFileInfo(chosen).fileName()),
            Icon::Exclamation);
        return {};
    }
    if (kept) return path;
    if (other) {
        path.chop(suffix.size() + 1);
        // Tidied again because the cut can bare a new tail: "nm .pdf" becomes "nm " and then "nm".
        path = tidyFileName(path);
        // The path is joined on after arg has run, so a "%1" in a file name stays as typed.
        if (MessageBox(title,
                       QStringLiteral("不能保存为 .%1 文件，将保存为 %2：").arg(suffix, kind) + path + QLatin1Char('.')
                           + ending,
                       Icon::Information, Buttons::OKCancel, 1)
            != 1)
            return {};
    }
    return path + QLatin1Char('.') + ending;
}

namespace {

QList<QImage> readImages(const QString& path, bool all)
{
    QByteArray bytes;
    if (!readFileBytes(path, &bytes)) return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format from the content, as QImage finds it in a file.
    QImageReader reader(&buffer);
    QList<QImage> images;
    // One image is read in either case. A later image that cannot be read ends the list but keeps
    // those before it.
    do {
        QImage image = reader.read();
        if (image.isNull()) break;
        images << std::move(image);
    } while (all && reader.jumpToNextImage());
    return images;
}

} // namespace

QList<QImage> loadImages(const QString& path) { return readImages(path, true); }

QImage loadImage(const QString& path)
{
    const QList<QImage> images = readImages(path, false);
    return images.isEmpty() ? QImage() : images.first();
}

QPixmap loadPicture(const QString& path)
{
    const QImage image = loadImage(path);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon loadIcon(const QString& path)
{
    QIcon icon;
    // Each size goes in as its own pixmap, so the icon can pick the nearest one when drawn; with
    // no images the icon stays null.
    for (const QImage& image : loadImages(path)) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace rt
