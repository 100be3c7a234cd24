#include "support/live_database.h"

#include "support/child.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

SystemDialogs::SystemDialogs() : scripted_(rt::setDialogs(rt::systemDialogs())) { }
SystemDialogs::~SystemDialogs() { rt::setDialogs(std::move(scripted_)); }

namespace {

template <class T> T* waitForModal(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) return w;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return nullptr;
}

// Listed: the folder's entries are in the model, with what the listing
// found out about each.
bool listed(QFileDialog& chooser)
{
    auto* model = chooser.findChild<QFileSystemModel*>();
    if (!model) return false;
    const QModelIndex folder = model->index(chooser.directory().absolutePath());
    if (!folder.isValid() || model->rowCount(folder) == 0) return false;
    for (int r = 0; r < model->rowCount(folder); ++r)
        if (model->type(model->index(r, 0, folder)).isEmpty()) return false;
    return true;
}

} // namespace

void onNextFileChooser(std::function<void(QFileDialog&)> look)
{
    QTimer::singleShot(0, qApp, [look = std::move(look)] {
        QFileDialog* chooser = waitForModal<QFileDialog>(5000);
        if (!chooser) {
            ADD_FAILURE() << "no file chooser was shown";
            return;
        }
        const QDeadlineTimer deadline(5000);
        while (!listed(*chooser) && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(listed(*chooser)) << "the chooser never listed " << chooser->directory().absolutePath().toStdString();
        // Whatever the listing still had on its way.
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
        look(*chooser);
        if (chooser->isVisible()) chooser->reject();
    });
}

QStringList listedNames(QFileDialog& chooser)
{
    // A new filter sorts and shows the entries on a timer.
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* view = chooser.findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return {};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) names << view->model()->index(r, 0, root).data().toString();
    return names;
}

QString acceptTyped(QFileDialog& chooser, const QString& name)
{
    auto* edit = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        ADD_FAILURE() << "the chooser has no name field";
        return {};
    }
    edit->setText(name);
    QString shown;
    QTimer::singleShot(0, qApp, [&shown] {
        if (auto* box = waitForModal<QMessageBox>(2000)) {
            shown = box->text();
            box->reject();
        }
    });
    static_cast<QDialog&>(chooser).accept(); // as the chooser's own button does
    QApplication::processEvents();
    return shown;
}

bool holdsDatabaseLock(const QString& file)
{
    const QByteArray db = QFile::encodeName(file), shm = QFile::encodeName(file + QStringLiteral("-shm"));
    const pid_t self = ::getpid();
    // Another process asks which lock would stand in the way of its own.
    const int rc = runInChild([&] {
        const auto heldBySelf = [&](const char* name, off_t start, off_t length) {
            const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            struct flock probe { };
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            probe.l_start = start;
            probe.l_len = length;
            const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid == self;
            ::close(fd);
            return held;
        };
        // SQLite's shared-lock bytes after its pending byte at 1 GiB, and the
        // -shm byte every connection keeps a shared lock on.
        if (!heldBySelf(db.constData(), 0x40000002, 510)) return 1;
        if (!heldBySelf(shm.constData(), 128, 1)) return 2;
        return 0;
    });
    return rc == 0;
}

int locksHeldOn(const QString& file)
{
    struct stat st { };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 0;
    // This process's own descriptors of the file, each with the locks taken
    // through it ("lock:\t1: POSIX  ADVISORY  READ 4711 08:01:1234 128 128"):
    // /proc/locks lists every process's, and is read in pieces that skip or
    // repeat lines while other processes lock and unlock.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists()) {
        ADD_FAILURE() << "cannot read /proc/self/fd";
        return 0;
    }
    int held = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat of { };
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &of) != 0) continue;
        if (of.st_dev != st.st_dev || of.st_ino != st.st_ino) continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            // A waiting request ("lock: 1: -> POSIX …") is no lock held.
            if (f.size() > 2 && f[0] == "lock:" && f[2] == "POSIX") ++held;
        }
    }
    return held;
}

QString sqliteShell(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral(CLUBMAIN_SQLITE3), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file, sql});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3 failed on " << sql.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace testing_support
