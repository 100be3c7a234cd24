#include "runtime/centring.h"
#include "runtime/object.h"
#include "runtime/stacking.h"
#include "runtime/units.h"
#include "runtime/window.h"
#include "support/testenv.h"
#include "support/keys.h"
#include "support/ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <optional>

using testing_support::AppTest;

namespace {

class Counter : public rt::Window {
    Q_OBJECT
public:
    Counter() : rt::Window(QStringLiteral("w_counter")) { }
    void open() override
    {
        opens++;
        parm = rt::open_parameter().stringParm;
    }
    int closequery() override { return keepOpen ? 1 : 0; }
    void onClose() override { closes++; }
    Q_INVOKABLE int ue_add(int n)
    {
        total += n;
        return total;
    }
    int opens = 0, closes = 0, total = 0;
    bool keepOpen = false;
    QString parm;
};

class Ask : public rt::Window {
    Q_OBJECT
public:
    Ask() : rt::Window(QStringLiteral("w_ask"), rt::WindowType::Response)
    {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("sle_1"));
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("cb_ok"));
        connect(ok, &QPushButton::clicked, this, [this, e] { closeWithReturn(e->text()); });
    }
};

// A window of some kind and size; one that places itself does so when it opens.
class Sized : public rt::Window {
public:
    Sized(rt::WindowType type, QSize size, std::optional<QPoint> at = {},
          const QString& className = QStringLiteral("w_sized")) :
        rt::Window(className, type),
        at_(at)
    {
        resize(size);
    }
    void open() override
    {
        if (at_) move(*at_);
    }

private:
    std::optional<QPoint> at_;
};

// Enter on its buttons: cb_go counts its presses; an Enter in sle_1 moves
// on to cb_go; cb_own and, when it takes Enter, the window itself give the
// key a meaning of their own: cb_own asks w_ask.
class Keys : public rt::Window {
    Q_OBJECT
public:
    Keys() : rt::Window(QStringLiteral("w_keys"))
    {
        edit = new QLineEdit(this);
        go = new QPushButton(QStringLiteral("go"), this);
        own = new QPushButton(QStringLiteral("own"), this);
        go->move(0, 40);
        own->move(0, 80);
        connect(go, &QPushButton::clicked, this, [this] { ++presses; });
        connect(own, &QPushButton::clicked, this, [this] { ++presses; });
        connect(edit, &QLineEdit::returnPressed, go, [this] { go->setFocus(); });
        own->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != own || e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Return)
            return rt::Window::eventFilter(o, e);
        ++ownEnters;
        return true;
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (takesEnter && e->key() == Qt::Key_Return)
            ++windowEnters;
        else
            rt::Window::keyPressEvent(e);
    }
    QLineEdit* edit;
    QPushButton *go, *own;
    int presses = 0, windowEnters = 0, ownEnters = 0;
    bool takesEnter = false;
};

// Typed work its own close drops without a question.
class Typed : public rt::Window {
public:
    Typed() : rt::Window(QStringLiteral("w_typed")) { closeWithoutQuestion(); }
    bool hasUnsavedWork() override { return true; }
};

class WindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        rt::classes().addWindow(QStringLiteral("w_counter"), [] { return new Counter; });
        rt::classes().addWindow(QStringLiteral("w_ask"), [] { return new Ask; });
        rt::classes().addWindow(QStringLiteral("w_keys"), [] { return new Keys; });
    }
    void TearDown() override
    {
        rt::setScreenSource({});
        AppTest::TearDown();
    }
};

} // namespace

TEST_F(WindowTest, OpenPassesParameterAndBringsAnOpenWindowToFront)
{
    auto* w = qobject_cast<Counter*>(rt::openWindow(QStringLiteral("W_COUNTER"), QStringLiteral("卡号")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->opens, 1);
    EXPECT_EQ(w->parm, "卡号");
    EXPECT_EQ(rt::openWindow(QStringLiteral("w_counter")), w); // one instance
    EXPECT_EQ(w->opens, 1);
    EXPECT_EQ(rt::openWindow(QStringLiteral("w_unknown")), nullptr);

    w->keepOpen = true;
    EXPECT_FALSE(w->closeWindow());
    EXPECT_EQ(w->closes, 0);
    w->keepOpen = false;
    EXPECT_TRUE(w->closeWindow());
    EXPECT_EQ(w->closes, 1);
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_counter")), nullptr);
}

TEST_F(WindowTest, SheetsOpenInTheFrameOnce)
{
    rt::FrameWindow frame(QStringLiteral("w_main"));
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.show();
    rt::Window* s = rt::openSheet(QStringLiteral("w_counter"), &frame);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isSheet());
    EXPECT_EQ(rt::openSheet(QStringLiteral("w_counter"), &frame), s);
    EXPECT_EQ(frame.sheets().size(), 1);
    EXPECT_TRUE(s->closeWindow());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame.sheets().size(), 0);

    // Closing the frame asks its sheets; one that refuses keeps it open.
    auto* kept = qobject_cast<Counter*>(rt::openSheet(QStringLiteral("w_counter"), &frame));
    ASSERT_NE(kept, nullptr);
    kept->keepOpen = true;
    EXPECT_FALSE(frame.closeWindow());
    EXPECT_EQ(kept->closes, 0);
    kept->keepOpen = false;
    EXPECT_TRUE(frame.closeWindow());
    EXPECT_EQ(kept->closes, 1);
}

