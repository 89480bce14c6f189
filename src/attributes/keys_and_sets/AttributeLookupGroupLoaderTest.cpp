// The lookup groups of selected elements of the demo plant in a folder: each group read once and in the
// order first met, a selection of one or of many, sketch items through their changeable values only, and
// a job that is aborted between groups.
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "testing/core/OwnerTeardown.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

using model::elements::ElementSource;

// The real downloaders, with the address of every lookup-group file asked for.
class RecordingDownloaders final : public platform::IFileDownloaderFactory {
public:
    explicit RecordingDownloaders(std::shared_ptr<platform::IFileDownloaderFactory> inner)
        : _inner(std::move(inner)) {}
    std::shared_ptr<platform::IFileDownloader> Create() override {
        // Each downloader keeps a reference to Groups, not a copy, so this factory has to outlive
        // the downloaders it hands out.
        return std::make_shared<Recording>(_inner->Create(), Groups);
    }
    // One entry for each request in the order Init was called, repeats included, so a file asked
    // for twice shows up twice.
    std::vector<std::string> Groups;

private:
    class Recording final : public platform::IFileDownloader {
    public:
        Recording(std::shared_ptr<platform::IFileDownloader> inner, std::vector<std::string>& groups)
            : _inner(std::move(inner)), _groups(groups) {}
        // Only the RequestPath overload below records; an address given as a plain string passes
        // through without an entry.
        void Init(const std::string& path) override { _inner->Init(path); }
        void Init(std::shared_ptr<platform::RequestPath> path) override {
            const auto at = path->Url.find("attributeLookupGroups/");
            if (at != std::string::npos) {
                // The searched text is 22 characters long, so what is kept is the part after the
                // slash: an address ending in "attributeLookupGroups/3.bytes" is recorded as
                // "3.bytes".
                _groups.push_back(path->Url.substr(at + 22));
            }
            // The path is moved away last, since its Url is still read above.
            _inner->Init(std::move(path));
        }
        shared::ChunkedData Buffer() const override { return _inner->Buffer(); }
        bool IsDone() const override { return _inner->IsDone(); }
        std::string Text() const override { return _inner->Text(); }
        std::optional<std::string> ErrorMessage() const override { return _inner->ErrorMessage(); }
        std::string Url() const override { return _inner->Url(); }
        std::shared_ptr<platform::RequestPath> Path() const override { return _inner->Path(); }
        std::int64_t ResponseCode() const override { return _inner->ResponseCode(); }

    private:
        std::shared_ptr<platform::IFileDownloader> _inner;
        std::vector<std::string>& _groups;
    };
    std::shared_ptr<platform::IFileDownloaderFactory> _inner;
};

// Swaps the package's downloader factory for the recording one during each test, and holds the
// attribute values each plant element should come back with.
class AttributeLookupGroupLoaderTest : public test::DemoPlantPackageTest {
protected:
    void SetUp() override {
        // The keys are loaded before the swap, so their downloads go through the package's own
        // factory.
        Package.LoadKeys();
        // AttributeServices::Downloaders takes the factory from the locator, so replacing the
        // registration is enough to have later loaders recorded.
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(
            Package.Downloaders.get());
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(Downloaders, false);
        Elements = PlantElements();
        // Elements and Plant.Objects are paired by index, so both must list the plant in the same
        // order. An object without attributes gets no entry in Expected, and Expected.at would
        // throw for it.
        for (std::size_t i = 0; i < Elements.size(); ++i) {
            for (const auto& attribute : Plant.Objects[i].Attributes) {
                Expected[Elements[i]][attribute.Key] = attribute.Value;
            }
        }
    }
    void TearDown() override {
        // Puts the package's own factory back, the reverse of the swap in SetUp.
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(Downloaders.get());
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(Package.Downloaders, false);
    }

    // Element number k of a lookup group.
    ElementIdentifier ElementInGroup(std::int32_t group, std::size_t k) const {
        for (const auto& element : Elements) {
            const auto uid = Package.Storage().GetUid(element.Id());
            // k only counts down on elements of the wanted group, because && stops before it for
            // the others. With k = 1 the first match lowers it to 0 and the second match is
            // returned.
            if (Package.Paths->GetAttributeLookupGroupIndex(AttributeSource::Default, uid) == group &&
                k-- == 0) {
                return element;
            }
        }
        // ADD_FAILURE does not end the test, so a default identifier is returned and the test goes
        // on as failed.
        ADD_FAILURE() << "no element " << k << " in group " << group;
        return {};
    }

    using Values = std::map<std::string, std::optional<std::string>>;
    // Turns a result into ordered maps that can be compared with Expected. An element without
    // values still gets an entry, because plain[element] creates it before anything is inserted.
    static std::map<ElementIdentifier, Values> Plain(const LookupResult& result) {
        std::map<ElementIdentifier, Values> plain;
        for (const auto& [element, values] : result) {
            plain[element].insert(values.begin(), values.end());
        }
        return plain;
    }

