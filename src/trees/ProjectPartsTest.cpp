// What a project keeps of the objects it holds across saves and reads: an object's own nested parts stay
// its own, an object that keeps the container it was read from does not collect its children's, and what
// cannot be shown or would swell out of proportion is kept and written again as it was read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/CapturingLogger.h"
#include "trees/ModelObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TestObjects.h"
#include "trees/TreeManager.h"

namespace qzr::trees {
namespace {

using shared::FeatureTypes;
using shared::SerializationContainer;

// An object that is saved as the container it was read from, as a closed sketch is; `Parts` are the
// nested containers its reader was given.
class KeepingObject final : public BaseQZRObject {
public:
    ObjectTypes Type() const override { return ObjectTypes::Sketch; }
    ObjectPtr CreateCopy() override { return nullptr; }
    core::Routine ToContainer(ContainerCallback callback) override {
        callback(Kept);
        co_return;
    }
    void Dispose() override {}
    ContainerPtr Kept;
    std::vector<std::string> Parts;

protected:
    void SetQuickActionTypes() override {}
};

class Boxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

ContainerPtr Group(const std::string& name, FeatureTypes type, const std::string& content = "{}") {
    std::optional<core::DateTime> created = core::DateTime(2026, 5, 6, 7, 8, 9, 0, core::DateTimeKind::Utc);
    auto container = MakeGroupContainer(name, type, created);
    container->Content = content;
    return container;
}

// Each container by its key, with its kind and content, the nested ones indented below it.
std::string Outline(const SerializationContainer& container, const std::string& indent = "") {
    std::string text;
    for (const auto& [key, nested] : container.Dependencies) {
        text += indent + key + ": ";
        text += nested->RefusedArchive
                    ? "kept " + std::to_string(nested->RefusedArchive->size()) + " bytes"
                    : shared::ToString(nested->Info->FeatureType) + " " + nested->Content.value_or("");
        text += "\n" + Outline(*nested, indent + "  ");
    }
    return text;
}

class ProjectPartsTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    ObjectTypeRegistry kinds;
    void SetUp() override {
        RegisterBaseObjectTypes(kinds);
        testing::RegisterTestKinds(kinds);
        auto& registry = kinds;
        registry.RegisterReader(FeatureTypes::AnimationConfiguration,
                                [](const SerializationContainer& c, const ObjectPtr&) {
                                    auto object = Make<KeepingObject>();
                                    object->Kept = std::make_shared<SerializationContainer>(c);
                                    for (const auto& [key, nested] : c.Dependencies) {
                                        object->Parts.push_back(key);
                                    }
                                    return object;
                                });
        registry.RegisterOwnParts(FeatureTypes::AnimationConfiguration, {FeatureTypes::AnimationDefinition});
        // A kind whose reader makes nothing here, as a P&ID sketch whose sheet the package lacks.
        registry.RegisterReader(FeatureTypes::SorvipidSketch,
                                [](const SerializationContainer&, const ObjectPtr&) { return ObjectPtr(); });
    }
    void TearDown() override {
        auto& registry = kinds;
        registry.UnregisterReader(FeatureTypes::AnimationConfiguration);
        registry.RegisterOwnParts(FeatureTypes::AnimationConfiguration, {});
        registry.UnregisterReader(FeatureTypes::SorvipidSketch);
    }

    // Reads the project bytes into a new tree and saves that tree again.
    std::vector<std::uint8_t> ReadAndSave(const std::vector<std::uint8_t>& bytes) {
        TreeManager tree("Model", kinds);
        SaveLoadManager projects(tree, [this]() -> platform::IMessageBoxService* { return boxes.get(); });
        EXPECT_TRUE(projects.LoadData(bytes, "p.qzrf", tree.DocumentRoot()));
        return projects.SaveToBytes(tree.DocumentRoot());
    }