TEST_F(WindowTest, WindowsAFrameOpensStayAboveItCentredOverItsWorkAreaAndOnTheScreen)
{
    rt::setScreenSource([] { return std::optional<QSize>(QSize(1024, 768)); });
    const QRect screen(0, 0, 1024, 768);
    // A frame off the screen's centre: its work area is what a window centres on.
    rt::FrameWindow frame(QStringLiteral("w_main"));
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.setGeometry(100, 50, 800, 600);
    frame.menuBar()->addMenu(QStringLiteral("菜单"));
    frame.show();
    QApplication::processEvents();
    const QRect work(frame.mdiArea()->mapToGlobal(QPoint(0, 0)), frame.mdiArea()->size());
    ASSERT_GT(work.top(), frame.geometry().top()); // below the menu bar

    enum class Where { Centred, CentredAcross, At, Inside };
    struct Case {
        const char* what;
        rt::WindowType type;
        QSize size;
        std::optional<QPoint> at; // where its open event puts it
        Where where;
    };
    const Case cases[] = {
        {"pop-up", rt::WindowType::Popup, {400, 300}, {}, Where::Centred},
        {"main window", rt::WindowType::Main, {400, 300}, {}, Where::Centred},
        {"placed by its own open", rt::WindowType::Popup, {400, 300}, QPoint(10, 20), Where::At},
        {"placed partly off the screen", rt::WindowType::Main, {300, 200}, QPoint(900, 700), Where::Inside},
        {"taller than the screen", rt::WindowType::Main, {600, 1000}, {}, Where::CentredAcross},
        {"wider than the screen", rt::WindowType::Popup, {1500, 300}, {}, Where::Inside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::classes().addWindow(QStringLiteral("w_sized"), [c] { return new Sized(c.type, c.size, c.at); });
        QPointer<rt::Window> w = rt::openWindow(QStringLiteral("w_sized"), {}, &frame);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isWindow());
        // Owned: above the frame, never behind it. Qt tells X11 of the
        // owner for dialogs only.
        EXPECT_EQ(w->parentWidget(), &frame);
        EXPECT_EQ(w->QWidget::windowType(), Qt::Dialog);
        EXPECT_TRUE(w->isVisible());
        const QRect outer = w->frameGeometry();
        EXPECT_TRUE(screen.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "×" << outer.height();
        switch (c.where) {
        case Where::Centred:
            EXPECT_NEAR(outer.center().x(), work.center().x(), 1);
            EXPECT_NEAR(outer.center().y(), work.center().y(), 1);
            EXPECT_EQ(w->size(), c.size);
            break;
        case Where::CentredAcross: EXPECT_NEAR(outer.center().x(), work.center().x(), 1); break;
        case Where::At: EXPECT_EQ(outer.topLeft(), *c.at); break;
        case Where::Inside: break;
        }
        w->closeWindow();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A sheet larger than the work area is fitted into it.
    rt::classes().addWindow(QStringLiteral("w_sized"), [] { return new Sized(rt::WindowType::Main, QSize(2000, 1500)); });
    rt::Window* sheet = rt::openSheet(QStringLiteral("w_sized"), &frame, {}, rt::Arrange::Cascaded);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(QRect(QPoint(0, 0), frame.mdiArea()->viewport()->size()).contains(sheet->subWindow()->geometry()));

    // What a window of the frame's opens is the frame's too, whether it names
    // its opener or not: closing the opener leaves it open. Owned by the
    // opener, it would go with it, without its close question.
    rt::classes().addWindow(QStringLiteral("w_sized"), [] { return new Sized(rt::WindowType::Popup, QSize(300, 200)); });
    for (const bool namesOpener : {true, false}) {
        SCOPED_TRACE(namesOpener ? "opener named" : "no opener named");
        QPointer<rt::Window> opener = rt::openWindow(QStringLiteral("w_sized"), {}, &frame);
        ASSERT_TRUE(opener);
        QPointer<Counter> opened =
            qobject_cast<Counter*>(rt::openWindow(QStringLiteral("w_counter"), {}, namesOpener ? opener.data() : nullptr));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->parentWidget(), &frame);
        EXPECT_TRUE(opener->closeWindow());
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isVisible());
        EXPECT_EQ(opened->closes, 0);
        EXPECT_TRUE(opened->closeWindow());
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(frame.closeWindow());
}

TEST_F(WindowTest, ResponseWindowReturnsItsValue)
{
    testing_support::onResponse([](rt::Window* w) {
        testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("8号"));
        testing_support::press(w, QStringLiteral("cb_ok"));
    });
    EXPECT_EQ(rt::openResponse(QStringLiteral("w_ask")).toString(), "8号");
    EXPECT_EQ(rt::open_parameter().stringParm, "8号");
}

