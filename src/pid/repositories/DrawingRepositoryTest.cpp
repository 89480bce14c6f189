#include "pid/repositories/DrawingRepository.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {
namespace {

// A transfer that never ends, so a load waits on it for as long as the test likes.
class PendingDownloader final : public platform::IFileDownloader {
public:
    void Init(const std::string&) override {}
    void Init(std::shared_ptr<platform::RequestPath> path) override { _path = std::move(path); }
    shared::ChunkedData Buffer() const override { return {}; }
    bool IsDone() const override { return false; }
    std::string Text() const override { return {}; }
    std::optional<std::string> ErrorMessage() const override { return std::nullopt; }
    std::string Url() const override { return _path ? _path->Url : std::string(); }
    std::shared_ptr<platform::RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override { return 0; }

private:
    std::shared_ptr<platform::RequestPath> _path;
};

class PendingDownloaderFactory final : public platform::IFileDownloaderFactory {
public:
    std::shared_ptr<platform::IFileDownloader> Create() override {
        return std::make_shared<PendingDownloader>();
    }
};

// A repository that goes while its mapping still downloads takes its load with it: the load works on the
// repository and must never step again.
TEST(DrawingRepositoryTest, ARepositoryThatGoesWhileLoadingEndsItsLoad) {
    core::ExecutionController executor;
    const auto downloads = std::make_shared<PendingDownloaderFactory>();
    const auto paths = std::make_shared<model::ModelFilePathProvider>("file:///nowhere/");
    const auto master = testsupport::MakeMaster({});
    for (const bool sheets : {false, true}) {
        std::unique_ptr<DrawingRepository> repository =
            sheets ? std::make_unique<SorviPidRepository>(downloads, paths, master)
                   : std::make_unique<DrawingRepository>(downloads, paths, master);
        repository->Start();
        EXPECT_EQ(executor.RoutineCount(), 1U) << sheets;
        repository.reset();
        EXPECT_EQ(executor.RoutineCount(), 0U) << sheets;
        executor.Step();
    }
}

// The drawings of the mapping's objects, whether the plant holds them (kept by row) or not (kept by GUID):
// each object finds its own, the objects come back in the mapping's order, and a table made without a
// storage finds every object by its GUID.
TEST(DrawingRepositoryTest, ObjectsFindTheirDrawingsWhetherThePlantHoldsThemOrNot) {
    core::ExecutionController executor;
    const auto guid = [](std::uint64_t n) { return core::Guid::FromHalves(n, n * 7 + 1); };
    // Rows 0-4 hold GUIDs 10-14.
    const auto master = testsupport::MakeMaster({guid(10), guid(11), guid(12), guid(13), guid(14)});
    auto mapping = std::make_shared<DrawingObjectMapping>();
    for (int d = 0; d < 3; ++d) {
        auto drawing = std::make_shared<DrawingElement>();
        drawing->FileName = "D-" + std::to_string(d) + ".pdf";
        mapping->Drawings.push_back(drawing);
    }
    // In this order: held, not held, held with two drawings, held with none, not held, held.
    const std::vector<std::pair<std::uint64_t, std::vector<std::int32_t>>> objects = {
        {13, {1}}, {99, {0}}, {10, {0, 1}}, {14, {}}, {5, {2, 0}}, {12, {0}}};
    for (const auto& [n, drawings] : objects) {
        mapping->Mapping[guid(n)] = drawings;
    }
    const auto paths = std::make_shared<model::ModelFilePathProvider>("file:///nowhere/");
    DrawingRepository repository(std::make_shared<PendingDownloaderFactory>(), paths, master);
    repository.SetDrawingMapping(mapping);
    ASSERT_EQ(repository.GetDrawings().size(), 3U);
    const auto drawing0 = repository.GetDrawings()[0];
    const auto threeD = [](std::int32_t row) {
        return model::elements::ElementIdentifier(row, model::elements::ElementSource::ThreeD);
    };
    const std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> expected = {
        {0, {0, 1}}, {1, {}}, {2, {0}}, {3, {1}}, {4, {}}};
    for (const auto& [row, drawings] : expected) {
        EXPECT_EQ(repository.GetDrawingIdsForUid(threeD(row)), drawings) << row;
    }
    EXPECT_EQ(repository.GetAllObjectsWithDrawings(),
              (std::vector<model::elements::ElementIdentifier>{threeD(3), threeD(0), threeD(4), threeD(2)}));
    EXPECT_EQ(repository.GetObjectIds(*drawing0),
              (std::vector<model::elements::ElementIdentifier>{threeD(0), threeD(2)}));

    model::GuidLinkList<std::int32_t> list;
    for (const auto& [n, drawings] : objects) {
        list.Add(guid(n), drawings);
    }
    const auto& storage = master->GetThreeDElementStorage();
    for (const auto* made : {&storage, static_cast<const model::elements::ElementStorage*>(nullptr)}) {
        const ObjectDrawingTable table(list, made);
        ASSERT_EQ(table.size(), objects.size());
        for (std::size_t at = 0; at < objects.size(); ++at) {
            const auto& [n, drawings] = objects[at];
            const auto found = table.Find(guid(n), made);
            EXPECT_EQ(std::vector<std::int32_t>(found.begin(), found.end()), drawings) << n;
            const auto values = table.ValuesOf(at);
            EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.end()), drawings) << n;
            model::elements::ElementIdentifier element;
            EXPECT_EQ(table.ElementAt(at, storage, element), n >= 10 && n <= 14) << n;
            if (n >= 10 && n <= 14) {
                EXPECT_EQ(element, threeD(static_cast<std::int32_t>(n - 10))) << n;
            }
        }
        EXPECT_TRUE(table.Find(guid(11), made).empty());
        EXPECT_TRUE(table.Find(guid(6), made).empty());
    }
}

}  // namespace
}  // namespace qzr::pid
