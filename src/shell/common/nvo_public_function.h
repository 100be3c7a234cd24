#pragma once
// General helper object: files and folders, drives (mount points), system
// folders, the single-instance test, the clock, user and computer name, ping,
// the folder chooser and arithmetic. Windows of other modules create it by
// class name ("nvo_public_function") and call its functions by name.
//
// Linux terms: paths may be written with "\" or "/"; an absolute path begins
// with "/". A drive is any absolute path on a mounted volume. Read-only is a
// file without its owner's write permission, hidden a name beginning with ".".
// A null QString stands for the null result, distinct from "".
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace shell {

class nvo_public_function : public QObject {
    Q_OBJECT
public:
    explicit nvo_public_function(QObject* parent = nullptr);

    // Texts and files.
    Q_INVOKABLE int of_last_pos(const QString& text, const QString& search, int end, bool extend) const;
    Q_INVOKABLE bool of_set_file_attributes(const QString& file, const QString& codes);
    Q_INVOKABLE QString of_get_file_attributes(const QString& file) const;
    Q_INVOKABLE bool of_create_dir(const QString& folder);
    Q_INVOKABLE QString of_get_current_dir() const;
    Q_INVOKABLE bool of_file_accessible(const QString& path) const;
    Q_INVOKABLE bool of_move_file(const QString& source, const QString& target, bool failIfExists);
    Q_INVOKABLE bool of_copy_file(const QString& source, const QString& target, bool failIfExists);
    Q_INVOKABLE bool of_delete_file(const QString& file, bool keepReadOnly);
    Q_INVOKABLE bool of_rename_file(const QString& path, const QString& newName);
    Q_INVOKABLE bool of_is_dir(const QString& path) const;
    Q_INVOKABLE QString of_replace_all(QString text, const QString& oldText, const QString& newText) const;
    Q_INVOKABLE bool of_set_paper_size(quint16 a, quint16 b, quint16 c);
    // Selector 0: last written, 1: created, 2: last read. Invalid when unknown.
    Q_INVOKABLE QDateTime of_get_file_datetime(const QString& file, quint16 selector) const;

    // System, drives, user and network.
    Q_INVOKABLE QString of_get_windows_dir() const;
    Q_INVOKABLE QString of_get_system_dir() const;
    Q_INVOKABLE QString of_get_volume_label(const QString& drive) const;
    Q_INVOKABLE QString of_get_volume_serial(const QString& drive) const;
    Q_INVOKABLE QString of_get_drive_type(const QString& drive) const;
    Q_INVOKABLE QStringList of_get_cdrom_drives() const;
    Q_INVOKABLE QStringList of_get_drives() const;
    Q_INVOKABLE QString of_get_user_name() const;
    Q_INVOKABLE void of_center_window(QWidget* window);
    Q_INVOKABLE QString of_get_app_dir() const;
    Q_INVOKABLE bool of_set_system_datetime(const QDateTime& at);
    Q_INVOKABLE bool of_ping(const QString& address);
    Q_INVOKABLE bool of_copy_file(const QString& source, const QString& target);
    Q_INVOKABLE bool of_delete_file(const QString& file);
    Q_INVOKABLE bool of_move_file(const QString& source, const QString& target);
    Q_INVOKABLE bool of_drive_exists(const QString& drive) const;
    Q_INVOKABLE qint64 of_get_disk_free_space(const QString& drive) const;
    Q_INVOKABLE bool of_is_already_running();
    Q_INVOKABLE QString of_browse_for_folder(uint ownerWindow, const QString& title);
    Q_INVOKABLE void of_no_op() { }
    // NaN when the text is not a plain arithmetic expression; 0 for a blank one.
    Q_INVOKABLE double of_evaluate(const QString& expression) const;
    Q_INVOKABLE bool of_remove_dir(const QString& folder);
    Q_INVOKABLE QString of_get_app_file_name() const;
    Q_INVOKABLE QString of_get_temp_dir() const;
    Q_INVOKABLE QString of_get_computer_name() const;

    quint16 iui_browse_flags = 0;
};

// Runs `program` with `arguments` (never through a shell) and answers whether
// it ended normally with exit code 0 within timeoutMs. Tests replace it.
using ProcessRunner = std::function<bool(const QString& program, const QStringList& arguments, int timeoutMs)>;
ProcessRunner setPingRunner(ProcessRunner runner);

} // namespace shell
