#include "runtime/files.h"

#include "runtime/dialogs.h"
#include "runtime/registry.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace rt {

bool appendLog(const QString& path, const QByteArray& data, const QString& title)
{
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
    if (const auto* store = dynamic_cast<const FileRegistryStore*>(&registry());
        store && target.absoluteFilePath() == followedPath(store->file()))
        return true;
    // The names the program reads beside it, in any case, as Windows finds them.
    if (target.absolutePath() != followedPath(QDir::currentPath())) return false;
    static const char* const names[] = {"clubmain.db", "database.ini", "setup.ini", "content.ini", "calendar.ini"};
    for (const char* n : names)
        if (target.fileName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString programFileRefusal(const QString& path)
{
    return QStringLiteral("不能写入本程序自己的文件：%1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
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
    for (const QImage& image : loadImages(path)) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace rt
