// The mapping's tree object: showing switches its projection (a folder's show never opens picture
// spheres, showing a shown mapping changes nothing), project files bring orthogonal projections back
// shown and picture mappings hidden, copies get a mapping of their own, and an object without a mapping
// only renames itself.

#include <gtest/gtest.h>

#include "core/jobs/ExecutionController.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/ToolsInstaller.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/mapping/TwoDToThreeDObject.h"
#include "tools/mapping/TwoDToThreeDPersistenceManager.h"

namespace qzr::tools {
namespace {

using Entry = ProjectionMappingConfigurationEntry;

// Records what the controller asks of the mapper. Active holds the identifiers now projected,
// while Applied counts orthogonal projections only and never falls, so an unwanted second
// application shows up even after a removal.
struct CountingMapper : ITwoDToThreeDMapper {
    std::vector<core::Guid> Active;
    int Applied = 0;
    // Never yields a conversion; the tests load entries that already carry a configuration.
    std::optional<ProjectionConfiguration> Convert2DTo3DSpace(const Converter2DTo3DParameter&,
                                                              const Entry&) override {
        return std::nullopt;
    }
    bool ProjectionActive(const core::Guid& id) const override {
        return std::find(Active.begin(), Active.end(), id) != Active.end();
    }
    void ApplyOrthogonalProjection(const Entry& entry, float, const ProjectionConfiguration*) override {
        ++Applied;
        Active.push_back(entry.Identifier);
    }
    // Erases each occurrence of the identifier, so one removal is enough even after repeated
    // additions.
    void RemoveProjection(const core::Guid& id) override { std::erase(Active, id); }
    void AddProjection(const Entry& entry) override { Active.push_back(entry.Identifier); }
    void SetAlpha(const core::Guid&, float) override {}
};

// Runs tree objects against a real controller with a recording mapper. The services lambda
// captures the fixture, so objects made from it must not outlive the test.
class TwoDToThreeDObjectTest : public ::testing::Test {
protected:
    // The mapper must be in place before Loaded runs, because loading an active orthogonal mapping
    // applies its projection at once.
    void SetUp() override { controller->SetMapper(&mapper); }

    // A saved mapping of the given kind, read back as the project file loader does.
    std::shared_ptr<TwoDToThreeDObject> Loaded(MappingType type, bool active) {
        // A few picture bytes are enough, as nothing here decodes them; they let the copy test
        // compare the data.
        Entry entry(std::vector<std::uint8_t>{1, 2, 3}, std::nullopt);
        entry.Name = type == MappingType::Orthogonal ? "Plan" : "Photo";
        entry.ProjectionActive = active;
        auto& configuration = entry.ProjectionConfiguration.emplace();
        configuration.MappingType = type;
        configuration.MappedCoordinates = std::vector<MappedCoordinates>(3);
        // Going through the container also exercises the JSON writer and reader and the checks in
        // ParseContainer.
        const auto container = TwoDToThreeDPersistenceManager::ToContainer(entry);
        return std::dynamic_pointer_cast<TwoDToThreeDObject>(
            TwoDToThreeDObject::FromContainer(*container, services));
    }

    core::ExecutionController executor;
    // Declared before the controller, so that mapper and executor are destroyed after it.
    CountingMapper mapper;
    std::shared_ptr<TwoDToThreeDController> controller =
        std::make_shared<TwoDToThreeDController>(&executor, RegisteredMappingSources(), nullptr);
    // The objects reach this test's controller.
    const TwoDToThreeDObject::ServicesPtr services = std::make_shared<const TwoDToThreeDObject::Services>(
        TwoDToThreeDObject::Services{[this] { return controller.get(); }, {}, {}, {}});
};

TEST_F(TwoDToThreeDObjectTest, ProjectFilesBringOrthogonalProjectionsBackShownAndPicturesHidden) {
    const auto plan = Loaded(MappingType::Orthogonal, true);
    EXPECT_EQ(plan->Name(), "Plan");
    EXPECT_TRUE(plan->Shown());
    // One application shows that loading clears the stored flag and then really toggles; with the
    // flag left set, Show would return early and the count would be 0.
    EXPECT_EQ(mapper.Applied, 1);
    const auto photo = Loaded(MappingType::Picture, true);
    EXPECT_FALSE(photo->Shown()) << "a picture sphere is stored and read as hidden";
    // The hidden photo is still registered: hiding affects its flag, not its entry.
    EXPECT_EQ(controller->Configuration().Values.size(), 2u);
}

// Neither mapping starts active, so each count and flag below comes from the Show calls alone.
TEST_F(TwoDToThreeDObjectTest, ShowingFoldersAndShownMappings) {
    const auto plan = Loaded(MappingType::Orthogonal, false);
    const auto photo = Loaded(MappingType::Picture360, false);
    ASSERT_TRUE(plan->CurrentlyShowable());
    // A folder shows all: the plan's projection comes, the photo sphere stays off.
    plan->Show(true, true);
    photo->Show(true, true);
    EXPECT_TRUE(plan->Shown());
    EXPECT_FALSE(photo->Shown());
    plan->Show(true, false);
    EXPECT_TRUE(plan->Shown()) << "showing a shown mapping does not switch it off";
    // The first call applied the projection and the second returned early, so the count stays at
    // 1.
    EXPECT_EQ(mapper.Applied, 1);
    photo->Show(true, false);
    EXPECT_TRUE(photo->Shown());
    // Hiding the folder hides both.
    plan->Show(false, true);
    photo->Show(false, true);
    EXPECT_FALSE(plan->Shown());
    EXPECT_FALSE(photo->Shown());
    // Checks the mapper's side as well: the flags could read false while a projection was still in
    // place.
    EXPECT_TRUE(mapper.Active.empty());
}

// Covers the copy's independence from its original, then each operation on an object that has no
// entry.
TEST_F(TwoDToThreeDObjectTest, CopiesHaveTheirOwnMappingAndObjectsWithoutOneOnlyRename) {
    const auto plan = Loaded(MappingType::Orthogonal, true);
    auto copy = std::dynamic_pointer_cast<TwoDToThreeDObject>(plan->CreateCopy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "Copy of Plan");
    ASSERT_NE(copy->Mapping(), nullptr);
    EXPECT_NE(copy->Mapping(), plan->Mapping());
    EXPECT_NE(copy->Mapping()->Identifier, plan->Mapping()->Identifier);
    // The picture bytes have to survive the trip through JSON unchanged.
    EXPECT_EQ(copy->Mapping()->PictureFileData, plan->Mapping()->PictureFileData);
    EXPECT_FALSE(copy->Shown());
    copy->Rename("Second plan");
    EXPECT_EQ(copy->Mapping()->Name, "Second plan");
    copy->Dispose();
    // There were two entries, the plan's and the copy's; disposing the copy removes its own and
    // leaves the plan's.
    EXPECT_EQ(controller->Configuration().Values.size(), 1u);

    TwoDToThreeDObject empty(services);
    empty.Rename("Alone");
    EXPECT_EQ(empty.Name(), "Alone");
    // Without an entry Show returns before it reaches the controller, and Shown stays false.
    empty.Show(true, false);
    EXPECT_FALSE(empty.Shown());
    empty.Dispose();
    EXPECT_EQ(empty.DefaultName(), "choose name");
}

}  // namespace
}  // namespace qzr::tools
