#include "runtime/files.h"

#include "runtime/dialogs.h"

#include <QBuffer>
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