    std::shared_ptr<Boxes> boxes = std::make_shared<Boxes>();
};

TEST_F(ProjectPartsTest, AnObjectsOwnPartsAndItsChildrenAreWrittenOnceSaveAfterSave) {
    auto project = Group("p", FeatureTypes::Files);
    auto animation = Group("Lift", FeatureTypes::AnimationConfiguration, R"({"Timestamps":{}})");
    animation->Dependencies.insert_or_assign("Animations",
                                             Group("Animations", FeatureTypes::AnimationDefinition, "[1]"));
    // An object that keeps its container, with a child of its own.
    animation->Dependencies.insert_or_assign("note", Group("note", FeatureTypes::Comment, "noted"));
    project->Dependencies.insert_or_assign("Lift", animation);
    std::vector<std::uint8_t> bytes;
    project->Serialize(bytes);
    const std::string expected = Outline(*project);

    qzr::testing::ScopedLogCapture log;
    for (int round = 0; round < 3; ++round) {
        bytes = ReadAndSave(bytes);
        EXPECT_EQ(Outline(SerializationContainer::Parse(bytes)), expected) << "round " << round;
    }
    EXPECT_FALSE(log->Contains("Unknown object type"))
        << ::testing::PrintToString(log->Texts(core::LogLevel::Error));
    EXPECT_TRUE(boxes->shown.empty()) << ::testing::PrintToString(boxes->shown);

    // The reader got its part and not the child, which became an object of its own.
    TreeManager tree("Model", kinds);
    SaveLoadManager projects(tree, [this]() -> platform::IMessageBoxService* { return boxes.get(); });
    ASSERT_TRUE(projects.LoadData(bytes, "p.qzrf", tree.DocumentRoot()));
    ASSERT_EQ(tree.DocumentRoot()->Children().size(), 1u);
    const auto* read = dynamic_cast<const KeepingObject*>(tree.DocumentRoot()->Children()[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Parts, std::vector<std::string>{"Animations"});
    ASSERT_EQ(read->Children().size(), 1u);
    EXPECT_EQ(read->Children()[0]->Name(), "note");
    // Saving twice in one session does not add the child to the kept container either.
    projects.SaveToBytes(tree.DocumentRoot());
    EXPECT_EQ(Outline(SerializationContainer::Parse(projects.SaveToBytes(tree.DocumentRoot()))), expected);
}

TEST_F(ProjectPartsTest, WhatCannotBeShownOrSwellsOutOfProportionIsKeptAndSavedAsRead) {
    auto project = Group("p", FeatureTypes::Files);
    project->Dependencies.insert_or_assign(
        "Sheet sketch", Group("Sheet sketch", FeatureTypes::SorvipidSketch, R"({"Sheet":"missing"})"));
    // A view of a few kilobytes whose content swells to 24 MiB.
    std::string swollen = "[";
    while (swollen.size() < (24u << 20)) {
        swollen += "{},";
    }
    swollen += "{}]";
    project->Dependencies.insert_or_assign("View 1", Group("View 1", FeatureTypes::View, swollen));
    project->Dependencies.insert_or_assign("note", Group("note", FeatureTypes::Comment, "noted"));
    std::vector<std::uint8_t> bytes;
    project->Serialize(bytes);
    ASSERT_LT(bytes.size(), 64u << 10);

    qzr::testing::ScopedLogCapture log;
    TreeManager tree("Model", kinds);
    SaveLoadManager projects(tree, [this]() -> platform::IMessageBoxService* { return boxes.get(); });
    ASSERT_TRUE(projects.LoadData(bytes, "p.qzrf", tree.DocumentRoot()));
    EXPECT_TRUE(log->Contains("the container \"View 1\" would expand to more than"))
        << ::testing::PrintToString(log->Texts(core::LogLevel::Error));
    // The rest is read.
    ASSERT_EQ(tree.DocumentRoot()->Children().size(), 1u);
    EXPECT_EQ(tree.DocumentRoot()->Children()[0]->Name(), "note");
    ASSERT_EQ(boxes->shown.size(), 1u) << ::testing::PrintToString(boxes->shown);
    EXPECT_NE(boxes->shown[0].find("p.qzrf: 2 of its objects could not be read"), std::string::npos)
        << boxes->shown[0];
    EXPECT_NE(boxes->shown[0].find("cannot be shown here"), std::string::npos) << boxes->shown[0];

    const auto saved = SerializationContainer::Parse(projects.SaveToBytes(tree.DocumentRoot()));
    const auto read = SerializationContainer::Parse(bytes);
    ASSERT_TRUE(saved.Dependencies.contains("Sheet sketch"));
    EXPECT_EQ(saved.Dependencies.at("Sheet sketch")->Content, R"({"Sheet":"missing"})");
    ASSERT_TRUE(saved.Dependencies.contains("View 1"));
    ASSERT_TRUE(saved.Dependencies.at("View 1")->RefusedArchive.has_value());
    EXPECT_EQ(*saved.Dependencies.at("View 1")->RefusedArchive,
              *read.Dependencies.at("View 1")->RefusedArchive);
    EXPECT_EQ(saved.Dependencies.size(), 3u);
}

TEST_F(ProjectPartsTest, ASaveWritesTheProjectsIdentityAndEachObjectsDateAsRead) {
    auto project = Group("p", FeatureTypes::Files);
    project->Info->Identifier = core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    project->Info->CreatedDate = core::DateTime(2019, 1, 2, 3, 4, 5, 0, core::DateTimeKind::Utc);
    // A kind that writes a date of its own at every save.
    auto note = Group("note", FeatureTypes::Comment, "noted");
    note->Info->CreatedDate = core::DateTime(2020, 6, 7, 8, 9, 10, 0, core::DateTimeKind::Utc);
    project->Dependencies.insert_or_assign("note", note);
    std::vector<std::uint8_t> bytes;
    project->Serialize(bytes);

    const auto saved = SerializationContainer::Parse(ReadAndSave(bytes));
    EXPECT_EQ(saved.Info->Identifier, project->Info->Identifier);
    EXPECT_EQ(saved.Info->CreatedDate, project->Info->CreatedDate);
    EXPECT_EQ(saved.Dependencies.at("note")->Info->CreatedDate, note->Info->CreatedDate);

    // A project made here gets an identity at its first save and keeps it.
    TreeManager tree("Model", kinds);
    SaveLoadManager projects(tree, [this]() -> platform::IMessageBoxService* { return boxes.get(); });
    tree.AddNewObject(tree.DocumentRoot(), ObjectTypes::Comment, std::string("new"));
    const auto first = SerializationContainer::Parse(projects.SaveToBytes(tree.DocumentRoot()));
    const auto second = SerializationContainer::Parse(projects.SaveToBytes(tree.DocumentRoot()));
    EXPECT_NE(first.Info->Identifier, core::Guid());
    EXPECT_EQ(second.Info->Identifier, first.Info->Identifier);
    EXPECT_EQ(second.Info->CreatedDate, first.Info->CreatedDate);
}

}  // namespace
}  // namespace qzr::trees