// Enter on a focused button presses nothing (a reader's or scanner's
// trailing Enter would hit whatever button last had the focus): it goes on
// to the window's own keys, or to a button that gives it a meaning of its
// own. Space presses the button.
TEST_F(WindowTest, EnterPressesNoFocusedButton)
{
    auto* w = qobject_cast<Keys*>(rt::openWindow(QStringLiteral("w_keys")));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(testing_support::activate(w));
    const auto keyOn = [w](QWidget* at, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        EXPECT_TRUE(testing_support::activate(w));
        at->setFocus();
        testing_support::keyOnFocus(key, modifiers);
    };
    keyOn(w->go, Qt::Key_Return);
    keyOn(w->go, Qt::Key_Enter, Qt::KeypadModifier);
    keyOn(w->edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->go);
    testing_support::keyOnFocus(Qt::Key_Return);
    EXPECT_EQ(w->presses, 0);
    keyOn(w->go, Qt::Key_Space);
    EXPECT_EQ(w->presses, 1);

    w->takesEnter = true;
    keyOn(w->go, Qt::Key_Return);
    EXPECT_EQ(w->windowEnters, 1);
    w->takesEnter = false;

    keyOn(w->own, Qt::Key_Return);
    EXPECT_EQ(w->ownEnters, 1);
    EXPECT_EQ(w->presses, 1);
}

// A window that drops its work on its own close: closeWindow (its close
// button, Esc, the ×) asks nothing; leaving the program still asks, naming
// the window among the others, and its answer holds.
TEST_F(WindowTest, AWindowsOwnCloseMayDropItsWorkUnasked)
{
    QPointer<rt::Window> own = rt::show(new Typed);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->closeWindow());
    dialogs().verify();

    QPointer<rt::Window> leaving = rt::show(new Typed);
    ASSERT_TRUE(leaving);
    enum { No = 2, Cancel = 3 };
    const QString named = QStringLiteral("“w_typed”中有尚未保存的数据。\n你是否要保存你所填写的数据？");
    EXPECT_EQ(rt::unsavedWorkQuestion(leaving, true), named);
    dialogs().expectBox(QStringLiteral("保存数据"), named, Cancel);
    EXPECT_FALSE(rt::closeWindows({leaving}));
    ASSERT_TRUE(leaving && !leaving->isClosed());
    dialogs().expectBox(QStringLiteral("保存数据"), named, No);
    EXPECT_TRUE(rt::closeWindows({leaving}));
    dialogs().verify();
    EXPECT_TRUE(!leaving || leaving->isClosed());
}

TEST_F(WindowTest, EventsByName)
{
    Counter c;
    QVariant result;
    EXPECT_TRUE(rt::triggerEvent(&c, "ue_add", {5}, &result));
    EXPECT_EQ(result.toInt(), 5);
    EXPECT_FALSE(rt::triggerEvent(&c, "ue_missing"));
    EXPECT_TRUE(rt::postEvent(&c, "ue_add", {2}));
    EXPECT_EQ(c.total, 5);
    QApplication::processEvents();
    EXPECT_EQ(c.total, 7);
}

