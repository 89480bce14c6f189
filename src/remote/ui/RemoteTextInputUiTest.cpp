#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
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

}  // namespace
}  // namespace qzr::remote::ui
