// A window's declaration of its typed fields: a control it names must be
// there, or the program stops where the window is built; what was declared
// is found from the field, from a box's own edit too.
#include "grid/kit/typed_fields.h"
#include "runtime/dw/datawindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

TEST(TypedFieldsDeathTest, ADeclaredControlThatIsNotThereStopsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QWidget window;
    EXPECT_DEATH(kit::declareFields(&window, {{nullptr, kit::FieldKind::CardNumber}}), "declares a field it does not have");
    auto* grid = new rt::DataWindow(&window);
    EXPECT_DEATH(kit::declareFields(&window, {{grid, kit::FieldKind::Code, "商品编号"}}), "its grid does not have");
}

TEST(TypedFields, TheKindIsFoundFromTheFieldAndFromABoxsEdit)
{
    QWidget window;
    auto* amount = new QLineEdit(&window);
    auto* search = new QComboBox(&window);
    search->setEditable(true);
    auto* other = new QLineEdit(&window);
    kit::declareFields(&window, {{amount, kit::FieldKind::Amount}, {search, kit::FieldKind::Code}});
    EXPECT_EQ(kit::declaredKind(amount), kit::FieldKind::Amount);
    EXPECT_EQ(kit::declaredKind(search->lineEdit()), kit::FieldKind::Code);
    EXPECT_EQ(kit::declaredKind(other), kit::FieldKind::None);
    EXPECT_TRUE(kit::takesReads(kit::declaredKind(search->lineEdit())));
    EXPECT_FALSE(kit::takesReads(kit::declaredKind(amount)));
}
