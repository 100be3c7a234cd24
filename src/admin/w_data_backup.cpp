/*
 * Lets the operator choose a backup file name and shows the full path and its folder. cb_begin
 * stays disabled until browse has accepted a name.
 */
#include "admin/w_data_backup.h"

#include "runtime/dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace admin {

w_data_backup::w_data_backup() : rt::Window(QStringLiteral("w_data_backup"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("数据备份"));
    setUnitsSize(2100, 1000);
    KIT_CREATE_CONTROLS(W_DATA_BACKUP_CONTROLS);
    gb_1->lower();
    mle_1->setReadOnly(true);
    sle_filename->setReadOnly(true);
    cb_begin->setEnabled(false);
    connect(cb_3, &QPushButton::clicked, this, [this] { browse(); });
    for (QPushButton* b : {cb_begin, cb_exit}) connect(b, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// Either separator counts, whichever comes last; -1 from both means no folder and gives an empty
// string.
QString w_data_backup::folderOf(const QString& path)
{
    // Up to the last separator, so a folder named like the file is kept.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut + 1);
}

void w_data_backup::browse()
{
    QString path = rt::dialogs().saveFile(QStringLiteral("输入备份文件"), QString(), QStringLiteral("备份文件(*.jyt)"));
    // A cancelled dialog leaves the earlier choice and the button as they were.
    if (path.isEmpty()) return;
    // Only the last part of the path is searched for a dot: "/data.d/club" becomes
    // "/data.d/club.jyt", while "club.bak" is kept.
    if (!path.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).contains(QLatin1Char('.')))
        path += QStringLiteral(".jyt");
    sle_filename->setText(path);
    st_path->setText(folderOf(path));
    cb_begin->setEnabled(true);
}

} // namespace admin
