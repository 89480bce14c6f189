// The values that group one folder of the model hierarchy tree, from the demo plant's attribute sets in a
// folder and from custom attributes that give every kind of value a level can meet.
#include "attributes/tree/AttributeTreeRepository.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <map>
#include <set>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "core/services/InitializationObserver.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

using Result = AttributeTreeRepository::Result;
using test::GivenValues;

// One folder below the root: some subfolders, then elements.
class OneFolderTree final : public IAttributeTree {
public:
    // The key repository is held by reference and must outlive the tree. The set cache starts
    // empty, so a new tree has to have its sets put in before a level can be grouped.
    explicit OneFolderTree(IAttributeKeyRepository& keys) : _keys(keys) {}

    IAttributeKeyRepository& AttributeKeyRepository() override { return _keys; }
    AttributeSetCacheMap& AttributeSetCache() override { return _cache; }
    // The folder argument is ignored here and in the next method: whichever folder is asked for,
    // the answer describes the one folder under test.
    std::int32_t ChildCount(AttributeNodeIdentifier) const override {
        return Subfolders + static_cast<std::int32_t>(Elements.size());
    }
    AttributeNodeIdentifier GetChildNodeIdentifier(AttributeNodeIdentifier,
                                                   std::int32_t index) const override {
        // Folder 1 is the one being loaded, so its subfolders are numbered from 2. With two
        // subfolders, index 0 gives folder 2, index 1 gives folder 3 and index 2 gives element 0.
        if (index < Subfolders) {
            return {index + 2, AttributeNodeType::Folder};
        }
        return {index - Subfolders, AttributeNodeType::Element};
    }
    ElementIdentifier GetElementIdentifier(AttributeNodeIdentifier element) const override {
        // An element node's number is its position in Elements, not the model's element id; a
        // number past the end throws and so fails the test.
        return Elements.at(static_cast<std::size_t>(element._id));
    }
    // Records the call instead of building folders. `names` is a reference that is read after the
    // suspension, so the caller's array must stay alive until this routine has ended.
    core::Routine CreateFolders(AttributeNodeIdentifier folder, const std::vector<std::string_view>& names,
                                std::int32_t attributeIndex, std::int32_t subAttributeIndex,
                                std::shared_ptr<const CachedAttributeSortIndexSet> sortSet) override {
        // Nothing is recorded before this suspension, so Created stays empty unless the loader
        // goes on stepping the routine it was given.
        co_yield nullptr;
        Created.push_back({folder, {}, attributeIndex, subAttributeIndex, std::move(sortSet)});
        // Counts over the whole array, which may be longer than the folder. A name left behind the
        // folder's own slots would not show in Names, but it raises this number.
        Created.back().Named = static_cast<std::size_t>(
            std::count_if(names.begin(), names.end(), [](std::string_view name) { return !name.empty(); }));
        for (std::size_t i = 0; i < Elements.size(); ++i) {
            // The views are valid only while the routine runs, so each name is copied for the
            // checks made later. A names array shorter than the element list throws here.
            Created.back().Names[Elements[i].Id()] = std::string(names.at(i));
        }
    }

    struct Call {
        AttributeNodeIdentifier Folder;
        std::map<std::int32_t, std::string> Names;  // by element id
        std::int32_t AttributeIndex;
        std::int32_t SubAttributeIndex;
        std::shared_ptr<const CachedAttributeSortIndexSet> SortSet;
        std::size_t Named = 0;  // slots of the whole array that hold a name
    };
    std::int32_t Subfolders = 0;
    // The order matters: slot i of the names array belongs to entry i here, however many
    // subfolders come before the elements.
    std::vector<ElementIdentifier> Elements;
    std::vector<Call> Created;

private:
    IAttributeKeyRepository& _keys;
    AttributeSetCacheMap _cache;
};

class AttributeTreeRepositoryTest : public test::DemoPlantPackageTest {
protected:
    // The repository is a member of the fixture, so it already exists when the registry is
    // announced below and can take the element storage from it.
    void SetUp() override {
        Package.LoadKeys();
        // As the start-up announces the registry once the octree is read.
        core::InitializationObserver::Notify(Package.Elements.get());
        Elements = PlantElements();
    }

    IAttributeKeyRepository& Keys() { return (*Package.Keys)[AttributeSource::Default]; }

