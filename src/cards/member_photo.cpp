/*
 * Takes a still picture with the machine's default camera and writes it as a bitmap, behind a
 * Camera object that can be exchanged at run time. Qt delivers the picture by signal, and
 * capture() waits for it in an event loop of its own, so its caller sees one blocking call that
 * returns true or shows a box and returns false. camera() and setCamera() share one static
 * pointer, created with the system camera on first use.
 */
#include "cards/member_photo.h"

#include "runtime/dialogs.h"
#include "runtime/files.h"

#include <QCamera>
#include <QCameraDevice>
#include <QEventLoop>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QBuffer>
#include <QTimer>

namespace cards {

namespace {

const QString kCameraTitle = QStringLiteral("摄像头");

// The machine's default camera through Qt Multimedia: one still picture,
// written as a bitmap.
class SystemCamera : public Camera {
public:
    bool capture(const QString& file) override
    {
        if (!cameraPresent()) {
            rt::MessageBox(kCameraTitle, QStringLiteral("这台电脑上没有找到摄像头，不能拍照，照片没有记录。"),
                           rt::Icon::Exclamation);
            return false;
        }
        QCamera camera(QMediaDevices::defaultVideoInput());
        QImageCapture still;
        QMediaCaptureSession session;
        session.setCamera(&camera);
        session.setImageCapture(&still);
        // A picture, an error or the timeout ends this loop. Afterwards a null image means
        // failure, and why holds the reason for the box.
        QEventLoop loop;
        QImage image;
        QString why = QStringLiteral("摄像头没有回应。");
        QObject::connect(&still, &QImageCapture::imageCaptured, &loop, [&](int, const QImage& taken) {
            image = taken;
            loop.quit();
        });
        QObject::connect(&still, &QImageCapture::errorOccurred, &loop, [&](int, QImageCapture::Error, const QString& text) {
            why = text;
            loop.quit();
        });
        QObject::connect(&camera, &QCamera::errorOccurred, &loop, [&](QCamera::Error, const QString& text) {
            why = text;
            loop.quit();
        });
        QObject::connect(&still, &QImageCapture::readyForCaptureChanged, &loop, [&](bool ready) {
            if (ready) still.capture();
        });
        // With no signal for 15 seconds the loop ends and why keeps its first words.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        camera.start();
        // The signal reports a change of readiness, so a capture object that is ready by now is
        // asked directly.
        if (still.isReadyForCapture()) still.capture();
        loop.exec();
        camera.stop();
        QString error;
        if (!image.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            // Encoding goes to memory first, so a failed encoding leaves file untouched; error is
            // then empty, which selects the encoding message.
            if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "BMP") && rt::writeFileAtomic(file, bytes, &error))
                return true;
            why = error.isEmpty() ? QStringLiteral("照片无法编码") : error;
        }
        rt::MessageBox(kCameraTitle, QStringLiteral("拍照没有成功，照片没有记录：") + why, rt::Icon::Exclamation);
        return false;
    }
};

std::unique_ptr<Camera>& current()
{
    static std::unique_ptr<Camera> c = std::make_unique<SystemCamera>();
    return c;
}

} // namespace

Camera& camera() { return *current(); }

bool cameraPresent() { return !QMediaDevices::videoInputs().isEmpty(); }

std::unique_ptr<Camera> setCamera(std::unique_ptr<Camera> c)
{
    // References got from camera() earlier still mean this object, so the caller must keep it
    // while they are used. A null c brings the system camera back.
    std::unique_ptr<Camera> old = std::move(current());
    current() = c ? std::move(c) : std::make_unique<SystemCamera>();
    return old;
}

// The time goes down to the second: two pictures of one card within the same second get the same
// path.
QString capturePath(const QString& cardNo, const QDateTime& at)
{
    return QStringLiteral("\\source\\client_main\\") + rt::sanitizeFileName(cardNo) + QLatin1Char('-')
        + at.toString(QStringLiteral("yyMMdd-HHmmss")) + QStringLiteral(".bmp");
}

} // namespace cards
