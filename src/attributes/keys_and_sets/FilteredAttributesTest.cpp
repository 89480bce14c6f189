// The package's default tree levels, the values of a few attributes over all elements, custom sets
// queried like file sets, and the selection as an attribute set, over the demo plant in a folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "attributes/keys_and_sets/AttributeConfigurationLoader.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "attributes/query/SelectionAttributeSet.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

// Gives the tests expected values taken straight from the plant's description, so that loaded sets
// are checked against something that did not pass through the loaders.
class DemoPlantFolder : public test::DemoPlantPackageTest {
protected:
    static std::filesystem::path ConfigurationFile() {
        return Root() / test::Relative().GetActiveAttributesConfigFileName().Url;
    }
    // Removing a file that does not exist is no error for std::filesystem::remove, so tests that
    // write no configuration can share this.
    void TearDown() override { std::filesystem::remove(ConfigurationFile()); }

    // The elements of the plant's objects whose attribute `key` has a value, by value.
    std::map<std::string, std::set<std::int32_t>> PlantValues(const std::string& key) const {
        std::map<std::string, std::set<std::int32_t>> values;
        for (const auto& object : Plant.Objects) {
            for (const auto& attribute : object.Attributes) {
                if (attribute.Key == key) {
                    // Sets of ids make the comparison independent of the order in which elements
                    // are listed.
                    values[attribute.Value].insert(Element(object).Id());
                }
            }
        }
        return values;
    }
    ElementIdentifier Element(const testing::SampleObject& object) const {
        ElementIdentifier element;
        // EXPECT rather than ASSERT, because ASSERT works only in functions returning void. After
        // a failure the default-constructed identifier is returned and the test goes on.
        EXPECT_TRUE(Package.Storage().TryGetElementStorageIdentifier(object.Uid, element));
        return element;
    }
};

