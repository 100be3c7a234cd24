#include "cards/member_photo.h"

#include "runtime/external.h"
#include "runtime/files.h"

namespace cards {

namespace {

class SystemCamera : public Camera {
public:
    bool capture(const QString& file) override { return rt::ext::CreateCap(file); }
};

std::unique_ptr<Camera>& current()
{
    static std::unique_ptr<Camera> c = std::make_unique<SystemCamera>();
    return c;
}

} // namespace

Camera& camera() { return *current(); }

std::unique_ptr<Camera> setCamera(std::unique_ptr<Camera> c)
{
    std::unique_ptr<Camera> old = std::move(current());
    current() = c ? std::move(c) : std::make_unique<SystemCamera>();
    return old;
}

QString capturePath(const QString& cardNo, const QDateTime& at)
{
    return QStringLiteral("\\source\\client_main\\") + rt::sanitizeFileName(cardNo) + QLatin1Char('-')
        + at.toString(QStringLiteral("yyMMdd-HHmmss")) + QStringLiteral(".bmp");
}

} // namespace cards