    // The base class is constructed before this member, so Package.Downloaders can already be
    // wrapped here, ahead of SetUp.
    std::shared_ptr<RecordingDownloaders> Downloaders =
        std::make_shared<RecordingDownloaders>(Package.Downloaders);
    std::vector<ElementIdentifier> Elements;
    std::map<ElementIdentifier, Values> Expected;
};

// Runs a hand-picked selection and the whole plant through the loader and compares the values,
// then the group files asked for.
TEST_F(AttributeLookupGroupLoaderTest, EachGroupIsReadOnceInTheOrderFirstMetForFewOrManyElements) {
    const auto per = testing::SamplePackage::ObjectsPerLookupGroup;
    // If a group takes at most `per` objects, more than 4 * per of them need at least five groups,
    // which covers the groups 1 and 3 picked below.
    ASSERT_GT(Elements.size(), 4 * per);
    auto inGroup = [&](std::int32_t group, std::size_t k) { return ElementInGroup(group, k); };
    const struct {
        const char* what;
        std::vector<ElementIdentifier> selection;
        std::vector<std::string> groups;
    } cases[] = {
        {"three of two groups", {inGroup(3, 0), inGroup(1, 0), inGroup(3, 1)}, {"3.bytes", "1.bytes"}},
        {"every element", Elements, {}},
    };
    // The file cache and the record are reset for each case, so the groups counted belong to its
    // own run. An empty `groups` means that only repeats are checked, not the order.
    for (const auto& c : cases) {
        platform::FileCacheManager::Reset();
        Downloaders->Groups.clear();
        // Stays empty until the callback runs, which tells a job that never answered from one that
        // answered with an empty result.
        std::optional<LookupResult> result;
        Package.Run(std::make_shared<AttributeLookupGroupLoader>(
            [&](LookupResult r) { result = std::move(r); }, c.selection, AttributeSource::Default, false,
            false));
        ASSERT_TRUE(result) << c.what;
        const auto plain = Plain(*result);
        ASSERT_EQ(plain.size(), std::set<ElementIdentifier>(c.selection.begin(), c.selection.end()).size());
        for (const auto& element : c.selection) {
            EXPECT_EQ(plain.at(element), Expected.at(element)) << c.what << " " << element.ToString();
        }
        if (!c.groups.empty()) {
            EXPECT_EQ(Downloaders->Groups, c.groups) << c.what;
        } else {
            // A set drops repeats, so the sizes agree only when no file was asked for twice: 3, 1,
            // 3 would give 2 against 3.
            EXPECT_EQ(std::set<std::string>(Downloaders->Groups.begin(), Downloaders->Groups.end()).size(),
                      Downloaders->Groups.size())
                << c.what;
        }
    }
}

// Covers the callback for a single element, the supplementing of changeable values and the abort,
// one after the other on the same package.
TEST_F(AttributeLookupGroupLoaderTest, OneElementAndSketchItemsAndAnAbortedJob) {
    const ElementIdentifier sketch(7, ElementSource::Sketch);
    const ElementIdentifier otherSketch(8, ElementSource::Sketch);
    auto repository =
        std::make_shared<ChangeableAttributeRepository>((*Package.Custom)[AttributeSource::Default]);
    (*Package.Changeable)[AttributeSource::Default].Register(repository);
    // Gives sketch item 7 one changeable value; item 8 gets none and serves as the item nobody
    // holds.
    ElementAttributeStore store(*repository, sketch);
    store.CreateAttribute("Note").SetValue("Sketched");
    store.RegisterToRepository();

    // One model element: its values; a sketch item that nobody holds: no call at all.
    int calls = 0;
    // Keeps the values of the last call, so the counter is what shows whether a later run called
    // back at all.
    std::optional<Values> single;
    auto one = [&](const ElementIdentifier& element) {
        Package.Run(std::make_shared<AttributeLookupGroupLoader>(
            [&](const ElementIdentifier&, AttributeValues values) {
                ++calls;
                single = Values(values.begin(), values.end());
            },
            element, AttributeSource::Default, false));
    };
    one(Elements[5]);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(*single, Expected.at(Elements[5]));
    // The count stays at 1 from the run before, which shows that the callback was not invoked for
    // item 8.
    one(otherSketch);
    EXPECT_EQ(calls, 1);

    // A sketch item with changeable values supplemented: those values only.
    std::optional<LookupResult> result;
    Package.Run(std::make_shared<AttributeLookupGroupLoader>(
        [&](LookupResult r) { result = std::move(r); }, std::vector<ElementIdentifier>{sketch, Elements[0]},
        AttributeSource::Default, false, true));
    ASSERT_TRUE(result);
    // Compares the whole map, so any value besides Note would fail the test.
    EXPECT_EQ(Plain(*result).at(sketch), (Values{{"Note", "Sketched"}}));

    // Aborted while the second of three groups loads: finished, without a result.
    platform::FileCacheManager::Reset();
    Downloaders->Groups.clear();
    bool called = false;
    auto job = std::make_shared<AttributeLookupGroupLoader>(
        [&](LookupResult) { called = true; },
        std::vector<ElementIdentifier>{ElementInGroup(0, 0), ElementInGroup(2, 0), ElementInGroup(4, 0)},
        AttributeSource::Default, false, false);
    Package.Env.Executor.EnqueueJob(job);
    // Stops as soon as the second group file is asked for. The check for a finished job ends the
    // wait if the job is over before that.
    ASSERT_TRUE(Package.Env.RunUntil([&] { return Downloaders->Groups.size() == 2 || job->IsFinished(); }));
    job->SetAbort(true);
    // The job still has to be run after the abort is set, until it reports itself finished.
    ASSERT_TRUE(Package.Env.RunUntil([&] { return job->IsFinished(); }));
    EXPECT_FALSE(called);
    // Still two files: the third group was never asked for after the abort.
    EXPECT_EQ(Downloaders->Groups.size(), 2u);
    // The store is a local of this test, so it is taken out of the repository before it goes.
    repository->Unregister(store);
}

