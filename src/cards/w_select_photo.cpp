#include "cards/w_select_photo.h"

#include "grid/kit/controls.h"
#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/object.h"
#include "runtime/units.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace cards {

w_select_photo::w_select_photo() :
    DialogFrame(QStringLiteral("w_select_photo"), QStringLiteral("选择照片"), QStringLiteral("选择照片"), 1880, 1320,
                rt::WindowType::Response)
{
    KIT_CREATE_CONTROLS(W_SELECT_PHOTO_CONTROLS);
    // The frame's own buttons are not used: uo_ok and uo_exit close it.
    cb_3->hide();
    cb_2->hide();
    // Below the heading band and its divider.
    rt::place(gb_1, 40, 240, 1800, 900);
    p_photo->setAlignment(Qt::AlignCenter);
    finishFrame();
    connect(lb_pfile, &QListWidget::currentRowChanged, this, [this](int row) { selected(row); });
    connect(uo_folder, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(uo_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(uo_exit, &QPushButton::clicked, this, [this] { exit(); });
    kit::bindKey(this, Qt::Key_Escape, uo_exit);
}

void w_select_photo::open()
{
    const QString parm = rt::open_parameter().stringParm;
    if (parm == QStringLiteral("员照片")) p_photo->setToolTip(QStringLiteral("男方"));
    if (parm == QStringLiteral("female")) p_photo->setToolTip(QStringLiteral("女方"));
    const QString folder = QDir::cleanPath(rt::localPath(QStringLiteral("photo")));
    sle_directory->setText(folder);
    list(folder);
    lb_pfile->setFocus();
}

void w_select_photo::list(const QString& folder)
{
    listed_ = folder;
    lb_pfile->blockSignals(true);
    lb_pfile->clear();
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    // The database in use is no picture, and reading it would drop its lock.
    files.removeIf([&](const QString& name) { return rt::isLiveDatabaseFile(QDir(folder).filePath(name)); });
    lb_pfile->addItems(files);
    lb_pfile->blockSignals(false);
}

void w_select_photo::chooseFolder()
{
    const QString folder = rt::dialogs().chooseFolder(QStringLiteral("请选择照片所在文件夹"), sle_directory->text());
    if (!folder.isEmpty()) sle_directory->setText(folder);
    // Cancel lists the folder listed last again.
    list(folder.isEmpty() ? listed_ : folder);
}

void w_select_photo::selected(int index)
{
    if (index < 0) return;
    // The shown folder is the folder part, also when typed into it.
    chosen_ = QDir(sle_directory->text()).filePath(lb_pfile->item(index)->text());
    p_photo->setPixmap(QPixmap());
    if (rt::isLiveDatabaseFile(chosen_)) {
        chosen_.clear();
        return;
    }
    const QPixmap picture = rt::loadPicture(chosen_);
    if (!picture.isNull()) p_photo->setPixmap(picture.scaled(p_photo->size(), Qt::KeepAspectRatio));
}

void w_select_photo::ok() { closeWithReturn(chosen_); }

void w_select_photo::exit() { closeWithReturn(QString()); }

} // namespace cards
