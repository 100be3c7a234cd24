/*
 * Drives the print setup dialog w_print_setup as an operator would and checks the answer it gives
 * back. An answer is a string of range type, page text and copies joined by &, or -1 when nothing
 * was chosen; readPrintChoice turns the string into a choice and applyPrintChoice puts that on a
 * report. The handler for the dialog and the boxes it will raise have to be registered before the
 * step that brings them up. The last test follows answers through to a PDF and reads its pages
 * back.
 */
#include "support/testenv.h"
#include "support/ui.h"

#include "report_fixture.h"

#include "printing/print_choice.h"
#include "printing/printing.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/def.h"
#include "runtime/dw/print.h"
#include "runtime/object.h"
#include "runtime/window.h"

#include <QLineEdit>
#include <QProcess>

using testing_support::onResponse;
using testing_support::press;
using testing_support::type;

namespace {

class PrintSetupDialog : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        printing::registerPrinting(rt::classes());
    }
    // Opens the dialog, lets the operator act in it, presses OK; then cancels
    // if it is still open (a refused answer).
    QVariant answer(const std::function<void(rt::Window*)>& act)
    {
        // The handler has to be in place before openResponse, which hands back the dialog's answer
        // once it has closed. The isClosed checks keep a button from being pressed in a dialog
        // that act or the first button has already closed.
        onResponse([&](rt::Window* w) {
            act(w);
            if (!w->isClosed()) press(w, QStringLiteral("cb_1"));
            if (!w->isClosed()) press(w, QStringLiteral("cb_2"));
        });
        return rt::openResponse(QStringLiteral("w_print_setup"));
    }
};

const QString kTitle = QStringLiteral("提示");

} // namespace

TEST_F(PrintSetupDialog, RangesAndCopiesOnOk)
{
    struct Case {
        bool range;
        const char* text;
        const char* copies;
        QVariant expected;
        const char* message;
    };
    const QString bad = QStringLiteral("页码范围不正确，请按“1,3,5-12”的样式填写页码!!!");
    const QString copiesMsg = QStringLiteral("打印份数应该是大于或等于1的数值!!!");
    // An empty range with the range button on counts as all pages, while one of blanks is refused.
    // Positions in the messages count from 1: in 1-3;5 the semicolon is the 4th character. The
    // words bad and copies stand for the two longer messages above.
    const Case cases[] = {
        {false, "1-3;5", "2", QStringLiteral("1&0&2"), nullptr}, // all pages: the text is not looked at
        {true, "1-3,5", "1", QStringLiteral("2&1-3,5&1"), nullptr},
        {true, "1-3, 5", "3", QStringLiteral("2&1-3, 5&3"), nullptr},
        {true, "", "1", QStringLiteral("1&0&1"), nullptr},
        {true, "1-3;5", "1", -1, "页码范围中第4位是非法字符，请修改!!!"},
        {true, "12页", "1", -1, "页码范围中第3位是非法字符，请修改!!!"},
        {true, "5-1", "1", -1, "bad"},
        {true, "1--2", "1", -1, "bad"},
        {true, ",,", "1", -1, "bad"},
        {true, "   ", "1", -1, "bad"},
        {true, "0", "1", -1, "bad"},
        {true, "2", "0", -1, "copies"},
        {false, "", "x", -1, "copies"},
        {false, "", "99999", -1, "copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.copies);
        if (c.message) {
            const QString m = QString::fromUtf8(c.message);
            dialogs().expectBox(kTitle, m == "bad" ? bad : m == "copies" ? copiesMsg : m);
        }
        const QVariant got = answer([&](rt::Window* w) {
            if (c.range) press(w, QStringLiteral("rb_range"));
            type(w, QStringLiteral("sle_page_range"), QString::fromUtf8(c.text));
            type(w, QStringLiteral("em_copy"), QString::fromUtf8(c.copies));
        });
        EXPECT_EQ(got, c.expected);
        // Accepted answers are strings and refusals the integer -1, so the type tells which ones
        // must also parse.
        if (c.expected.typeId() == QMetaType::QString) {
            EXPECT_TRUE(printing::readPrintChoice(got).has_value());
        }
    }
}

TEST_F(PrintSetupDialog, TypingChecksTheRangeAndTheCopiesAsTheOperatorLeavesThem)
{
    onResponse([&](rt::Window* w) {
        press(w, QStringLiteral("rb_range"));
        auto* edit = testing_support::control<QLineEdit>(w, QStringLiteral("sle_page_range"));
        edit->setFocus();
        edit->setText(QStringLiteral("1-3;5"));
        // setText does not emit textEdited, so the signal is sent by hand to make the change count
        // as typing.
        emit edit->textEdited(edit->text());
        dialogs().expectBox(kTitle, QStringLiteral("页码范围中第4位是非法字符，请修改!!!"));
        emit edit->editingFinished();
        EXPECT_EQ(edit->selectedText(), QStringLiteral(";"));
        // Nothing typed since: leaving again does not repeat the message.
        emit edit->editingFinished();
        press(w, QStringLiteral("cb_2"));
    });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_print_setup")), QVariant(-1));
}

TEST_F(PrintSetupDialog, CancelAndTheCurrentPage)
{
    EXPECT_EQ(answer([](rt::Window* w) { w->close(); }), QVariant(-1));
    const QVariant cur = answer([](rt::Window* w) {
        press(w, QStringLiteral("rb_curr"));
        type(w, QStringLiteral("em_copy"), QStringLiteral("3"));
    });
    const auto choice = printing::readPrintChoice(cur);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->rangeType, 3);
    EXPECT_EQ(choice->copies, 3);
}

