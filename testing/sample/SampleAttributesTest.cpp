// The attribute files of the demo plant package, read through the streaming attribute readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/files/AttributeStores.h"
#include "model/files/OctreeRepository.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/ModelInfo.h"
#include "testing/core/CapturingLogger.h"
#include "testing/sample/SamplePackageFiles.h"
#include "testing/sample/SamplePlant.h"
#include "testing/sample/SampleSheets.h"

namespace qzr::testing {
namespace {

namespace SM = model::SerializationModel;
using model::AttributeSource;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using Files = SamplePackageFiles;

// Collects every value of the requested attribute names with its elements.
class CollectingHandler final : public model::IDeserializeHandler {
public:
    explicit CollectingHandler(std::set<std::string> names) : _names(std::move(names)) {}

    // A null name is refused, so the set is searched only with a real string.
    bool IsAttributeNameRequested(const std::string* name) override { return name && _names.contains(*name); }
    // Nothing is filtered by value: the tests compare the complete value map of a name, which a
    // skipped value would leave short.
    bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
    // Adds to what is already held under the name and value, so elements of one value may arrive
    // over several calls. A null value is filed under the empty string, and a value without
    // elements still gets an entry.
    void HandleAttributeValue(const std::string* name, const std::string* value,
                              const std::vector<ElementIdentifier>& elements) override {
        auto& target = Values[*name][value ? *value : std::string()];
        for (const auto& element : elements) {
            target.insert(element.Id());
        }
    }
    void HandleAttributeSetFinished(const std::string* name) override {
        Finished.push_back(name ? *name : "");
    }
    void HandleDeserializeFinished() override { ++Completed; }

    // Attribute name, then value, then the ids of the elements that have it. Sets and ordered maps
    // make the comparison independent of the order in which elements are delivered.
    std::map<std::string, std::map<std::string, std::set<std::int32_t>>> Values;
    std::vector<std::string> Finished;
    int Completed = 0;

private:
    std::set<std::string> _names;
};

// Loads the GUID store, the string store and the octree afresh for each test, and builds the plant
// in memory as the expectation to compare them with.
class SampleAttributesTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so _octree already exists when
    // LoadOctree receives it. _stores is filled in the body with pointers into this fixture, which
    // must therefore outlive every reader that is given _stores.
    SampleAttributesTest()
        : _guids(Files::Extract<SM::ObjectGuidStore>(Files::ObjectGuidStoreUrl())),
          _strings(Files::Extract<SM::AttributeStringStore>(Files::AttributeStringStoreUrl())),
          _storage(Files::LoadOctree(_octree)) {
        _stores.GuidStore = &_guids;
        _stores.GlobalStringStore = &_strings;
        _stores.ThreeDElementStorage = _storage.get();
    }

    // Translates a place in the plant into the identifier the octree's storage has for that
    // object's GUID. The check is an EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value; after a failed lookup the test goes on and the identifier is still
    // returned.
    ElementIdentifier Element(std::size_t objectIndex) const {
        ElementIdentifier element;
        EXPECT_TRUE(_storage->TryGetElementStorageIdentifier(_plant.Objects[objectIndex].Uid, element));
        return element;
    }