// A loader given up while its worker sorts a large selection into groups: the worker holds its own copy of
// the selection and of the groups, so it never reads the loader or the abandoned routine.
TEST_F(AttributeLookupGroupLoaderTest, ALoaderThatGoesLeavesItsWorkerWithItsOwnData) {
    ASSERT_GT(Elements.size(), 256u);
    // Both live outside the lambdas because `start` fills them and `destroy` empties them.
    std::shared_ptr<AttributeLookupGroupLoader> loader;
    std::optional<core::Routine> routine;
    auto start = [&] {
        loader = std::make_shared<AttributeLookupGroupLoader>([](LookupResult) {}, Elements,
                                                              AttributeSource::Default, false, false);
        routine.emplace(loader->Execute());
        // A single step by hand, without the executor, leaves the routine suspended partway when
        // `destroy` is called.
        routine->Step();
    };
    auto destroy = [&] {
        // The routine goes before the loader, since the frame of a member routine refers to its
        // object.
        routine.reset();
        loader.reset();
    };
    testing::DestroyWhileQueued(start, destroy);
}

TEST_F(AttributeLookupGroupLoaderTest, ADamagedGroupFileGivesNoValuesAndTheOtherGroupsStillDo) {
    const auto file = Root() / "Data/attributeLookupGroups/2.bytes";
    // The bytes are saved before the file is overwritten, to be written back after the run.
    const auto original = testing::PackageWriter::ReadFile(file);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the loader reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a lookup group";
    // Without the reset the loader might be served a copy cached before the damage.
    platform::FileCacheManager::Reset();
    const auto damaged = ElementInGroup(2, 0);
    const auto intact = ElementInGroup(3, 0);
    std::optional<LookupResult> result;
    Package.Run(std::make_shared<AttributeLookupGroupLoader>([&](LookupResult r) { result = std::move(r); },
                                                             std::vector<ElementIdentifier>{damaged, intact},
                                                             AttributeSource::Default, false, false));
    // Restored ahead of the first ASSERT, because a failing ASSERT leaves the test at once and the
    // damaged file would stay behind.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
    ASSERT_TRUE(result);
    const auto plain = Plain(*result);
    // The damaged element must still have an entry, only an empty one: at() would throw if it were
    // missing.
    EXPECT_TRUE(plain.at(damaged).empty());
    EXPECT_EQ(plain.at(intact), Expected.at(intact));
    // Exactly one error for the two groups read: the damaged file is reported once and the intact
    // one not at all.
    EXPECT_EQ(Package.Env.Log->Texts(core::LogLevel::Error).size(), 1u);
}

// A package whose sheets come without lookup groups (the demo plant's do): a sheet element is answered with
// no looked-up values instead of the lookup failing.
TEST_F(AttributeLookupGroupLoaderTest, SheetElementsOfAPackageWithoutSheetLookupGroupsHaveNoValues) {
    // The test rests on this: with lookup groups for the sheets it would say nothing about the
    // case.
    ASSERT_FALSE(Package.Paths->HasAttributeLookupGroups(AttributeSource::SorviPid));
    (*Package.Keys)[AttributeSource::SorviPid].SetAvailableAttributes({"Tag"});
    const ElementIdentifier sheetElement(4, ElementSource::SorviPid);
    std::optional<LookupResult> result;
    Package.Run(std::make_shared<AttributeLookupGroupLoader>([&](LookupResult r) { result = std::move(r); },
                                                             std::vector<ElementIdentifier>{sheetElement},
                                                             AttributeSource::SorviPid, false, false));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), 1u);
    EXPECT_TRUE(result->at(sheetElement).empty());
    // No group file is even asked for, and no error is logged: missing sheet groups count as a
    // normal state, unlike the damaged file above.
    EXPECT_TRUE(Downloaders->Groups.empty());
    EXPECT_TRUE(Package.Env.Log->Texts(core::LogLevel::Error).empty());
}

}  // namespace
}  // namespace qzr::attributes
