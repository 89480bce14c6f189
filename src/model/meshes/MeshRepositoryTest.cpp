#include "model/meshes/MeshRepository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "core/messages/MessageManager.h"
#include "core/text/Format.h"
#include "model/meshes/AspectController.h"

#include "model/files/ProceduralMeshCache.h"
#include "model/meshes/MeshStreamingTestSupport.h"
#include "testing/core/OwnerTeardown.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::model::meshes {
namespace {

using streaming::MeshIdentifier;
using streaming::NodeType;
using test::ChangeType;

class MeshRepositoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        _root =
            std::filesystem::temp_directory_path() / ("qzr-mesh-repository-" + std::to_string(::getpid()));
        testing::SamplePackage::Write(testing::SamplePlant::Build(), _root);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(_root); }

    std::shared_ptr<MeshRepository> Repository() {
        return std::make_shared<MeshRepository>(fixture.Octree, fixture.Elements,
                                                std::make_shared<ProceduralMeshCache>(fixture.Storage),
                                                nullptr, fixture.Sources());
    }

    static std::filesystem::path _root;
    test::StreamingFixture fixture{_root, testing::PackageWriter(_root).Prefix()};
};

std::filesystem::path MeshRepositoryTest::_root;

TEST_F(MeshRepositoryTest, StreamsEveryPartOfThePlantFromAFolder) {
    const auto wanted = fixture.AllParts(0);
    ASSERT_GT(wanted.size(), 100U);
    const auto changes = fixture.RunUpdate(Repository(), wanted);
    std::map<NodeType, int> byType;
    std::unordered_set<MeshIdentifier> created;
    for (const auto& change : changes) {
        ASSERT_EQ(change.Type, ChangeType::Create);
        const auto& result = change.CreateParameters;
        EXPECT_TRUE(created.insert(result.MeshIdentifier).second);
        ASSERT_NE(result.MeshGroup, nullptr);
        EXPECT_GT(result.MeshGroup->TrianglesCount(), 0);
        const auto type =
            fixture.Elements->GetElementProperties(result.MeshIdentifier.PartIdentifier.ElementIdentifier)
                .GetPartInfo(result.MeshIdentifier.PartIdentifier.PartId)
                .NodeType();
        ++byType[type];
        if (type == NodeType::Procedural) {
            ASSERT_NE(result.ShapeDefinitions, nullptr);
            EXPECT_EQ(result.ShapeDefinitions->size(), result.MeshGroup->Meshes().size());
        } else {
            EXPECT_EQ(result.ShapeDefinitions, nullptr);
        }
    }
    EXPECT_EQ(created.size(), wanted.size());
    EXPECT_GT(byType[NodeType::Procedural], 0);
    EXPECT_GT(byType[NodeType::Mesh], 0);
}

