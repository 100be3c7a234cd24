/*
 * Fills a label with a picture or, when that cannot be loaded, with a fallback text; the result
 * tells the caller which of the two is shown.
 */
#include "grid/kit/picture.h"

#include "runtime/files.h"

#include <QLabel>
#include <QPixmap>

namespace kit {

QString systemBlue() { return QStringLiteral("#2f6ea5"); }

bool showPicture(QLabel* label, const QString& file, const PictureFallback& fallback, QSize size)
{
    label->setAlignment(Qt::AlignCenter);
    const QPixmap pm = rt::loadPicture(rt::localPath(file));
    if (!pm.isNull()) {
        // A default QSize is -1 by -1 and so not valid: leaving the size out selects the
        // stretching branch.
        if (size.isValid()) {
            // Shrunk to fit, never blown up: a small icon enlarged looks smeared.
            const bool fits = pm.width() <= size.width() && pm.height() <= size.height();
            // For a size of 32 x 32, a 64 x 32 picture becomes 32 x 16, while a 16 x 16 one stays
            // as it is.
            label->setPixmap(fits ? pm : pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            label->setPixmap(pm);
            label->setScaledContents(true);
        }
        return true;
    }
    label->setText(fallback.text);
    if (fallback.pointSize > 0) {
        QFont f = label->font();
        f.setPointSize(fallback.pointSize);
        label->setFont(f);
    }
    if (fallback.coloured)
        label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; }").arg(systemBlue()));
    return false;
}

} // namespace kit
