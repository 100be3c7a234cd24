/*
 * Plays the operator from a queue of expected dialogs. The expect calls append steps and return
 * the object for chaining; messageBox() and the choosers compare each dialog with the front step
 * only, so order counts across all kinds. A match removes the step and gives its answer; a
 * mismatch fails the test but leaves the queue as it is. verify() reports the steps left over, so
 * it has to run at the end.
 */
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace testing_support {

ScriptedDialogs::~ScriptedDialogs() = default;

ScriptedDialogs& ScriptedDialogs::expectBox(const QString& title, const QString& text, int answer)
{
    script_.push_back({Kind::Box, title, text, {}, answer, {}, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::expectBoxPrefix(const QString& title, const QString& prefix, int answer)
{
    script_.push_back({Kind::BoxPrefix, title, prefix, {}, answer, {}, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::expectReceiptQuestion(const QString& title, bool print)
{
    return expectBox(title, QStringLiteral("结帐打印小票（Y），结帐不打印（N）?"), print ? 1 : 2);
}
ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& answer)
{
    script_.push_back({Kind::OpenFile, {}, {}, answer, 1, {}, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& answer, const QString& filter)
{
    script_.push_back({Kind::SaveFile, {}, {}, answer, 1, filter, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::expectPrinter(const QString& answer)
{
    script_.push_back({Kind::Printer, {}, {}, answer, 1, {}, {}});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::expectFolder(const QString& answer)
{
    script_.push_back({Kind::Folder, {}, {}, answer, 1, {}, {}});
    return *this;
}

// Goes with the step added last, so it must follow its expect call directly; a second call
// replaces the first action. Only messageBox() runs it.
ScriptedDialogs& ScriptedDialogs::whileShown(std::function<void()> act)
{
    if (script_.empty())
        ADD_FAILURE() << "nothing to do while no box is expected";
    else
        script_.back().whileShown = std::move(act);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrintedTo(const QString& file)
{
    return expectBox(QStringLiteral("打印到文件"),
                     QStringLiteral("已打印到文件 ") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

int ScriptedDialogs::messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                                int defaultButton)
{
    // Recorded before any matching, so shown() lists unexpected boxes too.
    shown_.push_back({title, text, icon, buttons, defaultButton});
    if (!script_.empty()) {
        // A copy, because the step leaves the queue before its action runs. A box opened by that
        // action is then matched against the following step, and the answer is still at hand
        // afterwards.
        const Step s = script_.front();
        const bool match = (s.kind == Kind::Box && s.title == title && s.text == text)
            || (s.kind == Kind::BoxPrefix && s.title == title && text.startsWith(s.text));
        if (match) {
            script_.pop_front();
            if (s.whileShown) s.whileShown();
            return s.answer;
        }
        // The step stays in front, so a later box can still meet it; otherwise verify() reports it
        // as well. The default button lets the code under test carry on.
        ADD_FAILURE() << "message box \"" << title.toStdString() << "\": \"" << text.toStdString()
                      << "\" shown, but the next expected is \"" << s.title.toStdString() << "\": \"" << s.text.toStdString()
                      << "\"";
        return defaultButton;
    }
    ADD_FAILURE() << "unexpected message box \"" << title.toStdString() << "\": \"" << text.toStdString() << "\"";
    return defaultButton;
}

// Matches by kind alone; the title only serves the failure message. An unexpected chooser gets a
// null string and takes no step from the queue.
QString ScriptedDialogs::chooser(Kind kind, const char* what, const QString& title)
{
    if (!script_.empty() && script_.front().kind == kind) {
        const QString a = script_.front().answerText;
        script_.pop_front();
        return a;
    }
    ADD_FAILURE() << "unexpected " << what << " chooser \"" << title.toStdString() << "\"";
    return QString();
}

QString ScriptedDialogs::openFile(const QString& title, const QString&, const QString&)
{
    return chooser(Kind::OpenFile, "open-file", title);
}
QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString& offered, QString* chosenFilter)
{
    offeredFilter_ = offered;
    // The filter has to be read here, since chooser() removes the step that holds it.
    const QString filter = !script_.empty() && script_.front().kind == Kind::SaveFile ? script_.front().filter : QString();
    if (chosenFilter) *chosenFilter = filter;
    return chooser(Kind::SaveFile, "save-file", title);
}
QString ScriptedDialogs::choosePrinter(const QString& title, const QStringList&, const QString&)
{
    return chooser(Kind::Printer, "printer", title);
}
QString ScriptedDialogs::chooseFolder(const QString& title, const QString&)
{
    return chooser(Kind::Folder, "folder", title);
}

// Chooser steps carry no title or text, so they are reported with empty quotes.
void ScriptedDialogs::verify()
{
    for (const Step& s : script_)
        ADD_FAILURE() << "expected dialog never shown: \"" << s.title.toStdString() << "\": \"" << s.text.toStdString()
                      << "\"";
    script_.clear();
}

} // namespace testing_support