// A package of our own per test, so that a test may damage its files.
class MeshRepositoryFailureTest : public ::testing::Test {
protected:
    MeshRepositoryFailureTest() { testing::SamplePackage::Write(testing::SamplePlant::Build(), root); }
    ~MeshRepositoryFailureTest() override { std::filesystem::remove_all(root); }

    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("qzr-mesh-repository-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(MeshRepositoryFailureTest, AMissingOrDamagedNodeFileIsLoggedAndItsPartsStayUnloaded) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        {"damaged",
         [](const std::filesystem::path& file) {
             auto bytes = testing::PackageWriter::ReadFile(file);
             bytes.resize(bytes.size() / 2);
             std::ofstream(file, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
         }},
        {"empty",
         [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc); }},
    };
    for (const auto& c : cases) {
        testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
        test::StreamingFixture fixture(root, testing::PackageWriter(root).Prefix());
        const auto wanted = fixture.AllParts(0);
        // The parts of procedural node 0.
        std::unordered_set<MeshIdentifier> inNode;
        for (const auto& id : wanted) {
            const auto node = fixture.Elements->GetElementProperties(id.PartIdentifier.ElementIdentifier)
                                  .GetPartNodeIdentifier(id.PartIdentifier.PartId, 0);
            if (node.NodeType == NodeType::Procedural && node.NodeId == 0) {
                inNode.insert(id);
            }
        }
        ASSERT_FALSE(inNode.empty());
        c.damage(root / "Data/proceduralNodes/0.bytes");

        auto repository = std::make_shared<MeshRepository>(
            fixture.Octree, fixture.Elements, std::make_shared<ProceduralMeshCache>(fixture.Storage), nullptr,
            fixture.Sources());
        int missingReports = 0;
        repository->SetMissingMeshesHandler([&] { ++missingReports; });
        const auto changes = fixture.RunUpdate(repository, wanted);
        std::size_t created = 0;
        for (const auto& change : changes) {
            ASSERT_EQ(change.Type, ChangeType::Create) << c.name;
            EXPECT_FALSE(inNode.contains(change.CreateParameters.MeshIdentifier)) << c.name;
            ++created;
        }
        EXPECT_EQ(created, wanted.size() - inNode.size()) << c.name;
        EXPECT_EQ(missingReports, 1) << c.name;
        EXPECT_EQ(
            fixture.Env.Log->Count(core::LogLevel::Error,
                                   core::Format("MeshRepository was unable to download all requested meshes "
                                                "({0} of {1} downloaded)",
                                                created, wanted.size())),
            1)
            << c.name;
        if (c.name == "damaged") {
            // The failure names the node file.
            EXPECT_EQ(fixture.Env.Log->Count(core::LogLevel::Error, "The node file "), 1);
            EXPECT_EQ(fixture.Env.Log->Count(core::LogLevel::Error, "proceduralNodes/0.bytes is damaged: "),
                      1);
        }
        if (c.name == "empty") {
            EXPECT_EQ(fixture.Env.Log->Count(core::LogLevel::Error, "proceduralNodes/0.bytes is empty"), 1);
        }
    }
}

TEST_F(MeshRepositoryTest, ServesRepeatedRequestsFromItsCachesWithoutTheFiles) {
    auto repository = Repository();
    repository->MeshMemoryCacheForTests().SetMaxValue(0);
    repository->RepositoryNodeCacheForTests().SetMaxValue(std::int64_t{1} << 40);
    const auto wanted = fixture.AllParts(1);
    const auto first = fixture.RunUpdate(repository, wanted);
    EXPECT_GT(repository->RepositoryNodeCacheForTests().Count(), 0U);
    EXPECT_EQ(repository->MeshMemoryCacheForTests().Count(), 0U);

    // The node cache alone serves a second run: nothing is read from the package.
    for (const char* folder : {"Data/lod1nodes", "Data/proceduralNodes"}) {
        std::filesystem::rename(_root / folder, _root / (std::string(folder) + ".away"));
    }
    const auto second = fixture.RunUpdate(repository, wanted);
    for (const char* folder : {"Data/lod1nodes", "Data/proceduralNodes"}) {
        std::filesystem::rename(_root / (std::string(folder) + ".away"), _root / folder);
    }
    EXPECT_EQ(second.size(), first.size());

    repository->MeshMemoryCacheForTests().SetMaxValue(std::int64_t{1} << 40);
    repository->RepositoryNodeCacheForTests().SetMaxValue(0);
    fixture.RunUpdate(repository, wanted);
    const auto third = fixture.RunUpdate(repository, wanted);
    ASSERT_EQ(third.size(), first.size());
    EXPECT_EQ(repository->MeshMemoryCacheForTests().Count(), first.size());
}

