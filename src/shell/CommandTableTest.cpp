#include "shell/CommandTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/messages/MessageManager.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using interaction::UIID;

TEST(CommandTableTest, RowsAndTogglesAreTheTablesOwnAndTheBusIsTheOneItIsHanded) {
    testing::ScopedLogCapture log;
    core::MessageManager* bus = nullptr;
    CommandTable table([&] { return bus; });
    CommandTable other(nullptr);
    std::vector<UIID> changed;
    table.OnCommandsChanged().Subscribe([&](UIID id) { changed.push_back(id); });

    int fits = 0;
    table.Set(UIID::Fit, [&] { ++fits; });
    EXPECT_TRUE(table.Offers(UIID::Fit));
    EXPECT_FALSE(other.Has(UIID::Fit)) << "another table knows nothing of this one's rows";
    other.Execute(UIID::Fit);
    EXPECT_EQ(fits, 0);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type Fit"), 1);

    // Without a row the identifier goes to the bus of the open model, once there is one.
    table.Execute(UIID::HideMenu);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type HideMenu"), 1);
    core::MessageManager messages;
    bus = &messages;
    std::vector<UIID> sent;
    auto owner = std::make_shared<int>(0);
    messages.Register<UIID>(core::MessageType::ProcessButtonCommand, owner,
                            [&](const UIID& id, const core::MessageInfo&) { sent.push_back(id); });
    table.Execute(UIID::HideMenu);
    EXPECT_EQ(sent, std::vector<UIID>{UIID::HideMenu});
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type HideMenu"), 1);

    // A toggle command that flips its own element again runs only once.
    std::vector<bool> runs;
    table.SetToggle(UIID::ShowOnly, [&](bool on) {
        runs.push_back(on);
        EXPECT_FALSE(table.Toggle(UIID::ShowOnly, !on));
    });
    EXPECT_TRUE(table.Offers(UIID::ShowOnly));
    EXPECT_TRUE(table.Toggle(UIID::ShowOnly, true));
    EXPECT_TRUE(table.Toggle(UIID::ShowOnly, false));
    EXPECT_EQ(runs, (std::vector<bool>{true, false}));
    EXPECT_FALSE(other.Toggle(UIID::ShowOnly, true));

    table.Clear();
    EXPECT_FALSE(table.Offers(UIID::Fit));
    EXPECT_FALSE(table.Offers(UIID::ShowOnly));
    EXPECT_EQ(changed, (std::vector<UIID>{UIID::Fit, UIID::ShowOnly, UIID::All}));
}

TEST(CommandTableTest, AReplacedRowIsToldOnceAndAWarningNamesTheElementOrItsNumber) {
    testing::ScopedLogCapture log;
    CommandTable table(nullptr);
    int fits = 0;
    std::vector<UIID> changed;
    const auto token = table.OnCommandsChanged().Subscribe([&](UIID id) { changed.push_back(id); });
    table.Set(UIID::Fit, [&] { ++fits; });
    table.Set(UIID::Fit, [&] { fits += 10; });  // replaced: told once
    table.Execute(UIID::Fit);
    EXPECT_EQ(fits, 10);
    EXPECT_EQ(changed, (std::vector<UIID>{UIID::Fit}));

    // No row and no bus listener: the warning names the element, or its number when it has no name.
    table.Execute(UIID::ShowMenu);
    table.Execute(static_cast<UIID>(123456));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type ShowMenu"), 1);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type 123456"), 1);

    table.Remove(UIID::Fit);
    EXPECT_FALSE(table.Has(UIID::Fit));
    EXPECT_EQ(changed.size(), 2U);
    table.OnCommandsChanged().Unsubscribe(token);
}

}  // namespace
}  // namespace qzr::shell
