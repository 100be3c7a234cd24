// A check on leaving an edit runs when the person moves on inside the window
// (Tab, a click, Enter), never when the window loses the keyboard: another
// window in front, a menu over it, the window hidden or a sheet closing.
#include "runtime/focus.h"
#include "support/keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Two edits in a window; how often the person left the first one.
struct Form {
    int left = 0; // before the window: its edits may be left as it goes
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        rt::whenLeft(first, [this] { ++left; });
    }
    // The first edit with the keyboard, a text typed into it.
    bool typed(QWidget* active)
    {
        active->show();
        if (!testing_support::activate(active->window())) return false;
        first->setFocus(Qt::MouseFocusReason);
        testing_support::textOnFocus(QStringLiteral("12"));
        return first->hasFocus();
    }
};

} // namespace

TEST(LeavingFocus, OnlyThePersonsMoveInsideTheWindowIsALeaving)
{
    const struct {
        const char* name;
        std::function<void(Form&, QWidget& other)> act;
        bool leaving;
    } cases[] = {
        {"Tab", [](Form&, QWidget&) { testing_support::keyOnFocus(Qt::Key_Tab); }, true},
        {"Enter", [](Form&, QWidget&) { testing_support::keyOnFocus(Qt::Key_Return); }, true},
        {"a click on the next edit", [](Form& f, QWidget&) { f.second->setFocus(Qt::MouseFocusReason); }, true},
        {"another window in front", [](Form&, QWidget& other) { testing_support::activate(&other); }, false},
        {"the window hidden", [](Form& f, QWidget&) { f.window.hide(); }, false},
        {"the window closed", [](Form& f, QWidget&) { f.window.close(); }, false},
        {"a menu over it",
         [](Form& f, QWidget&) {
             QMenu menu(&f.window);
             menu.addAction(QStringLiteral("x"));
             QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
             menu.exec(f.window.mapToGlobal(QPoint(0, 0)));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget other;
        other.show();
        Form f;
        ASSERT_TRUE(f.typed(&f.window));
        c.act(f, other);
        QApplication::processEvents();
        EXPECT_EQ(f.left, c.leaving ? 1 : 0);
        if (c.leaving) continue;
        // Back at the window (shown again, the keyboard given back to the
        // edit), the person's Tab out of it is the leaving.
        f.window.show();
        ASSERT_TRUE(testing_support::activate(&f.window));
        QApplication::setActiveWindow(&f.window);
        f.first->setFocus();
        ASSERT_TRUE(f.first->hasFocus());
        EXPECT_EQ(f.left, 0);
        testing_support::keyOnFocus(Qt::Key_Tab);
        EXPECT_EQ(f.left, 1);
    }
}

// A sheet inside a frame: Tab to the sheet's next edit is a leaving; the
// sheet closing moves the keyboard on to the frame, which is none.
TEST(LeavingFocus, ASheetClosingIsNoLeaving)
{
    int left = 0;
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->addWidget(new QLineEdit);
    auto* area = new QMdiArea;
    layout->addWidget(area);
    auto* sheet = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheet);
    auto* first = new QLineEdit;
    sheetLayout->addWidget(first);
    sheetLayout->addWidget(new QLineEdit);
    rt::whenLeft(first, [&left] { ++left; });
    QMdiSubWindow* sub = area->addSubWindow(sheet);
    frame.show();
    ASSERT_TRUE(testing_support::activate(&frame));
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "Tab");
        first->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(first->hasFocus());
        if (closing)
            sub->hide();
        else
            testing_support::keyOnFocus(Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_FALSE(first->hasFocus());
        EXPECT_EQ(left, 1);
    }
}