TEST_F(MeshRepositoryTest, AnUpdateRunKeepsLoadedLevelsReplacesOthersAfterTheirSuccessorAndDeletesTheRest) {
    const auto all = fixture.AllParts(0);
    ASSERT_GE(all.size(), 3U);
    const MeshIdentifier kept = all[0];
    const MeshIdentifier replaced(all[1].PartIdentifier, 1);
    const MeshIdentifier dropped = all[2];
    auto loaded = std::make_shared<streaming::LoadedMeshParts>();
    // The one kept has a record; the other two are levels that draw nothing, booked as bits.
    loaded->Drawn()[kept.PartIdentifier].emplace_back(kept, nullptr, nullptr);
    loaded->NothingDrawn().Add(replaced.PartIdentifier, replaced.Lod);
    loaded->NothingDrawn().Add(dropped.PartIdentifier, dropped.Lod);

    const auto changes = fixture.RunUpdate(Repository(), {kept, all[1]}, loaded);
    ASSERT_EQ(changes.size(), 3U);
    EXPECT_EQ(changes[0].Type, ChangeType::Delete);
    EXPECT_EQ(changes[0].DeleteParameters, dropped);
    EXPECT_EQ(changes[1].Type, ChangeType::Create);
    EXPECT_EQ(changes[1].CreateParameters.MeshIdentifier, all[1]);
    EXPECT_EQ(changes[2].Type, ChangeType::Delete);
    EXPECT_EQ(changes[2].DeleteParameters, replaced);
}

// A run applies its changes as it makes them, at most MaxChangesPerStep + 1 a frame, so that dropping a
// large part of the plant leaves the view responsive; every change still arrives, in order.
TEST_F(MeshRepositoryTest, ARunAppliesItsChangesInStepsOfAtMostTheLimit) {
    const std::int32_t count = 2 * GetVisibleMeshes::MaxChangesPerStep + 500;
    auto loaded = std::make_shared<streaming::LoadedMeshParts>();
    for (std::int32_t i = 0; i < count; ++i) {
        const streaming::PartIdentifier part(elements::ElementIdentifier(i, elements::ElementSource::ThreeD),
                                             0);
        loaded->Drawn()[part].emplace_back(MeshIdentifier(part, 0), nullptr, nullptr);
    }
    test::RecordingChangeTarget target;
    GetVisibleMeshes run(std::make_shared<test::FixedLoadOrder>(std::vector<MeshIdentifier>{}), loaded,
                         Repository(), target, std::make_shared<core::CancellationToken>(),
                         math::types::Vector3(), streaming::FrustumPlanes{});
    const auto handle = core::ExecutionController::StartRoutine(run.LoadVisibleMeshes());
    std::size_t seen = 0;
    std::size_t most = 0;
    int framesWithChanges = 0;
    EXPECT_TRUE(fixture.Env.RunUntil([&] {
        const std::size_t now = target.Changes.size();
        most = std::max(most, now - seen);
        framesWithChanges += now > seen ? 1 : 0;
        seen = now;
        return !fixture.Env.Executor.IsRunning(handle);
    }));
    ASSERT_EQ(target.Changes.size(), static_cast<std::size_t>(count));
    EXPECT_LE(most, static_cast<std::size_t>(GetVisibleMeshes::MaxChangesPerStep) + 1);
    EXPECT_GE(framesWithChanges, 3);
    std::unordered_set<MeshIdentifier> deleted;
    for (const auto& change : target.Changes) {
        ASSERT_EQ(change.Type, ChangeType::Delete);
        deleted.insert(change.DeleteParameters);
    }
    EXPECT_EQ(deleted.size(), static_cast<std::size_t>(count));
}

// Hands out its first levels, then holds the rest back until it is let go.
class HeldBackLoadOrder final : public streaming::IMeshLoadOrderCalculator {
public:
    HeldBackLoadOrder(std::vector<MeshIdentifier> ids, std::size_t first)
        : _ids(std::move(ids)), _first(first) {}
    base::Generator<MeshIdentifier> GetMeshesToLoad(math::types::Vector3, streaming::FrustumPlanes) override {
        for (std::size_t i = 0; i < _ids.size(); ++i) {
            if (i == _first) {
                std::unique_lock lock(_mutex);
                _changed.wait(lock, [this] { return _letGo; });
            }
            co_yield _ids[i];
        }
    }
    void LetGo() {
        {
            const std::lock_guard lock(_mutex);
            _letGo = true;
        }
        _changed.notify_all();
    }

private:
    std::vector<MeshIdentifier> _ids;
    std::size_t _first;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _letGo = false;
};