TEST_F(PrintSetupDialog, ARangePrintsOnlyItsPagesToPdf)
{
    QProcess probe;
    probe.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "no pdftotext";

    rt::dw::registerDefinition(QStringLiteral("d_range_report"), printing_tests::pagedReport("d_range_report").toUtf8());
    rt::DataStore ds;
    ASSERT_TRUE(ds.SetDataObject("d_range_report"));
    for (int i = 1; i <= 25; ++i) ds.SetItem(ds.InsertRow(0), "name", QStringLiteral("row%1").arg(i));

    auto pages = [&](const QVariant& answerText, int currentRow = 1) {
        const auto choice = printing::readPrintChoice(answerText);
        EXPECT_TRUE(choice);
        // EXPECT_TRUE does not stop the lambda, and ASSERT_TRUE cannot be used where a value is
        // returned, so a missing choice leaves here before it is dereferenced.
        if (!choice) return QStringList();
        // The row has to be current before the choice is applied, since type 3 takes its page from
        // it.
        ds.SetRow(currentRow);
        printing::applyPrintChoice(ds, *choice);
        QString error;
        EXPECT_EQ(rt::dw::printToPdf(ds, path("out.pdf"), true, &error), 1) << error.toStdString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {path("out.pdf"), QStringLiteral("-")});
        p.waitForFinished(30000);
        // pdftotext ends each page with a form feed, so three pages split into four pieces and the
        // empty last one is dropped.
        QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!out.isEmpty() && out.last().trimmed().isEmpty()) out.removeLast();
        return out;
    };
    EXPECT_EQ(pages(QStringLiteral("1&0&1")).size(), 3);
    QStringList p = pages(QStringLiteral("2&3,1&1"));
    ASSERT_EQ(p.size(), 2);
    EXPECT_TRUE(p[0].contains(QLatin1String("page 1")));
    EXPECT_TRUE(p[1].contains(QLatin1String("page 3")));
    EXPECT_EQ(pages(QStringLiteral("2&2-9&2")).size(), 4); // pages 2 and 3, twice
    // Row 15 of the 25 lies on page 2 of 3, so the current page choice prints that page alone.
    p = pages(QStringLiteral("3&&1"), 15);
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(p[0].contains(QLatin1String("page 2")));
}