    // Replaces the custom attributes of the default source and marks them available, so a test can
    // supply sets that the plant's files lack.
    void SetCustom(std::vector<std::shared_ptr<ICustomAttribute>> attributes) {
        auto custom = (*Package.Custom)[AttributeSource::Default];
        custom->SetCustomAttributes(std::move(attributes));
        custom->SetIsAvailable(true);
    }

    // Loads folder 1 to the end and returns what the action was given. If the action is never
    // called the result stays empty, which equals no expected Result and so fails the caller's
    // check.
    std::optional<Result> Load(OneFolderTree& tree, std::int32_t attributeIndex,
                               std::int32_t subAttributeIndex) {
        std::optional<Result> result;
        auto routine =
            Repository->LoadAttribute(tree, attributeIndex, subAttributeIndex, {1, AttributeNodeType::Folder},
                                      [&](Result r) { result = r; });
        // Each test of the condition steps the routine once; it is finished when Step returns
        // false.
        EXPECT_TRUE(Package.Env.RunUntil([&] { return !routine.Step(); }));
        return result;
    }

    // The executor belongs to the base class, so it is built before the repository and destroyed
    // after it, as the repository requires.
    std::unique_ptr<AttributeTreeRepository> Repository =
        std::make_unique<AttributeTreeRepository>(Package.Env.Executor);
    std::vector<ElementIdentifier> Elements;
};

