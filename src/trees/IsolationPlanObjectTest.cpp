// The isolation plan's tree object and its container: read back from a container, saved without a server
// identifier, refused as a copy; the plan record's versions and the container reader's checks.

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Statusbar.h"
#include "trees/IsolationPlanObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::trees {
namespace {

TEST(IsolationPlanObjectTest, APlanComesBackFromItsContainerLockedAndWithoutServerIdentifier) {
    IsolationPlan plan("Line 20 isolation");
    const auto container = plan.ToPersistence().ToContainer();
    ASSERT_TRUE(container->Info.has_value());
    EXPECT_EQ(container->Info->FeatureType, shared::FeatureTypes::IsolationPlan);
    EXPECT_EQ(container->Info->MajorVersion, 1);
    EXPECT_EQ(container->Info->MinorVersion, 0);
    // The literal pins the key order Name, Version, Identifier and the indentation of two spaces,
    // so reordering the assignments in ToContainer fails here.
    EXPECT_EQ(*container->Content, "{\n  \"Name\": \"Line 20 isolation\",\n  \"Version\": \"" +
                                       plan.Version().ToString() + "\",\n  \"Identifier\": \"" +
                                       plan.Identifier().ToString() + "\"\n}");

    // From here the plan passes through real bytes and the registered reader, so the test also
    // covers the registration made by RegisterBaseObjectTypes.
    std::vector<std::uint8_t> bytes;
    container->Serialize(bytes);
    const auto read = shared::SerializationContainer::Parse(bytes);
    ObjectTypeRegistry kinds;
    RegisterBaseObjectTypes(kinds);
    const auto* reader = kinds.FindReader(shared::FeatureTypes::IsolationPlan);
    ASSERT_NE(reader, nullptr);
    auto object = std::dynamic_pointer_cast<ZidIraduIsolationPlanObject>((*reader)(read, nullptr));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name(), "Line 20 isolation");
    // Equal identifiers show that the stored identity was taken over; a plan built from its name
    // alone would have a fresh one.
    EXPECT_EQ(object->IsolationPlan->Identifier(), plan.Identifier());
    EXPECT_EQ(object->IsolationPlan->Version(), plan.Version());
    EXPECT_TRUE(object->IsLocked());
    EXPECT_TRUE(object->ZidIraduId.empty());
    // The order matters: the folder's own action comes first because the override calls the base
    // before adding Save.
    EXPECT_EQ(object->QuickActions(), (std::vector<ActionTypes>{ActionTypes::ShowProxy, ActionTypes::Save}));
    EXPECT_THROW(object->CreateCopy(), base::InvalidOperationError);

    // The default action changes nothing; a save without server identifier reports once per five seconds.
    object->DefaultAction();
    EXPECT_EQ(object->Name(), "Line 20 isolation");
    // The status bar is shared by the whole program, so it is emptied before the check and again
    // after it.
    shell::Statusbar::Clear();
    // ZidIraduId is empty, so both calls take the status bar branch, and the repeated message must
    // not appear twice.
    object->Save();
    object->Save();
    EXPECT_EQ(shell::Statusbar::GetMessages(false),
              std::vector<std::string>{
                  "Error while saving isolationplan: Line 20 isolation - Not supported for this container"});
    shell::Statusbar::Clear();
}

TEST(IsolationPlanObjectTest, TheReaderTakesAnyMinorVersionAndTheMetadataOverTheContent) {
    struct Case {
        shared::FeatureTypes Type;
        int Major;
        int Minor;
        std::string Error;
    };
    // Each refused case breaks one rule only: 2.0 has the right type but another major version,
    // and the folder has a valid version but the wrong type. Version 1.7 is accepted because the
    // minor number is not compared.
    const std::vector<Case> cases = {
        {shared::FeatureTypes::IsolationPlan, 1, 7, ""},
        {shared::FeatureTypes::IsolationPlan, 2, 0, "Unsupported version: 2.0"},
        {shared::FeatureTypes::Folder, 1, 0, "Wrong feature type: Folder"},
    };
    for (const Case& c : cases) {
        IsolationPlan plan("Metadata name");
        auto container = plan.ToPersistence().ToContainer();
        // Only the type and version numbers of a valid container are overwritten; its name and
        // identity in the metadata stay those of the plan.
        container->Info->FeatureType = c.Type;
        container->Info->MajorVersion = c.Major;
        container->Info->MinorVersion = c.Minor;
        // This content has another name and no identifier at all, so both values checked below can
        // come only from the metadata.
        container->Content = R"({"Name": "Content name"})";
        if (c.Error.empty()) {
            const auto read = PersistenceIsolationPlan::Parse(container.get());
            EXPECT_EQ(read.Name, "Metadata name");
            EXPECT_EQ(read.Identifier, plan.Identifier());
        } else {
            try {
                PersistenceIsolationPlan::Parse(container.get());
                // Records the failure without leaving the loop, so the remaining cases still run.
                ADD_FAILURE() << "read " << c.Error;
            } catch (const base::ArgumentError& e) {
                EXPECT_EQ(std::string(e.what()), c.Error);
            }
        }
    }
    EXPECT_THROW(PersistenceIsolationPlan::Parse(nullptr), base::ArgumentNullError);
}

TEST(IsolationPlanObjectTest, RenamingAPlanRenewsItsVersionOnlyForANewName) {
    IsolationPlan plan("A");
    std::vector<std::string> announced;
    plan.OnNameChanged.Subscribe([&](const std::string& name) { announced.push_back(name); });
    // Must be a copy: Version() returns a reference to the plan's field, and a reference would
    // follow the change and compare equal to itself.
    const core::Guid version = plan.Version();
    plan.SetName("A");
    EXPECT_EQ(plan.Version(), version);
    plan.SetName("B");
    EXPECT_NE(plan.Version(), version);
    // One entry covers both calls: setting "A" again announced nothing, and "B" was announced
    // once.
    EXPECT_EQ(announced, std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace qzr::trees
