// A click on the demo plant in the assembled program, from its folder and from a web server, then the
// attributes of the picked object: its lookup group read from the package, with a value changed in memory
// over the file's and a custom value beside them; and the package's tree levels in force after start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/CheckedTagTestSupport.h"
#include "app/SetupTestSupport.h"
#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/query/SelectionAttributeSet.h"
#include "attributes/tree/AttributeTreeRepository.h"
#include "core/jobs/ExecutionController.h"
#include "engine/render/GpuTestSupport.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ObjectRepository.h"
#include "testing/core/NginxServer.h"

namespace qzr::app {
namespace {

using Values = std::map<std::string, std::optional<std::string>>;

using test::CheckedTag;

// The package's tree levels: known keys in any case, an unknown one and a repeat.
void WriteTreeLevels(const std::filesystem::path& root) {
    std::ofstream(root / "Data/activeAttributeConfiguration.csv") << "type&Nothing&Hierarchy path&Type";
}

void PickAndReadAttributes(test::DemoPlantRun& run) {
    ASSERT_NO_FATAL_FAILURE(run.LoadWholePlant());
    const auto target = run.BiggestVisiblePart();
    ASSERT_TRUE(target.has_value());
    test::DemoPlantRun::Click(target->Click);
    ASSERT_EQ(run.ViewSelection->SelectedObjectIds().size(), 1U);
    ASSERT_EQ(*run.ViewSelection->SelectedObjectIds().begin(), target->Element);

    // The plant object behind the picked element, found by its GUID.
    const testing::SampleObject* object = nullptr;
    for (const auto& candidate : run.Plant.Objects) {
        model::elements::ElementIdentifier element;
        if (run.Elements().TryGetElementStorageIdentifier(candidate.Uid, element) &&
            element == target->Element) {
            object = &candidate;
        }
    }
    ASSERT_NE(object, nullptr);
    ASSERT_FALSE(object->Attributes.empty());

    // The start-up loaded the keys: every attribute the object has is among them.
    auto& keys = (*core::InstanceLocator::Resolve<
                  attributes::AttributeKeyManager>())[attributes::AttributeSource::Default];
    const auto known = keys.RealAttributeKeyList();
    ASSERT_NE(known, nullptr);
    for (const auto& attribute : object->Attributes) {
        EXPECT_NE(std::find(known->begin(), known->end(), attribute.Key), known->end()) << attribute.Key;
    }
    // ... and the package's tree levels, the known ones each once, with the repository that loads their
    // values over the model's elements.
    EXPECT_EQ(*keys.ActiveAttributeKeys(), (std::vector<std::string>{"type", "Hierarchy path"}));
    const auto* tree = core::InstanceLocator::Resolve<attributes::AttributeTreeRepository>();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ElementStorage(), &run.Elements());
    // The demo plant has no additional objects.
    const auto* objects = core::InstanceLocator::Resolve<model::ObjectRepository>();
    ASSERT_NE(objects, nullptr);
    EXPECT_TRUE(run.RunUntil([&] { return objects->Error(); }));

    // One file value changed in memory and one the files do not know.
    auto& changeable =
        (*core::InstanceLocator::Resolve<
            attributes::ChangeableAttributeMasterRepositoryManager>())[attributes::AttributeSource::Default];
    auto repository = std::make_shared<attributes::ChangeableAttributeRepository>(
        (*core::InstanceLocator::Resolve<
            attributes::CustomAttributeRepositoryManager>())[attributes::AttributeSource::Default]);
    changeable.Register(repository);
    attributes::ElementAttributeStore store(*repository, target->Element);
    const std::string changedKey = object->Attributes.front().Key;
    store.CreateAttribute(changedKey).SetValue("Changed on site");
    store.CreateAttribute("Inspection").SetValue("Due");
    store.RegisterToRepository();
    auto& custom = *(*core::InstanceLocator::Resolve<
                     attributes::CustomAttributeRepositoryManager>())[attributes::AttributeSource::Default];
    custom.SetCustomAttributes({std::make_shared<CheckedTag>()});

    // The selection as the attribute queries see it, then the lookup group of what it holds.
    const attributes::SelectionAttributeSet selection(
        attributes::AttributeSource::Default, core::InstanceLocator::Resolve<attributes::ISelectedObjects>(),
        nullptr,
        attributes::SelectionAttributeSet::StorageOf(
            attributes::AttributeSource::Default,
            core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()));
    const auto selected = selection.AttributeValueIds().At(std::string("true"));
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_EQ(selected.front(), target->Element);
    std::optional<attributes::LookupResult> result;
    auto loader = std::make_shared<attributes::AttributeLookupGroupLoader>(
        [&](attributes::LookupResult found) { result = std::move(found); }, selected,
        attributes::AttributeSource::Default, true, true);
    run.Jobs.EnqueueJob(loader);
    ASSERT_TRUE(run.RunUntil([&] { return loader->IsFinished(); }));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->size(), 1U);

    Values expected;
    for (const auto& attribute : object->Attributes) {
        expected[attribute.Key] = attribute.Value;
        if (attribute.Key == "Tag") {
            expected["Checked tag"] = attribute.Value + "-checked";
        }
    }
    ASSERT_TRUE(expected.contains("Checked tag")) << object->Name;
    expected[changedKey] = "Changed on site";
    expected["Inspection"] = "Due";
    for (const auto& [element, values] : *result) {
        EXPECT_EQ(element, target->Element);
        Values actual;
        for (const auto& [name, value] : values) {
            actual[name] = value;
        }
        EXPECT_EQ(actual, expected) << object->Name;
    }
    repository->Unregister(store);
    custom.SetCustomAttributes({});
    run.ViewSelection->ClearSelection();
}

TEST(SelectedAttributesGpuTest, APickedObjectGivesItsFileChangedAndCustomValuesFromAFolder) {
    QZR_REQUIRE_GPU();
    test::DemoPlantRun run(
        std::filesystem::temp_directory_path() / ("qzr-selected-attributes-" + std::to_string(::getpid())),
        {}, WriteTreeLevels);
    PickAndReadAttributes(run);
}

TEST(SelectedAttributesGpuTest, APickedObjectGivesItsFileChangedAndCustomValuesFromAWebServer) {
    QZR_REQUIRE_GPU();
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    {
        test::DemoPlantRun run(server.Root(), server.BaseUrl() + "/", WriteTreeLevels);
        PickAndReadAttributes(run);
    }
    const std::string log = server.ReadLog();
    EXPECT_NE(log.find("/Data/attributeLookupGroups/"), std::string::npos) << log;
    EXPECT_NE(log.find("/Data/activeAttributeConfiguration.csv"), std::string::npos) << log;
}

}  // namespace
}  // namespace qzr::app