    // Declared first, so it is constructed before the package files are read and destroyed after
    // the other members.
    ScopedLogCapture _log;
    const SamplePlant _plant = SamplePlant::Build();
    SM::ObjectGuidStore _guids;
    SM::AttributeStringStore _strings;
    model::OctreeRepository _octree;
    std::shared_ptr<model::elements::ElementStorage> _storage;
    model::AttributeStores _stores;
};
TEST_F(SampleAttributesTest, LookupGroupsGiveEveryObjectItsAttributesInOrder) {
    // The plant's objects in GUID order, then the sheets' elements, which only the sheets' attributes name.
    const auto sheetElements = SampleSheets::Build(_plant).PidElements;
    // This must stop the test on failure: plantEnd and the indexing below rely on the store having
    // this exact size.
    ASSERT_EQ(_guids.Store.size(), _plant.Objects.size() + sheetElements.size());
    const auto plantEnd = _guids.Store.begin() + static_cast<std::ptrdiff_t>(_plant.Objects.size());
    // Only the plant's range has to be sorted; the sheets' elements behind it are compared in the
    // order they were built.
    EXPECT_TRUE(std::is_sorted(_guids.Store.begin(), plantEnd, SM::GuidSortComparer()));
    for (std::size_t i = 0; i < sheetElements.size(); ++i) {
        EXPECT_EQ(_guids.Store[_plant.Objects.size() + i], sheetElements[i].Uid);
    }
    const auto mapping =
        Files::Extract<SM::AttributeLookupGroupMapping>(Files::AttributeLookupGroupMappingUrl());
    // With a single file, a mapping that gave the same file for every object would pass unnoticed.
    ASSERT_GT(mapping.AttributeFileBounds.size(), 1U);

    std::map<std::int32_t, model::AttributeLookupGroup> files;
    for (std::int32_t file = 0; file < static_cast<std::int32_t>(mapping.AttributeFileBounds.size());
         ++file) {
        files[file] = model::AttributeLookupGroupDeserializer::Deserialize(
            Files::Unzipped(Files::AttributeLookupGroupUrl(file)), AttributeSource::Default, _stores);
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i < _plant.Objects.size(); ++i) {
        const auto& object = _plant.Objects[i];
        // The mapping chooses the file from the GUID alone, while the group in that file is
        // searched by the octree's identifier, so both routes have to agree on the object.
        const auto file = mapping.GetElementPositon(object.Uid);
        ASSERT_TRUE(files.contains(file)) << object.Name;
        const auto* table = files[file].Find(Element(i));
        ASSERT_TRUE(table) << object.Name << " is not in lookup group " << file;
        // Equal sizes keep k within object.Attributes in the loop below, which compares the pairs
        // position by position and so checks their order too.
        ASSERT_EQ(table->size(), object.Attributes.size()) << object.Name;
        std::size_t k = 0;
        for (const auto& [name, value] : *table) {
            EXPECT_EQ(name, object.Attributes[k].Key);
            EXPECT_EQ(value, object.Attributes[k].Value) << object.Name << " " << name;
            ++k;
        }
        ++found;
    }
    // The loop above proves that each object is in the file the mapping names, but not that it is
    // missing from the others. Three objects with one repeated in a second file would give held =
    // 4 against found = 3. An element of the sheets in one of these groups would raise the total
    // as well.
    std::size_t held = 0;
    for (const auto& [file, group] : files) {
        held += group.Elements().size();
    }
    EXPECT_EQ(held, found) << "every object is in exactly one lookup group";
}

TEST_F(SampleAttributesTest, AttributeSetsFindTheObjectsOfEveryValue) {
    const auto keys = Files::Extract<SM::AttributeKeyList>(Files::AttributeKeysUrl());
    // In the order the names first occur, object by object.
    const std::vector<std::string> expectedKeys = {
        "Name", "Tag", "Type", "Profile", "Hierarchy path", "Service", "Line number", "Nominal size"};
    EXPECT_EQ(keys.Keys, expectedKeys);

    const auto mapping = Files::Extract<SM::AttributeSetMapping>(Files::AttributeSetMappingUrl());
    for (const auto& key : keys.Keys) {
        // A fresh handler for each name, so values and the completion count do not carry over from
        // the set read before.
        CollectingHandler handler({key});
        model::AttributeSetRepresentationDeserializer::Deserialize(
            Files::Unzipped(Files::AttributeSetUrl(mapping.AttributeSetLookup.find(key)->second)),
            AttributeSource::Default, _stores, handler);
        EXPECT_EQ(handler.Completed, 1);

        // The plant's object-to-attribute lists turned round into value-to-objects, the form in
        // which the attribute sets are read.
        std::map<std::string, std::set<std::int32_t>> expected;
        for (std::size_t i = 0; i < _plant.Objects.size(); ++i) {
            for (const auto& attribute : _plant.Objects[i].Attributes) {
                if (attribute.Key == key) {
                    expected[attribute.Value].insert(Element(i).Id());
                }
            }
        }
        // Comparing whole maps also catches values or elements the plant does not have. If nothing
        // was delivered for the name, the index operator yields an empty map and the comparison
        // fails.
        EXPECT_EQ(handler.Values[key], expected) << key;
    }
}

// Checks the plant itself rather than the files read by the fixture: line numbers and hierarchy
// paths have to tell the same story.
TEST_F(SampleAttributesTest, LineNumbersNameWholePipeLinesAndPathsFollowTheHierarchy) {
    std::map<std::string, std::size_t> componentsPerLine;
    for (const auto& object : _plant.Objects) {
        EXPECT_TRUE(object.HierarchyPath.starts_with("/Demo plant/Area 100/")) << object.HierarchyPath;
        EXPECT_TRUE(object.HierarchyPath.ends_with("/" + object.Name)) << object.HierarchyPath;
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Line number") {
                ++componentsPerLine[attribute.Value];
                // The slashes on both sides make the number match a whole path segment: a line
                // "P-1" would not be found in "/Piping/P-10/".
                EXPECT_NE(object.HierarchyPath.find("/Piping/" + attribute.Value + "/"), std::string::npos);
            }
        }
    }
    EXPECT_GE(componentsPerLine.size(), 10U);
    // The lower bound is two flanges, one bend and a pipe on either side of it: 2 + 1 + 2 = 5.
    for (const auto& [line, count] : componentsPerLine) {
        // Two flanges, at least one bend and the pipes between.
        EXPECT_GE(count, 5U) << line;
    }
}

}  // namespace
}  // namespace qzr::testing