TEST(ClassRegistry, FunctionsAndObjectsByName)
{
    rt::ClassRegistry r;
    r.addFunction(QStringLiteral("f_Twice"), [](const QVariantList& a) { return QVariant(a.value(0).toInt() * 2); });
    bool found = false;
    EXPECT_EQ(r.call(QStringLiteral("F_TWICE"), {21}, &found).toInt(), 42);
    EXPECT_TRUE(found);
    r.call(QStringLiteral("f_none"), {}, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(r.createObject(QStringLiteral("n_none")), nullptr);
}

TEST(Units, ConvertAtNinetySixDpi)
{
    struct Case {
        int units, px;
    };
    for (const Case& c : {Case{32, 7}, Case{0, 0}, Case{1829, 400}, Case{64, 14}, Case{-32, -7}})
        EXPECT_EQ(rt::unitsToPixelsX(c.units), c.px) << c.units;
    EXPECT_EQ(rt::unitsToPixelsY(400), 100);
    EXPECT_EQ(rt::pixelsToUnitsX(7), 32);
    EXPECT_EQ(rt::pixelsToUnitsY(100), 400);
    for (int px = 0; px < 2000; ++px) ASSERT_EQ(rt::unitsToPixelsX(rt::pixelsToUnitsX(px)), px);
}

// A sized window of a class named, with a field that takes the keyboard.
class Placed : public Sized {
public:
    Placed(const QString& name, rt::WindowType type, QSize size, std::optional<QPoint> at = {}) : Sized(type, size, at, name)
    {
        (new QLineEdit(this))->setObjectName(QStringLiteral("sle_1"));
    }
};

// A sheet opened makes room: a window of its own over it steps aside, still
// open, and comes back once every sheet it made room for has closed, the
// keyboard in the window of its own worked in last; one beside the sheets
// stays; one brought forward comes back over the sheet at once, which it
// then covers.
TEST_F(WindowTest, ASheetOpenedOverWindowsOfTheirOwnMakesRoomUntilItCloses)
{
    rt::setScreenSource([] { return std::optional<QSize>(QSize(1024, 768)); });
    rt::FrameWindow frame(QStringLiteral("w_main"));
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.setGeometry(0, 0, 1024, 768);
    frame.show();
    QApplication::processEvents();
    const auto add = [](const char* name, rt::WindowType type, QSize size, std::optional<QPoint> at = {}) {
        const QString cls = QString::fromLatin1(name);
        rt::classes().addWindow(cls, [=] { return new Placed(cls, type, size, at); });
    };
    add("w_desk", rt::WindowType::Popup, {600, 400});
    add("w_beside", rt::WindowType::Popup, {100, 80}, QPoint(900, 660));
    add("w_sheet_a", rt::WindowType::Main, {700, 500});
    add("w_sheet_b", rt::WindowType::Main, {600, 400});
    QPointer<rt::Window> beside = rt::openWindow(QStringLiteral("w_beside"), {}, &frame);
    QPointer<rt::Window> desk = rt::openWindow(QStringLiteral("w_desk"), {}, &frame);
    ASSERT_TRUE(desk && beside && testing_support::activate(desk));
    desk->findChild<QLineEdit*>()->setFocus();

    QPointer<rt::Window> a = rt::openSheet(QStringLiteral("w_sheet_a"), &frame, {}, rt::Arrange::Cascaded);
    QPointer<rt::Window> b = rt::openSheet(QStringLiteral("w_sheet_b"), &frame, {}, rt::Arrange::Cascaded);
    ASSERT_TRUE(a && b);
    QApplication::processEvents();
    EXPECT_FALSE(desk->isVisible());
    EXPECT_TRUE(beside->isVisible());
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_desk")), desk.data());
    EXPECT_TRUE(rt::openWindows().contains(desk.data()));
    EXPECT_EQ(rt::coveredWindow(b->findChild<QLineEdit*>()), nullptr);

    ASSERT_TRUE(a->closeWindow());
    QApplication::processEvents();
    EXPECT_FALSE(desk->isVisible()) << "b is still open under it";
    ASSERT_TRUE(b->closeWindow());
    QApplication::processEvents();
    EXPECT_TRUE(desk->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), desk.data());

    a = rt::openSheet(QStringLiteral("w_sheet_a"), &frame, {}, rt::Arrange::Cascaded);
    ASSERT_TRUE(a);
    EXPECT_FALSE(desk->isVisible());
    EXPECT_EQ(rt::openWindow(QStringLiteral("w_desk"), {}, &frame), desk.data());
    EXPECT_TRUE(desk->isVisible());
    EXPECT_EQ(rt::coveredWindow(a->findChild<QLineEdit*>()), a.data());
    ASSERT_TRUE(a->closeWindow());
    QApplication::processEvents();
    EXPECT_TRUE(desk->isVisible());

    // Worked in last, the window beside gets the keyboard back, not the
    // frame the desk covers again.
    beside->activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != beside; ++i) QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), beside.data());
    beside->findChild<QLineEdit*>()->setFocus();
    a = rt::openSheet(QStringLiteral("w_sheet_a"), &frame, {}, rt::Arrange::Cascaded);
    ASSERT_TRUE(a && !desk->isVisible());
    ASSERT_TRUE(a->closeWindow());
    QApplication::processEvents();
    EXPECT_TRUE(desk->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), beside.data());
    for (rt::Window* w : {desk.data(), beside.data()}) w->closeWindow();
    QApplication::processEvents();
}

#include "window_test.moc"
