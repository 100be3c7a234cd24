#include "ui/toolbar_icon.h"

#include "runtime/files.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace ui {

namespace {

bool isIconFile(const QString& name)
{
    return name.size() >= 3 && name.right(3).compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0;
}

QPixmap loadIconFile(const QString& name)
{
    // An .ico holds several sizes: take the one nearest the default size.
    QImage best;
    for (const QImage& img : rt::loadImages(rt::localPath(name))) {
        if (best.isNull()
            || qAbs(img.width() - uo_toolbar_icon::kDefaultIconSize)
                < qAbs(best.width() - uo_toolbar_icon::kDefaultIconSize))
            best = img;
    }
    if (best.isNull()) return {};
    return QPixmap::fromImage(best.scaled(uo_toolbar_icon::kDefaultIconSize, uo_toolbar_icon::kDefaultIconSize,
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

QPixmap styleStockPicture(int standardPixmap)
{
    // Each picture is drawn once for the style in use and shared: a new
    // icon per button would put new names into the pixmap cache at every
    // window opened.
    static QPointer<QStyle> drawnBy;
    static QHash<int, QPixmap> drawn;
    QStyle* style = QApplication::style();
    if (style != drawnBy) {
        drawn.clear();
        drawnBy = style;
    }
    auto it = drawn.find(standardPixmap);
    if (it == drawn.end())
        it = drawn.insert(standardPixmap, style->standardIcon(QStyle::StandardPixmap(standardPixmap)).pixmap(16, 16));
    return *it;
}

QPixmap uo_toolbar_icon::stockPicture(const QString& name)
{
    // The runtime's stock pictures by their names, drawn from the desktop
    // style's own set.
    struct Stock {
        const char* name;
        QStyle::StandardPixmap pixmap;
    };
    static const Stock table[] = {
        {"Save!", QStyle::SP_DialogSaveButton},
        {"Open!", QStyle::SP_DialogOpenButton},
        {"Close!", QStyle::SP_DialogCloseButton},
        {"Exit!", QStyle::SP_DialogCloseButton},
        {"Cancel!", QStyle::SP_DialogCancelButton},
        {"Help!", QStyle::SP_DialogHelpButton},
        {"Delete!", QStyle::SP_TrashIcon},
        {"DeleteRow!", QStyle::SP_TrashIcon},
        {"Insert!", QStyle::SP_FileIcon},
        {"Custom050!", QStyle::SP_FileIcon},
        {"Retrieve!", QStyle::SP_BrowserReload},
        {"Update!", QStyle::SP_DialogApplyButton},
        {"Find!", QStyle::SP_FileDialogContentsView},
        {"Query!", QStyle::SP_FileDialogContentsView},
        {"Print!", QStyle::SP_FileDialogDetailedView},
        {"Preview!", QStyle::SP_FileDialogInfoView},
        {"Next!", QStyle::SP_ArrowRight},
        {"Prior!", QStyle::SP_ArrowLeft},
        {"First!", QStyle::SP_MediaSkipBackward},
        {"Last!", QStyle::SP_MediaSkipForward},
        {"Undo!", QStyle::SP_ArrowBack},
        {"Redo!", QStyle::SP_ArrowForward},
    };
    for (const Stock& s : table)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) return styleStockPicture(int(s.pixmap));
    return {};
}

void uo_toolbar_icon::of_set_picture(const QString& picture)
{
    if (picture.isEmpty()) return;
    if (isIconFile(picture)) {
        icon_ = loadIconFile(picture);
        return;
    }
    const QPixmap stock = stockPicture(picture);
    if (!stock.isNull()) icon_ = stock;
}

void uo_toolbar_icon::of_paint_icon(QPainter& painter, const QPoint& topLeft) const
{
    if (icon_.isNull()) return;
    const QPixmap scaled = icon_.scaled(icon_size, icon_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (icon_enabled) {
        painter.drawPixmap(topLeft, scaled);
        return;
    }
    // Greyed at the same size as the normal look, so the picture does not
    // jump or get cut off in its box.
    QStyleOption opt;
    painter.drawPixmap(topLeft, QApplication::style()->generatedIconPixmap(QIcon::Disabled, scaled, &opt));
}

} // namespace ui