// Records the changes and keeps the loaded map as the mesh controller does.
class LoadingChangeTarget final : public streaming::IMeshChangeTarget {
public:
    void CreateMesh(const streaming::MeshRequestResult& level) override {
        Recorded.CreateMesh(level);
        Loaded->Drawn()[level.MeshIdentifier.PartIdentifier].emplace_back(level.MeshIdentifier, nullptr,
                                                                          nullptr);
    }
    void DeleteMesh(const MeshIdentifier& id) override {
        Recorded.DeleteMesh(id);
        Loaded->Drawn().erase(id.PartIdentifier);
    }
    test::RecordingChangeTarget Recorded;
    std::shared_ptr<streaming::LoadedMeshParts> Loaded = std::make_shared<streaming::LoadedMeshParts>();
};

// The first run over a plant applies its nearest levels while the rest are still being chosen, and ends
// with every wanted level created once and none deleted, also when the repository has the first ones
// cached; cancelled while the rest are held back, it ends with the first ones alone.
TEST_F(MeshRepositoryTest, AFirstRunAppliesItsFirstLevelsBeforeTheRestAreChosen) {
    struct Case {
        const char* name;
        bool cached;
        bool cancelled;
    };
    const auto wanted = fixture.AllParts(0);
    constexpr std::size_t kFirst = 10;
    ASSERT_GT(wanted.size(), 3 * kFirst);
    for (const Case& c :
         {Case{"cold", false, false}, Case{"cached", true, false}, Case{"cancelled", false, true}}) {
        SCOPED_TRACE(c.name);
        auto repository = Repository();
        repository->MeshMemoryCacheForTests().SetMaxValue(std::int64_t{1} << 40);
        if (c.cached) {
            fixture.RunUpdate(repository, wanted);
        }
        auto order = std::make_shared<HeldBackLoadOrder>(wanted, kFirst);
        LoadingChangeTarget target;
        auto token = std::make_shared<core::CancellationToken>();
        GetVisibleMeshes run(order, target.Loaded, repository, target, token, math::types::Vector3(),
                             streaming::FrustumPlanes{});
        run.SetLeadLevelsForTests(kFirst);
        const auto handle = core::ExecutionController::StartRoutine(run.LoadVisibleMeshes());
        const bool firstArrived =
            fixture.Env.RunUntil([&] { return target.Recorded.Changes.size() == kFirst; });
        if (c.cancelled) {
            token->Cancel = true;
        }
        order->LetGo();
        ASSERT_TRUE(firstArrived);
        ASSERT_TRUE(fixture.Env.RunUntil([&] { return !fixture.Env.Executor.IsRunning(handle); }));

        std::unordered_set<MeshIdentifier> created;
        for (const auto& change : target.Recorded.Changes) {
            ASSERT_EQ(change.Type, ChangeType::Create);
            EXPECT_TRUE(created.insert(change.CreateParameters.MeshIdentifier).second);
        }
        const std::size_t expected = c.cancelled ? kFirst : wanted.size();
        EXPECT_EQ(created.size(), expected);
        for (std::size_t i = 0; i < expected; ++i) {
            EXPECT_TRUE(created.contains(wanted[i]));
        }
    }
}

