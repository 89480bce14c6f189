/*
 * Drives the entry with simulated keys and focus changes on a real widget tree, and checks the
 * mark's colour, the focus and the callbacks. The first test follows one edit through several
 * refusals to its acceptance, the second cancels one. Frames are run where the entry needs time to
 * act, above all for the focus to return.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "shell/ui/FloatingTextEntry.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using testing::ShellHost;

TEST(FloatingTextEntryUiTest, OnlyANewNameIsTakenAndTheFieldKeepsTheKeyboardUntilThen) {
    ShellHost host;
    auto* elsewhere = new QPushButton("Elsewhere", host.canvas);
    elsewhere->setGeometry(300, 300, 100, 30);
    elsewhere->show();
    auto* entry = engine::SceneObject::Create("Entry", nullptr)->AddComponent<FloatingTextEntry>(host.canvas);
    // "Start" is the one name the validator refuses, so "Start2" and "Start23" pass.
    const std::set<std::string> taken{"Start"};
    std::vector<std::string> finished;
    int cancelled = 0;
    entry->Show([&](const std::string& text) { finished.push_back(text); },
                [&](const std::string& text) { return !taken.contains(text); }, [&] { ++cancelled; });
    host.Frame();
    ASSERT_TRUE(entry->Input->hasFocus());
    EXPECT_TRUE(testing::DrawsSomething(host.Grab(), entry->widget()->geometry()));

    // Enter on an empty text: invalid, and the focus is back after a frame.
    QTest::keyClick(entry->Input, Qt::Key_Return);
    EXPECT_EQ(entry->IndicatorColor(), entry->Invalid);
    host.Frame();
    EXPECT_TRUE(entry->Input->hasFocus());
    // A name already taken shows invalid at once and cannot be taken.
    QTest::keyClicks(entry->Input, "Start");
    EXPECT_EQ(entry->IndicatorColor(), entry->Invalid);
    QTest::keyClick(entry->Input, Qt::Key_Return);
    EXPECT_TRUE(finished.empty());
    // Makes the text "Start2". The refused Enter left "Start" in the field.
    QTest::keyClick(entry->Input, Qt::Key_2);
    EXPECT_EQ(entry->IndicatorColor(), entry->Valid);
    // A click elsewhere marks it invalid and brings the focus back; the next key recomputes the colour.
    elsewhere->setFocus();
    EXPECT_EQ(entry->IndicatorColor(), entry->Invalid);
    // The refocus routine yields once before it acts, so the focus cannot be back without running
    // frames.
    host.Frames(2);
    EXPECT_TRUE(entry->Input->hasFocus());
    QTest::keyClick(entry->Input, Qt::Key_3);
    EXPECT_EQ(entry->IndicatorColor(), entry->Valid);
    // The keypad's Enter; the refused attempts above used Return, so both key codes are covered.
    QTest::keyClick(entry->Input, Qt::Key_Enter);
    host.Frame();
    // One element shows that the callback ran once, and "Start23" that no refusal or refocus
    // cleared or selected the text.
    EXPECT_EQ(finished, std::vector<std::string>{"Start23"});
    EXPECT_EQ(cancelled, 0);
}

TEST(FloatingTextEntryUiTest, EscapeCancelsOnceAndRemovesTheEntry) {
    ShellHost host;
    auto* object = engine::SceneObject::Create("Entry", nullptr);
    auto* entry = object->AddComponent<FloatingTextEntry>(host.canvas);
    int cancelled = 0;
    // An empty validator accepts any non-empty text, so "name" is valid when Escape arrives and is
    // still not taken.
    entry->Show([](const std::string&) {}, {}, [&] { ++cancelled; });
    host.Frame();
    QTest::keyClicks(entry->Input, "name");
    QTest::keyClick(entry->Input, Qt::Key_Escape);
    host.Frame();
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(testing::ShowsText(host.window.get(), "name"));
}

}  // namespace
}  // namespace qzr::shell
