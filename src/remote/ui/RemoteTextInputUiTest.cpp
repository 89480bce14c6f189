#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "remote/streaming/RemoteInput.h"
#include "remote/ui/RemoteTextInput.h"
#include "remote/ui/RemoteUiTestSupport.h"

namespace qzr::remote::ui {
namespace {

streaming::RemoteKeyEventArgs Key(std::uint8_t key, std::uint8_t character, std::uint8_t modifiers = 0) {
    const std::vector<std::uint8_t> frame{0, 1, 0, modifiers, key, character};
    return *streaming::RemoteKeyEventArgs::Read(frame);
}

TEST(RemoteTextInputUiTest, AClientsKeysTypeIntoTheFocusedFieldAndEnterSubmitsIt) {
    testing::App();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("Name", &window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(label);
    layout->addWidget(field);
    int submitted = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++submitted; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    // P, u, m, p (x as a typo), backspace, the arrows and home, then control A and a new text.
    for (const auto& key : {Key(30, 'P', 1), Key(35, 'u'), Key(27, 'm'), Key(30, 'p'), Key(38, 'x'), Key(65, 0)})
        EXPECT_TRUE(TypeIntoFocusedField(key));
    EXPECT_EQ(field->text(), "Pump");
    EXPECT_TRUE(TypeIntoFocusedField(Key(68, 0)));  // home
    EXPECT_TRUE(TypeIntoFocusedField(Key(1, ' ')));
    EXPECT_EQ(field->text(), " Pump");
    EXPECT_TRUE(TypeIntoFocusedField(Key(15, 0, 2)));  // control A selects everything
    EXPECT_TRUE(TypeIntoFocusedField(Key(44, '4')));
    EXPECT_EQ(field->text(), "4");
    EXPECT_EQ(submitted, 0);
    EXPECT_TRUE(TypeIntoFocusedField(Key(2, 0)));  // enter: a line feed as its character
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(field->text(), "4");

    // Without a text field in focus nothing is typed anywhere.
    field->clearFocus();
    label->setFocusPolicy(Qt::StrongFocus);
    label->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->hasFocus(); }));
    EXPECT_FALSE(TypeIntoFocusedField(Key(16, 'b')));
    EXPECT_EQ(field->text(), "4");
}

TEST(RemoteTextInputUiTest, ATouchFindsTheTextFieldShownUnderItWithItsPlaceAndText) {
    testing::App();
    QWidget canvas;
    canvas.resize(400, 300);
    auto* tag = new QLineEdit("P-101", &canvas);
    tag->setGeometry(20, 30, 120, 24);
    auto* notes = new QPlainTextEdit(&canvas);
    notes->setGeometry(20, 100, 200, 80);
    auto* locked = new QLineEdit("fixed", &canvas);
    locked->setGeometry(250, 30, 100, 24);
    locked->setReadOnly(true);
    auto* label = new QLabel("Tag", &canvas);
    label->setGeometry(250, 100, 100, 24);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));

    // View positions count from the bottom left: (30, 300 - 1 - 40) is inside the tag field.
    const auto onTag = TextFieldAt(&canvas, {30, 259});
    ASSERT_TRUE(onTag.has_value());
    EXPECT_EQ(onTag->Field, tag);
    EXPECT_EQ((std::vector<float>{onTag->X, onTag->Y, onTag->Width, onTag->Height}),
              (std::vector<float>{20, 30, 120, 24}));
    EXPECT_EQ(onTag->Text, "P-101");
    // Inside the plain text edit's scrolled area: the edit itself, empty.
    const auto onNotes = TextFieldAt(&canvas, {60, 159});
    ASSERT_TRUE(onNotes.has_value());
    EXPECT_EQ(onNotes->Field, notes);
    EXPECT_EQ(onNotes->Text, std::nullopt);
    // A read-only field, a label and the bare canvas are no fields to type into.
    EXPECT_FALSE(TextFieldAt(&canvas, {260, 259}).has_value());
    EXPECT_FALSE(TextFieldAt(&canvas, {260, 189}).has_value());
    EXPECT_FALSE(TextFieldAt(&canvas, {380, 10}).has_value());
    canvas.hide();
    EXPECT_FALSE(TextFieldAt(&canvas, {30, 259}).has_value());
}

}  // namespace
}  // namespace qzr::remote::ui
