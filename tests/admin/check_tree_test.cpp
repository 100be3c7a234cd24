// The check-state tree on its own: boxes, exclusive options and the
// operations over the first two levels.
#include "admin_fixture.h"

#include "admin/u_tv.h"

#include <QMouseEvent>

namespace {

class CheckTree : public admin_testing::AdminTest { };

TEST_F(CheckTree, BoxesToggleOptionsStayExclusiveAndOnlyTheSecondLevelIsReached)
{
    admin::u_tv tree;
    const long top = tree.insertItem(0, QStringLiteral("top"), QStringLiteral("t"), 1);
    const long box = tree.insertItem(top, QStringLiteral("box"), QStringLiteral("b"), 1);
    const long a = tree.insertItem(top, QStringLiteral("a"), QStringLiteral("a"), 3);
    const long b = tree.insertItem(top, QStringLiteral("b"), QStringLiteral("b2"), 3);
    const long deep = tree.insertItem(box, QStringLiteral("deep"), QStringLiteral("d"), 1);
    const long none = tree.insertItem(0, QStringLiteral("plain"), QStringLiteral("p"), 0);

    tree.pressItem(box, false); // on the label: no change, selected
    EXPECT_EQ(tree.state(box), 1);
    EXPECT_EQ(tree.selectedItem(), box);
    tree.pressItem(a, true); // on a picture: switched, selection kept
    EXPECT_EQ(tree.state(a), 4);
    EXPECT_EQ(tree.selectedItem(), box);
    tree.pressItem(b, true);
    EXPECT_EQ(tree.state(a), 3);
    EXPECT_EQ(tree.state(b), 4);
    EXPECT_EQ(tree.of_set_checked(b, false), 0); // a chosen option is not cleared by itself
    EXPECT_EQ(tree.of_set_checked(none, true), 0);
    EXPECT_EQ(tree.of_set_checked(-1, true), 0);

    EXPECT_EQ(tree.of_check_all(), 1);
    EXPECT_EQ(tree.state(box), 2);
    EXPECT_EQ(tree.state(deep), 1); // third level untouched
    EXPECT_EQ(tree.state(top), 1);  // top level untouched
    EXPECT_EQ(tree.state(a), 3);    // the last option chosen wins
    EXPECT_EQ(tree.state(b), 4);
    QStringList data{QStringLiteral("kept")};
    EXPECT_EQ(tree.of_get_all_checked_data(data), 1);
    EXPECT_EQ(data, (QStringList{"kept", "b", "b2"}));
    EXPECT_EQ(tree.of_uncheck_all(), 1);
    EXPECT_EQ(tree.state(box), 1);
    EXPECT_EQ(tree.state(b), 4);

    // The same by the mouse: a press on the box ticks it, one on the label
    // selects the item.
    tree.resize(400, 300);
    tree.show();
    const QRect r = tree.visualRect(tree.model()->index(0, 0));
    const QPoint onBox(r.left() + r.height() / 2, r.center().y()), onLabel(r.right() - 2, r.center().y());
    QMouseEvent boxPress(QEvent::MouseButtonPress, onBox, tree.viewport()->mapToGlobal(onBox), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &boxPress);
    EXPECT_EQ(tree.state(top), 2);
    EXPECT_EQ(tree.selectedItem(), box);
    QMouseEvent labelPress(QEvent::MouseButtonPress, onLabel, tree.viewport()->mapToGlobal(onLabel), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &labelPress);
    EXPECT_EQ(tree.state(top), 2);
    EXPECT_EQ(tree.selectedItem(), top);

    admin::u_tv empty;
    QList<long> handles{7};
    EXPECT_EQ(empty.of_get_all_checked_handles(handles), 0);
    EXPECT_EQ(handles, QList<long>{7});
}

} // namespace