TEST_F(MeshRepositoryTest, AspectSwitchesAreAnnouncedAndUnknownAspectsFollowTheLastSwitchOfAll) {
    core::MessageManager messages;
    AspectController aspects(*fixture.Octree, &messages);
    int sent = 0;
    core::Lifetime owner;
    messages.Register<AspectController*>(core::MessageType::ActiveAspectsChanged, owner.Token(),
                                         [&](AspectController* const& sender, const core::MessageInfo&) {
                                             EXPECT_EQ(sender, &aspects);
                                             ++sent;
                                         });
    const auto numbers = aspects.GetAllAspects();
    ASSERT_FALSE(numbers.empty());
    const std::int32_t first = numbers.front();
    std::string upper = aspects.GetAspectName(first);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return std::toupper(ch); });
    EXPECT_EQ(aspects.GetAspectValue(upper), first);
    EXPECT_TRUE(aspects.IsAspectEnabled(first));

    aspects.SetAspectState(first, true);  // unchanged, still announced
    aspects.SetAspectState(first, false);
    EXPECT_FALSE(aspects.IsAspectEnabled(first));
    EXPECT_TRUE(aspects.IsAspectEnabled(-5));
    aspects.SetAllAspectStates(false);
    for (std::int32_t aspect : {first, -5, 1 << 20}) {
        EXPECT_FALSE(aspects.IsAspectEnabled(aspect)) << aspect;
    }
    EXPECT_EQ(sent, 3);
}

TEST_F(MeshRepositoryTest, ACancelledRunEndsWithoutChanges) {
    auto token = std::make_shared<core::CancellationToken>();
    token->Cancel = true;
    EXPECT_TRUE(fixture.RunUpdate(Repository(), fixture.AllParts(0), nullptr, token).empty());
}

// Stands for the mesh controller's shape storage: counts the calls that arrive once it is gone.
class CountingShapes final : public streaming::IShapeStorage {
public:
    std::shared_ptr<const streaming::ShapeList> GetShapeDefinitions(
        const streaming::PartIdentifier&) const override {
        if (!alive) {
            ++callsAfterGone;
        }
        return nullptr;
    }
    std::atomic<bool> alive{true};
    mutable std::atomic<int> callsAfterGone{0};
};

// A stream cancelled and destroyed with the repository while its planning or cache job waits for a worker
// or runs: the job must not go on against the repository or the shape storage once they are gone.
TEST_F(MeshRepositoryTest, DestroyingTheRepositoryStopsItsPlanningAndCacheJobs) {
    CountingShapes shapes;
    std::shared_ptr<MeshRepository> repository;
    std::optional<base::Generator<std::optional<streaming::MeshRequestResult>>> planning;
    std::optional<base::Generator<std::optional<streaming::MeshRequestResult>>> meshes;
    auto requests = [this] {
        auto set = std::make_shared<streaming::MeshIdentifierSet>();
        for (const MeshIdentifier& id : fixture.AllParts(0)) {
            set->Add(id);
        }
        return set;
    };
    auto make = [&] {
        shapes.alive = true;
        repository = std::make_shared<MeshRepository>(
            fixture.Octree, fixture.Elements, std::make_shared<ProceduralMeshCache>(fixture.Storage),
            std::shared_ptr<const streaming::IShapeStorage>(std::shared_ptr<const void>(), &shapes),
            fixture.Sources());
    };
    auto startPlanning = [&] {
        make();
        planning.emplace(repository->RequestMeshesInputData(requests(), nullptr));
        planning->begin();
    };
    auto startCacheLookup = [&] {
        make();
        meshes.emplace(repository->RequestMeshes(requests(), nullptr));
        meshes->begin();
    };
    auto destroy = [&] {
        planning.reset();
        meshes.reset();
        repository.reset();
        shapes.alive = false;
    };
    testing::DestroyWhileQueued(startPlanning, destroy);
    testing::DestroyWhileRunning(
        startPlanning, [] {}, destroy);
    testing::DestroyWhileQueued(startCacheLookup, destroy);
    testing::DestroyWhileRunning(
        startCacheLookup, [] {}, destroy);
    EXPECT_EQ(shapes.callsAfterGone.load(), 0);
}

}  // namespace
}  // namespace qzr::model::meshes