// The keys have to be loaded first, since a level counts only if it names a known key. In
// "Type&Service&type" the last name repeats the first in another case and is dropped, and the
// first spelling stays. Empty pieces, as in "Type&&Tag" or after a closing "&", give no level.
TEST_F(DemoPlantFolder, TheConfiguredTreeLevelsAreTrimmedKnownKeysEachOnce) {
    Package.LoadKeys();
    const struct {
        std::optional<std::string> Text;  // none: no file
        std::vector<std::string> Levels;
    } cases[] = {
        {"Type&Service&type", {"Type", "Service"}},
        // A line break after the last name, as editors save it, and white space around names.
        {"Type& Service\r\n", {"Type", "Service"}},
        {"Type&&Tag", {"Type", "Tag"}},
        {"Nothing&Tag&", {"Tag"}},
        {"", {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        if (c.Text) {
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the loader runs. Binary mode keeps the "\r\n" of the second case exactly as
            // written.
            std::ofstream(ConfigurationFile(), std::ios::binary) << *c.Text;
        } else {
            std::filesystem::remove(ConfigurationFile());
        }
        // Optional, to tell a callback that never came from one that delivered an empty list,
        // which is the right answer for an empty or absent file.
        std::optional<std::vector<std::string>> levels;
        Package.Run(std::make_shared<AttributeConfigurationLoader>(
            [&](std::vector<std::string> names) { levels = std::move(names); }));
        ASSERT_TRUE(levels) << c.Text.value_or("(no file)");
        EXPECT_EQ(*levels, c.Levels) << c.Text.value_or("(no file)");
    }
    const auto info = Package.Env.Log->Texts(core::LogLevel::Info);
    // The text is logged as read, with the empty piece still in it.
    EXPECT_NE(std::find(info.begin(), info.end(), "ActiveAttributeKeys file: Type&&Tag"), info.end());
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

// Asks for one file attribute, one unknown name and one attribute that exists only as a changeable
// value, and checks that the unknown name leaves no trace.
TEST_F(DemoPlantFolder, FilteredLoadingGivesEveryElementWithTheKnownNamesOnly) {
    Package.LoadKeys();
    // The changeable status of one element joins the file values when asked for.
    auto repository =
        std::make_shared<ChangeableAttributeRepository>((*Package.Custom)[AttributeSource::Default]);
    (*Package.Changeable)[AttributeSource::Default].Register(repository);
    const auto changed = Element(Plant.Objects.front());
    ElementAttributeStore store(*repository, changed);
    store.CreateAttribute("Status").SetValue("Checked");
    store.RegisterToRepository();

    std::optional<FilteredAttributes> result;
    Package.Run(std::make_shared<FilteredAttributeLoader>(
        std::vector<std::string>{"Tag", "Nothing", "Status"}, AttributeSource::Default,
        [&](FilteredAttributes r) { result = std::move(r); }, true));
    ASSERT_TRUE(result);
    std::map<std::string, std::set<std::int32_t>> tags;
    for (const auto& [element, values] : *result) {
        if (element == changed) {
            // The changed element has "Status" for certain and "Tag" only if the plant gives it
            // one, hence two entries or one.
            EXPECT_EQ(values.size(), values.contains("Tag") ? 2u : 1u);
            EXPECT_EQ(values.at("Status"), "Checked");
        } else {
            // Any other element can be listed only because of "Tag"; an element with none of the
            // names would not appear at all.
            EXPECT_EQ(values.size(), 1u);
        }
        if (values.contains("Tag")) {
            tags[values.at("Tag").value_or("")].insert(element.Id());
        }
        // Names are compared exactly in the result.
        EXPECT_FALSE(values.contains("TAG"));
    }
    // Compares both ways: a tagged element missing from the result fails as surely as one listed
    // too many.
    EXPECT_EQ(tags, PlantValues("Tag"));

    // No valid name: an empty result at once, without a read.
    std::optional<FilteredAttributes> empty;
    // Unknown names are not a failure: the callback must still come, which the optional shows.
    Package.Run(std::make_shared<FilteredAttributeLoader>(
        std::vector<std::string>{"Nothing"}, AttributeSource::Default,
        [&](FilteredAttributes r) { empty = std::move(r); }, false));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
    repository->Unregister(store);
}

// Element a is entered under "first" and refused under "second", which makes one repeat and one
// warning. Element b and the one without a value are entered once each, so three elements are
// listed.
TEST(FilteredAttributeLoaderTest, AnElementUnderTwoValuesKeepsTheFirstAndTheRepeatIsLogged) {
    testing::ScopedLogCapture log;
    const ElementIdentifier a(1, model::elements::ElementSource::ThreeD);
    const ElementIdentifier b(2, model::elements::ElementSource::ThreeD);
    AttributeValueDictionary values(true);
    values.Add(std::string("first"), {a, b});
    values.Add(std::string("second"), {a});
    values.Add(std::nullopt, {ElementIdentifier(3, model::elements::ElementSource::ThreeD)});
    FilteredAttributes result;
    FilteredAttributeLoader::AppendDictIdToAttributes(result, "Tag", values);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result.at(a).at("Tag"), "first");
    EXPECT_EQ(result.at(b).at("Tag"), "first");
    // A missing value stays missing.
    EXPECT_EQ(result.at(ElementIdentifier(3, model::elements::ElementSource::ThreeD)).at("Tag"),
              std::nullopt);
    // The count guards against a warning for elements that were entered without a repeat.
    ASSERT_EQ(log->Texts(core::LogLevel::Warning).size(), 1u);
    EXPECT_NE(log->Texts(core::LogLevel::Warning).front().find("Tag"), std::string::npos);
}

// "Vessel" and "Drum" are both mapped to "Tank", "Beam" to "Steel".
// A model set asked for whole is parsed once per package and handed out again; once changeable values join
// the attribute, it is read anew with them.
TEST_F(DemoPlantFolder, AWholeModelSetIsParsedOnceUntilChangeableValuesJoinIt) {
    Package.LoadKeys();
    const auto load = [&](const std::string& name) {
        std::shared_ptr<IAttributeSet> set;
        Package.Run(std::make_shared<AttributeSetLoader>([&](std::shared_ptr<IAttributeSet> s) { set = s; },
                                                         name, AttributeSource::Default, true));
        return set;
    };
    const auto first = load("Tag");
    ASSERT_TRUE(first);
    // Compares pointers: another spelling of the name must yield the very same set object, not an
    // equal copy.
    EXPECT_EQ(load("TAG"), first);
    EXPECT_NE(load("Type"), first);

    auto repository =
        std::make_shared<ChangeableAttributeRepository>((*Package.Custom)[AttributeSource::Default]);
    (*Package.Changeable)[AttributeSource::Default].Register(repository);
    const auto changed = Element(Plant.Objects.front());
    ElementAttributeStore store(*repository, changed);
    // Gives the front object's element a changeable value under a name that the model file also
    // has, so the set kept from the first load no longer tells the whole story.
    store.CreateAttribute("Tag").SetValue("Renamed");
    store.RegisterToRepository();
    const auto withChanges = load("Tag");
    ASSERT_TRUE(withChanges);
    EXPECT_NE(withChanges, first);
    EXPECT_TRUE(withChanges->AttributeValueIds().ContainsKey(std::string("Renamed")));
    // The set handed out earlier must stay as it was, because callers may still hold it; the new
    // value appears only in the newly read one.
    EXPECT_FALSE(first->AttributeValueIds().ContainsKey(std::string("Renamed")));
}

// Counts what the reading worker hands over; the first name it is asked about holds the worker until the
// test lets it go, so that the read is still under way when its loader is given up.
class SlowHandler final : public model::IDeserializeHandler {
public:
    bool IsAttributeNameRequested(const std::string*) override {
        // exchange returns the former value, so exactly one call sees false and waits. The count
        // starts after the wait and is still 0 while the worker is held.
        if (!started.exchange(true)) {
            released.wait();
        }
        ++calls;
        return true;
    }
    bool IsAttributeValueRequested(const std::string*, const std::string*) override {
        ++calls;
        return true;
    }
    void HandleAttributeValue(const std::string*, const std::string*,
                              const std::vector<ElementIdentifier>&) override {
        ++calls;
    }
    void HandleAttributeSetFinished(const std::string*) override { ++calls; }
    void HandleDeserializeFinished() override { ++calls; }

    // Atomic, because the worker writes these while the test's thread reads them.
    std::atomic<bool> started{false};
    std::atomic<int> calls{0};
    std::promise<void> release;
    // Must be declared after the promise: members are initialised in the order of declaration, and
    // this one takes its future from it.
    std::shared_future<void> released = release.get_future().share();
};

// The handler is a local object passed by reference, so a worker that outlived its loader could
// call into an object already destroyed. The test therefore requires that the loader reports its
// end only when no more calls can come.
TEST_F(DemoPlantFolder, ASetLoaderGivenUpWhileItsWorkerReadsEndsOnlyAfterTheWorkerHasEnded) {
    Package.LoadKeys();
    SlowHandler handler;
    auto loader = std::make_shared<AttributeSetLoader>(handler, "Tag", AttributeSource::Default, false);
    Package.Env.Executor.EnqueueJob(loader);
    // Waits until the worker is inside its first callback; giving up any earlier might catch the
    // loader before there was a worker to wait for.
    ASSERT_TRUE(Package.Env.RunUntil([&] { return handler.started.load(); }));
    // The abort comes before the release. The other way round, the worker could read to its end
    // first and the test would pass without having tested anything.
    loader->SetAbort(true);
    handler.release.set_value();
    ASSERT_TRUE(Package.Env.RunUntil([&] { return loader->IsFinished(); }));
    const int atTheEnd = handler.calls.load();
    // Leaves a worker that is still running time to make further calls, which would raise the
    // count above the one taken at the loader's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(handler.calls.load(), atTheEnd) << "the worker went on reading after its loader had ended";
}

// States one mapping in both directions: the entries supply the custom values, the reverse map
// leads back to the source values. The two tables have to be changed together, and with them
// GetCustomValue in Kind.
class TypeMapping final : public IGroupValueToCustomValueMapping {
public:
    const CustomAttributeSourceDefinition& SourceDefinition() const override { return _source; }
    std::vector<std::pair<std::string, CustomValueState>> AllMappingEntries() const override {
        // "Tank" stands here twice but must come out as a single key.
        return {{"Vessel", {{"Tank"}}}, {"Drum", {{"Tank"}}}, {"Beam", {{"Steel"}}}};
    }
    ReverseMapping GetDerivedReverseMapping() const override {
        return {{"Tank", {"Vessel", "Drum"}}, {"Steel", {"Beam"}}};
    }
    std::vector<ElementIdentifier> GetElementsByCustomValue(
        const std::string& customValue, const TempCustomAttributeSetHelper& data) const override {
        // For "Tank" the helper finds "Vessel" and "Drum" in the reverse map and joins the
        // elements that the source set lists under each.
        return data.ElementsOf(customValue);
    }

private:
    CustomAttributeSourceDefinition _source{"type"};
};

class Kind final : public ICustomAttribute {
public:
    Kind() {
        _definition.Name = "Kind";
        _definition.Mode = CustomAttributeDataType::CodeList;
        _definition.SourceDefinitions = {{"type"}};
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& source,
                                              const ElementIdentifier&) const override {
        // An empty optional is unequal to every name, so an element without a source value gets no
        // custom value either, like one of an unmapped type.
        return source == "Beam"                         ? std::optional<std::string>("Steel")
               : source == "Vessel" || source == "Drum" ? std::optional<std::string>("Tank")
                                                        : std::nullopt;
    }
    const std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>>* AttributeSourceMappings()
        const override {
        // Points to a member, so it is valid only as long as the attribute itself.
        return &_mappings;
    }

private:
    CustomAttributeDefinition _definition;
    std::vector<std::shared_ptr<IGroupValueToCustomValueMapping>> _mappings{std::make_shared<TypeMapping>()};
};

// Follows a code list from definition to query: the elements under "Tank" must be those of the
// types "Vessel" and "Drum" together, by the set itself and then by the filtered loader.
TEST_F(DemoPlantFolder, ACustomAttributeSetIsQueriedLikeAFileSet) {
    Package.LoadKeys();
    auto custom = (*Package.Custom)[AttributeSource::Default];
    custom->SetCustomAttributes({std::make_shared<Kind>()});
    custom->SetIsAvailable(true);
    const auto types = PlantValues("Type");
    // A copy, since the drums are added to it. at() throws if the plant lacks one of these types,
    // so the test depends on the plant having vessels, drums and beams.
    std::set<std::int32_t> tanks = types.at("Vessel");
    tanks.insert(types.at("Drum").begin(), types.at("Drum").end());

    std::shared_ptr<IAttributeSet> set;
    // The attribute is defined as "Kind" and asked for as "kind": the loader finds it regardless
    // of case.
    Package.Run(std::make_shared<AttributeSetLoader>([&](std::shared_ptr<IAttributeSet> s) { set = s; },
                                                     "kind", AttributeSource::Default, false));
    ASSERT_TRUE(set);
    const auto& values = set->AttributeValueIds();
    std::set<std::int32_t> listed;
    for (const auto& element : values.At(std::string("Tank"))) {
        listed.insert(element.Id());
    }
    EXPECT_EQ(listed, tanks);
    EXPECT_TRUE(values.ContainsKey(std::string("Steel")));
    // A source value must not show through as a custom value; the two keys counted next are "Tank"
    // and "Steel".
    EXPECT_FALSE(values.ContainsKey(std::string("Vessel")));
    EXPECT_EQ(values.Count(), 2u);

    // The same values through the filtered loader, beside a file attribute.
    std::optional<FilteredAttributes> result;
    Package.Run(std::make_shared<FilteredAttributeLoader>(
        std::vector<std::string>{"Kind"}, AttributeSource::Default,
        [&](FilteredAttributes r) { result = std::move(r); }, false));
    ASSERT_TRUE(result);
    std::set<std::int32_t> steel;
    for (const auto& [element, kinds] : *result) {
        // at() finds the name for every element here, since "Kind" is the only attribute asked for
        // and an element without it is not listed.
        if (kinds.at("Kind") == "Steel") {
            steel.insert(element.Id());
        }
    }
    EXPECT_EQ(steel, types.at("Beam"));
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

class FixedSelection final : public ISelectedObjects {
public:
    std::vector<ElementIdentifier> SelectedObjectIds() const override { return Ids; }
    std::vector<ElementIdentifier> Ids;
};

// The objects are picked in the order 3, 1, so that the comparison with Ids also shows that the
// selection's own order is kept and not sorted.
TEST_F(DemoPlantFolder, TheSelectionSetListsTheSelectedAndEveryOtherElement) {
    FixedSelection selection;
    selection.Ids = {Element(Plant.Objects[3]), Element(Plant.Objects[1])};
    const SelectionAttributeSet set(AttributeSource::Default, &selection, nullptr, Package.Storage());
    EXPECT_EQ(set.Key(), "QZRSelected");
    const auto selected = set.AttributeValueIds().At(std::string("true"));
    EXPECT_EQ(selected, selection.Ids);
    const auto others = set.AttributeValueIds().At(std::string("false"));
    std::set<std::int32_t> all;
    for (const auto& element : Package.Storage().Ids()) {
        all.insert(element.Id());
    }
    std::set<std::int32_t> rest(all);
    rest.erase(selection.Ids[0].Id());
    rest.erase(selection.Ids[1].Id());
    std::set<std::int32_t> listed;
    for (const auto& element : others) {
        listed.insert(element.Id());
    }
    EXPECT_EQ(listed, rest);
    // The sets compared above would hide an element listed twice; the lengths reveal it.
    EXPECT_EQ(others.size(), rest.size());

    // Nothing selected: every element is "false".
    const SelectionAttributeSet none(AttributeSource::Default, nullptr, nullptr, Package.Storage());
    // A null selection counts as an empty one, so "true" gives an empty list and "false" gives all
    // elements of the storage.
    EXPECT_TRUE(none.AttributeValueIds().At(std::string("true")).empty());
    EXPECT_EQ(none.AttributeValueIds().At(std::string("false")).size(), all.size());
}

}  // namespace
}  // namespace qzr::attributes
