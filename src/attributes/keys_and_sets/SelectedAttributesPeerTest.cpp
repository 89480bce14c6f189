// The attributes of selected objects of the demo plant, read from a folder, from a real web server and
// from attribute files that protobuf's own runtime wrote again, with changeable values over the file
// values and custom values beside them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/query/SelectionAttributeSet.h"
#include "testing/core/NginxServer.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

// The selection as the selection controller reports it.
class FixedSelection final : public ISelectedObjects {
public:
    std::vector<ElementIdentifier> SelectedObjectIds() const override { return Ids; }
    std::vector<ElementIdentifier> Ids;
};

// A custom attribute that gives "<tag>-checked" for every element with a Tag.
class CheckedTag final : public ICustomAttribute {
public:
    CheckedTag() {
        _definition.Name = "Checked tag";
        _definition.SourceDefinitions = {{"tag"}};
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& source,
                                              const ElementIdentifier&) const override {
        return source ? std::optional<std::string>(*source + "-checked") : std::nullopt;
    }

private:
    CustomAttributeDefinition _definition;
};

using Values = std::map<std::string, std::optional<std::string>>;

struct Outcome {
    std::map<std::int32_t, Values> Attributes;  // by element id
    std::map<std::string, std::vector<std::int32_t>> ServiceSet;
    std::vector<std::string> Log;
};

Outcome ReadSelected(const std::filesystem::path& root, const std::string& prefix,
                     const std::vector<std::size_t>& objects) {
    test::AttributePackage package(root, prefix);
    package.LoadKeys();
    const auto plant = testing::SamplePlant::Build();

    FixedSelection selection;
    for (auto index : objects) {
        ElementIdentifier element;
        EXPECT_TRUE(package.Storage().TryGetElementStorageIdentifier(plant.Objects[index].Uid, element));
        selection.Ids.push_back(element);
    }

    // The first selected object has a value changed in memory and a status the files do not know.
    auto repository =
        std::make_shared<ChangeableAttributeRepository>((*package.Custom)[AttributeSource::Default]);
    (*package.Changeable)[AttributeSource::Default].Register(repository);
    ElementAttributeStore store(*repository, selection.Ids.front());
    store.CreateAttribute("Service").SetValue("Cooling water");
    store.CreateAttribute("Status").SetValue("Checked");
    store.RegisterToRepository();
    (*package.Custom)[AttributeSource::Default]->SetCustomAttributes({std::make_shared<CheckedTag>()});

    Outcome outcome;
    // "These elements are selected": the selection as an attribute set, then their attributes.
    const SelectionAttributeSet selected(AttributeSource::Default, &selection, nullptr, package.Storage());
    package.Run(std::make_shared<AttributeLookupGroupLoader>(
        [&](LookupResult result) {
            for (auto& [element, values] : result) {
                for (auto& [name, value] : values) {
                    outcome.Attributes[element.Id()][name] = value;
                }
            }
        },
        selected.AttributeValueIds().At(std::string("true")), AttributeSource::Default, true, true));

    // The whole set of one attribute, with the changeable values added while the file is read.
    package.Run(std::make_shared<AttributeSetLoader>(
        [&](std::shared_ptr<IAttributeSet> set) {
            set->AttributeValueIds().ForEach([&](const AttributeValue& value, ElementListView elements) {
                for (const auto& element : elements) {
                    outcome.ServiceSet[value.value_or("")].push_back(element.Id());
                }
            });
        },
        "service", AttributeSource::Default, true));
    outcome.Log = package.Env.Log->Texts(core::LogLevel::Error);
    repository->Unregister(store);
    return outcome;
}

void CheckAgainstPlant(const Outcome& outcome, const std::filesystem::path& root,
                       const std::vector<std::size_t>& objects) {
    test::AttributePackage package(root, testing::PackageWriter(root).Prefix());
    const auto plant = testing::SamplePlant::Build();
    ASSERT_EQ(outcome.Attributes.size(), objects.size());
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const auto& object = plant.Objects[objects[k]];
        ElementIdentifier element;
        ASSERT_TRUE(package.Storage().TryGetElementStorageIdentifier(object.Uid, element));
        Values expected;
        for (const auto& attribute : object.Attributes) {
            expected[attribute.Key] = attribute.Value;
            if (attribute.Key == "Tag") {
                expected["Checked tag"] = attribute.Value + "-checked";
            }
        }
        if (k == 0) {
            expected["Service"] = "Cooling water";
            expected["Status"] = "Checked";
        }
        EXPECT_EQ(outcome.Attributes.at(element.Id()), expected) << object.Name;
    }
    // Every element with a service in the file, plus the changed one under its new value.
    std::size_t withService = 0;
    for (const auto& object : plant.Objects) {
        for (const auto& attribute : object.Attributes) {
            withService += attribute.Key == "Service" ? 1 : 0;
        }
    }
    std::size_t listed = 0;
    for (const auto& [value, elements] : outcome.ServiceSet) {
        listed += elements.size();
    }
    EXPECT_EQ(listed, withService + 1);
    ASSERT_TRUE(outcome.ServiceSet.contains("Cooling water"));
    EXPECT_TRUE(outcome.Log.empty()) << outcome.Log.front();
}

TEST(SelectedAttributesPeerTest,
     SelectedObjectsGiveTheirFileChangeableAndCustomValuesFromAFolderAndAWebServer) {
    if (!testing::NginxServer::Available()) {
        GTEST_SKIP() << "nginx is not installed";
    }
    testing::NginxServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const auto plant = testing::SamplePlant::Build();
    testing::SamplePackage::Write(plant, server.Root());
    // Objects from different lookup groups, the changed one first.
    const std::vector<std::size_t> objects = {plant.Objects.size() - 1, 0, plant.Objects.size() / 2};

    const auto fromFolder =
        ReadSelected(server.Root(), testing::PackageWriter(server.Root()).Prefix(), objects);
    CheckAgainstPlant(fromFolder, server.Root(), objects);
    const auto fromServer = ReadSelected(server.Root(), server.BaseUrl() + "/", objects);
    CheckAgainstPlant(fromServer, server.Root(), objects);
    const std::string log = server.ReadLog();
    EXPECT_NE(log.find("/Data/attributeLookupGroups/"), std::string::npos);
    EXPECT_NE(log.find("/Data/attributeSets/"), std::string::npos);
    EXPECT_NE(log.find("/Data/attributeKeys.bytes"), std::string::npos);
}

}  // namespace
}  // namespace qzr::attributes

namespace qzr::attributes {
namespace {

TEST(SelectedAttributesPeerTest, AttributeFilesWrittenByProtobufsRuntimeGiveTheSameValues) {
    const auto root =
        std::filesystem::temp_directory_path() / ("qzr_selected_python_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto plant = testing::SamplePlant::Build();
    testing::SamplePackage::Write(plant, root / "package");
    // Element lists packed, each file framed by an independent writer.
    const std::string command = "/usr/bin/python3 '" QZR_SOURCE_DIR
                                "/testing/fixtures/rewrite_attribute_files.py' '" +
                                (root / "work").string() + "' '" + (root / "package").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::vector<std::size_t> objects = {plant.Objects.size() / 3, plant.Objects.size() - 2};
    const auto outcome =
        ReadSelected(root / "package", testing::PackageWriter(root / "package").Prefix(), objects);
    CheckAgainstPlant(outcome, root / "package", objects);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::attributes
