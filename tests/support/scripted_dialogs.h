#pragma once
// The dialogs service of the tests: every box and chooser the code under test
// shows must have been expected, in order; anything else fails the test.
#include "runtime/dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace testing_support {

struct ShownBox {
    QString title;
    QString text;
    rt::Icon icon;
    rt::Buttons buttons;
    int defaultButton = 1; // what Enter answers
};

class ScriptedDialogs : public rt::DialogService {
public:
    ~ScriptedDialogs() override;
    // Expects a box with exactly this title and text, answered with button `answer`.
    ScriptedDialogs& expectBox(const QString& title, const QString& text, int answer = 1);
    // Expects a box with this title whose text starts with `prefix`.
    ScriptedDialogs& expectBoxPrefix(const QString& title, const QString& prefix, int answer = 1);
    // Expects the question a booking that has a receipt asks under its
    // title ("消费成功", "存款成功"): Yes prints the receipt, No does not.
    ScriptedDialogs& expectReceiptQuestion(const QString& title, bool print);
    ScriptedDialogs& expectOpenFile(const QString& answer);
    // filter: the file type the operator leaves chosen (none: not known).
    ScriptedDialogs& expectSaveFile(const QString& answer, const QString& filter = {});
    ScriptedDialogs& expectFolder(const QString& answer);
    ScriptedDialogs& expectPrinter(const QString& answer);
    // What the operator does while the box last expected is up, before he
    // answers it.
    ScriptedDialogs& whileShown(std::function<void()> act);
    // Expects the notice that a print went to this file.
    ScriptedDialogs& expectPrintedTo(const QString& file);

    int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                   int defaultButton) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggested, const QString& filter,
                     QString* chosenFilter = nullptr) override;
    QString chooseFolder(const QString& title, const QString& folder) override;
    QString choosePrinter(const QString& title, const QStringList& printers, const QString& current) override;

    const std::vector<ShownBox>& shown() const { return shown_; }
    // The file types the last save chooser offered.
    const QString& offeredFilter() const { return offeredFilter_; }
    bool allConsumed() const { return script_.empty(); }
    // Fails the test for expectations that were never met, and forgets them.
    void verify();

private:
    enum class Kind { Box, BoxPrefix, OpenFile, SaveFile, Folder, Printer };
    struct Step {
        Kind kind;
        QString title, text, answerText;
        int answer = 1;
        QString filter;
        std::function<void()> whileShown;
    };
    QString chooser(Kind kind, const char* what, const QString& title);
    std::deque<Step> script_;
    std::vector<ShownBox> shown_;
    QString offeredFilter_;
};

} // namespace testing_support
