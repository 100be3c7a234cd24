#pragma once
// Member photos: the camera the card form takes them with, and where a
// captured photo goes.
#include <QDateTime>
#include <QString>
#include <memory>

namespace cards {

class Camera {
public:
    virtual ~Camera() = default;
    // Takes a picture into file (its folder exists). False when no picture
    // was taken; the camera has then told the operator why.
    virtual bool capture(const QString& file) = 0;
};
// The camera of this machine; tests put a scripted one in its place and
// get the previous one back.
Camera& camera();
// Whether this machine has a camera the system camera can use.
bool cameraPresent();
std::unique_ptr<Camera> setCamera(std::unique_ptr<Camera> camera);

// "\source\client_main\" + card number (made safe as a file name) + "-" +
// the moment as yymmdd-hhmmss + ".bmp": the path the card records, below
// the program's folder.
QString capturePath(const QString& cardNo, const QDateTime& at);

} // namespace cards
