#pragma once
// Every message box and file or folder chooser goes through one replaceable
// service, so tests can script the answers and catch unexpected boxes.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace rt {

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

class DialogService {
public:
    virtual ~DialogService() = default;
    // Answers the number of the button pressed, counting from 1 in the order
    // of the button set (OK=1; Yes=1, No=2, Cancel=3; Retry=1, Cancel=2 …).
    virtual int messageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton) = 0;
    // Each chooser answers an empty string when cancelled.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
    // chosenFilter, when given, receives the filter the operator left chosen
    // (one of filter's ";;"-separated entries; empty when not known).
    virtual QString saveFile(const QString& title, const QString& suggested, const QString& filter,
                             QString* chosenFilter = nullptr) = 0;
    virtual QString chooseFolder(const QString& title, const QString& folder) = 0;
    // One of printers, "" when cancelled.
    virtual QString choosePrinter(const QString& title, const QStringList& printers, const QString& current) = 0;
};

DialogService& dialogs();
// The platform's own boxes and choosers, the service in use until another is
// installed. Its file choosers read no file's contents (icons and types come
// from the names), never list the live database or its side files (and
// refuse them when typed), nor a damaged copy kept by 数据备份
// (rt::isKeptDamagedCopy).
std::unique_ptr<DialogService> systemDialogs();
// Installs a service (the test harness's script); returns the previous one.
std::unique_ptr<DialogService> setDialogs(std::unique_ptr<DialogService> service);

int MessageBox(const QString& title, const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::OK,
               int defaultButton = 1);
// A message box is up, waiting for its answer.
bool messageBoxShowing();
// Steps run once each message box is answered, before the code that raised
// it goes on, with the widget that had the keyboard when it came up.
using AfterBoxStep = std::function<void(QWidget* keyboardBefore)>;
void addAfterBoxStep(AfterBoxStep step);

} // namespace rt
