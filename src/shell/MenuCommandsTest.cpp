#include "shell/MenuCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using interaction::UIID;

class MenuCommandsTest : public ::testing::Test {
protected:
    void TearDown() override {
        MenuCommands::Clear();
        core::InstanceLocator::ClearAll();
    }
};

TEST_F(MenuCommandsTest, ARowRunsOnceAndAnIdentifierWithoutRowGoesToTheBus) {
    testing::ScopedLogCapture log;
    int fits = 0;
    std::vector<UIID> changed;
    const auto token = MenuCommands::OnCommandsChanged().Subscribe([&](UIID id) { changed.push_back(id); });
    MenuCommands::Set(UIID::Fit, [&] { ++fits; });
    MenuCommands::Set(UIID::Fit, [&] { fits += 10; });  // replaced: told once
    MenuCommands::Execute(UIID::Fit);
    EXPECT_EQ(fits, 10);
    EXPECT_EQ(changed, (std::vector<UIID>{UIID::Fit}));

    // No row and no bus listener: the warning names the element, or its number when it has no name.
    MenuCommands::Execute(UIID::ShowMenu);
    MenuCommands::Execute(static_cast<UIID>(123456));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type ShowMenu"), 1);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unhandled button type 123456"), 1);

    auto bus = std::make_shared<core::MessageManager>();
    core::InstanceLocator::RegisterInstance(bus, false);
    std::vector<UIID> sent;
    auto owner = std::make_shared<int>(0);
    bus->Register<UIID>(core::MessageType::ProcessButtonCommand, owner,
                        [&](const UIID& id, const core::MessageInfo&) { sent.push_back(id); });
    MenuCommands::Execute(UIID::HideMenu);
    EXPECT_EQ(sent, (std::vector<UIID>{UIID::HideMenu}));
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "HideMenu"), 0);

    MenuCommands::Remove(UIID::Fit);
    EXPECT_FALSE(MenuCommands::Has(UIID::Fit));
    EXPECT_EQ(changed.size(), 2U);
    MenuCommands::OnCommandsChanged().Unsubscribe(token);
}

TEST(CreateObjectLinkTest, TheLinkCarriesNoCredentialsAndAnEncodedPath) {
    const core::Guid uid = *core::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const struct {
        const char* path;
        const char* link;
    } cases[] = {
        {"/data/plant", "qzrapi:///data/plant?uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Select&CMD!Fit"},
        {"/data/my plant&x=1#a",
         "qzrapi:///data/my%20plant%26x%3D1%23a?uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Select&CMD!Fit"},
        {"https://anna:secret@models.example.com:8443/p/Plant%201?token=abc#frag",
         "qzrapi://https://models.example.com:8443/p/Plant%25201?uid=0f8fad5b-d9cb-469f-a165-70867728950e"
         "&CMD!Select&CMD!Fit"},
        {"https://models.example.com",
         "qzrapi://https://models.example.com?uid=0f8fad5b-d9cb-469f-a165-70867728950e"
         "&CMD!Select&CMD!Fit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateObjectLink(c.path, uid), c.link) << c.path;
    }
}

}  // namespace
}  // namespace qzr::shell