TEST_F(AttributeTreeRepositoryTest, AFolderIsGroupedByTheFilesValuesOrderedByTheSortCompanion) {
    ASSERT_NE(Repository->ElementStorage(), nullptr);
    // A sort companion of the plant's type, from a custom attribute: beams first.
    std::unordered_map<std::string, std::vector<ElementIdentifier>> order;
    std::map<std::int32_t, std::string> types;
    // Plant.Objects and Elements run in parallel: object i of the plant is element i of the model,
    // which is how a file value finds its element id.
    for (std::size_t i = 0; i < Plant.Objects.size(); ++i) {
        for (const auto& attribute : Plant.Objects[i].Attributes) {
            if (attribute.Key == "Type") {
                types[Elements[i].Id()] = attribute.Value;
                // Beams go under sort value "1" and all other types under "2", so the companion
                // set has just two values however many types there are.
                order[attribute.Value == "Beam" ? "1" : "2"].push_back(Elements[i]);
            }
        }
    }
    // Without a single typed element the comparisons below would pass on empty names alone.
    ASSERT_FALSE(types.empty());
    // The companion is the attribute's name with a sort suffix. Its odd letter case, like the key
    // "type" for the file's "Type", makes the test depend on lookups that ignore case.
    SetCustom({std::make_shared<GivenValues>("type_SORT", order)});
    Keys().SetAttributeKeys({"Name", "type"});

    OneFolderTree tree(Keys());
    // Subfolders come before the elements, so child 2 is element 0. A loader that filled the names
    // by child index would be off by two and fail the comparison by id.
    tree.Subfolders = 2;
    tree.Elements = Elements;
    EXPECT_EQ(Load(tree, 1, -1), Result::AddedFolder);
    ASSERT_EQ(tree.Created.size(), 1u);
    const auto& call = tree.Created.front();
    EXPECT_EQ(call.Folder, (AttributeNodeIdentifier{1, AttributeNodeType::Folder}));
    EXPECT_EQ(call.AttributeIndex, 1);
    EXPECT_EQ(call.SubAttributeIndex, -1);
    // Every element with a type has it at its id; the others have no name.
    for (const auto& [id, name] : call.Names) {
        EXPECT_EQ(name, types.contains(id) ? types.at(id) : "") << id;
    }
    ASSERT_NE(call.SortSet, nullptr);
    // Starting from 0 means that the 1 expected below must have been written by the lookup.
    std::int32_t index = 0;
    ASSERT_TRUE(call.SortSet->TryGetIndexValue(order.at("1").front(), index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(tree.AttributeSetCache().contains("TYPE"));
    EXPECT_TRUE(tree.AttributeSetCache().contains("type_sort"));

    // The count equals the typed elements only if no slot outside the folder's elements holds a
    // name.
    EXPECT_EQ(call.Named, types.size());
    // A second folder uses the cached sets, and gets an array without the first folder's names.
    const auto cached = tree.AttributeSetCache().at("type");
    // The second folder holds just this element, so it needs a type for the expected count of one
    // name to hold.
    ASSERT_TRUE(types.contains(Elements.front().Id()));
    tree.Elements = {Elements.front()};
    tree.Subfolders = 0;
    // `call` refers into this vector and must not be used after the clear.
    tree.Created.clear();
    EXPECT_EQ(Load(tree, 1, -1), Result::AddedFolder);
    // Compares pointers, not contents: a set read a second time would be a different object.
    EXPECT_EQ(tree.AttributeSetCache().at("type"), cached);
    ASSERT_EQ(tree.Created.size(), 1u);
    EXPECT_EQ(tree.Created.front().Names.size(), 1u);
    EXPECT_EQ(tree.Created.front().Named, 1u) << "no slot keeps a name of the first folder";
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

TEST_F(AttributeTreeRepositoryTest, LevelsWithoutUsableValuesAskForTheNextAttributeOrPathPart) {
    // The plant needs more than four elements, because the last one carries the "Elsewhere" value
    // and must lie outside this group.
    const std::vector<ElementIdentifier> some(Elements.begin(), Elements.begin() + 4);
    SetCustom(
        {std::make_shared<GivenValues>(
             "Status", std::unordered_map<std::string, std::vector<ElementIdentifier>>{{"", some}}),
         std::make_shared<GivenValues>(
             "Null status", std::unordered_map<std::string, std::vector<ElementIdentifier>>{{"null", some}}),
         std::make_shared<GivenValues>(
             "Area PATH",
             std::unordered_map<std::string, std::vector<ElementIdentifier>>{
                 {"NULL/Unit 1", {some[0], some[1]}}, {"null/Unit 2/Pumps", {some[2]}}}),
         std::make_shared<GivenValues>(
             "Elsewhere",
             std::unordered_map<std::string, std::vector<ElementIdentifier>>{{"Far", {Elements.back()}}})});
    // The positions in this list are the attribute indexes of the cases below, so reordering the
    // keys changes what each case loads.
    Keys().SetAttributeKeys({"Status", "Null status", "Area path", "Elsewhere"});
    // For "null/Unit 2/Pumps", part -1 meets the leading null and asks for another part, part 1
    // gives "Unit 2", and part 3 lies past the last part, 2, so the next attribute is asked for.
    const struct {
        const char* what;
        std::int32_t attribute;
        std::int32_t part;
        std::int32_t subfolders;
        Result expected;
    } cases[] = {
        {"empty values read NULL", 0, -1, 0, Result::NeedAnotherAttribute},
        {"NULL in any case", 1, -1, 0, Result::NeedAnotherAttribute},
        {"a path whose first part is NULL", 2, -1, 0, Result::NeedAnotherSubAttribute},
        {"the path's next part", 2, 1, 0, Result::AddedFolder},
        {"a path part nobody has", 2, 3, 0, Result::NeedAnotherAttribute},
        {"no element of the folder has a value", 3, -1, 0, Result::NeedAnotherAttribute},
        {"only subfolders", 2, 1, 3, Result::NeedAnotherAttribute},
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps cached sets and recorded calls of one case out of the
        // next.
        OneFolderTree tree(Keys());
        tree.Subfolders = c.subfolders;
        // The case with subfolders gets no elements. It uses the same attribute and part that
        // succeed elsewhere, so only the missing elements can explain its different result.
        if (c.subfolders == 0) {
            tree.Elements = some;
        }
        EXPECT_EQ(Load(tree, c.attribute, c.part), c.expected) << c.what;
        // Folders may be made only when the outcome says so; the two requests for another level
        // must leave the tree untouched.
        EXPECT_EQ(tree.Created.size(), c.expected == Result::AddedFolder ? 1u : 0u) << c.what;
        if (!tree.Created.empty()) {
            const auto& names = tree.Created.front().Names;
            EXPECT_EQ(names.at(some[0].Id()), "Unit 1");
            EXPECT_EQ(names.at(some[2].Id()), "Unit 2");
            // The fourth element has no area at all. It keeps an empty name and does not stop the
            // others from being grouped.
            EXPECT_EQ(names.at(some[3].Id()), "");
        }
    }
}

}  // namespace
}  // namespace qzr::attributes
