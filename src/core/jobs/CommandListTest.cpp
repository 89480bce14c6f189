/*
 * Checks the order in which a command list runs and undoes its members, and that a GUI state
 * command puts back the value it found when it was made.
 */
#include "core/jobs/CommandList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state/GuiStateHandler.h"

namespace qzr::core {
namespace {

TEST(CommandListTest, RedoInOrderUndoInReverseOnlyWhenAllSupportIt) {
    std::vector<std::string> calls;
    // The returned command records its calls in order; with undo false it gets an empty undo
    // action and so reports no support for undo.
    const auto command = [&](const std::string& name, bool undo) {
        return std::make_shared<ActionCommand>(
            [&calls, name] { calls.push_back("redo " + name); },
            undo ? std::function<void()>([&calls, name] { calls.push_back("undo " + name); }) : nullptr);
    };
    CommandList list;
    list.Add(command("a", true));
    list.Add(command("b", true));
    list.Redo();
    list.Undo();
    EXPECT_EQ(calls, (std::vector<std::string>{"redo a", "redo b", "undo b", "undo a"}));

    calls.clear();
    list.Add(command("c", false));
    EXPECT_FALSE(list.SupportsUndo());
    list.Undo();
    EXPECT_TRUE(calls.empty());
}

TEST(CommandListTest, GuiStateCommandRestoresTheValueItFound) {
    GuiStateHandler store;
    store.Set(ConfigKey::Highlight, true);
    int changes = 0;
    const auto token = GuiStateHandler::OnGuiStateChanged().Subscribe(
        [&](GuiStateHandler&, const GuiStateChangedEventArgs&) { ++changes; });
    GuiStateConfigCommand command(store, ConfigKey::Highlight, false);
    store.Set(ConfigKey::Highlight, Value());  // changed after the command was made
    command.Redo();
    EXPECT_FALSE(store.GetValue<bool>(ConfigKey::Highlight));
    command.Undo();
    EXPECT_TRUE(store.GetValue<bool>(ConfigKey::Highlight));
    // The handler refers to the local changes, so it must be gone before the test ends.
    GuiStateHandler::OnGuiStateChanged().Unsubscribe(token);
    // The Set to an empty value, Redo and Undo make three; the first Set came before the
    // subscription.
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace qzr::core
