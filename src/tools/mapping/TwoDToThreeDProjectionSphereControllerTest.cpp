// The spheres of mapped photos and panoramas: camera numbers, the camera and panorama made from a stored
// projection, the pictures a photo sphere reads, and the spheres the mapping controller makes, enters,
// leaves and forgets.

#include "tools/ToolsInstaller.h"
#include "tools/mapping/TwoDToThreeDProjectionSphereController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/picking/RaycastManager.h"
#include "tools/mapping/ExifTestSupport.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools {
namespace {

using Entry = ProjectionMappingConfigurationEntry;

// Each component has its own number, so a swapped axis shows in the checks. The tests expect a
// scale of 0.5 to give a field of view of 90 degrees, and 0.25 to give 45.
ProjectionConfiguration Stored(MappingType type) {
    ProjectionConfiguration c;
    c.MappingType = type;
    c.Scale = 0.5;
    c.Origin3d = {10, 20, 30};
    c.Rotation = {1, 2, 3};
    return c;
}

class TwoDToThreeDProjectionSphereControllerTest : public interaction::testing::InteractionTest {
protected:
    // The order matters: the sphere component takes the mapping and the service by reference, so
    // the service has to be on the scene object before the component is added.
    void SetUp() override {
        InteractionTest::SetUp();
        management = engine::SceneObject::Create("Spheres");
        service = management->AddComponent<ProjectionSphereController>(&Main(), rig.Selection, &raycasts,
                                                                       ProgramProjectionSphereServices());
        spheres = management->AddComponent<TwoDToThreeDProjectionSphereController>(mapping, *service);
        Frame();
    }
    // The configuration is written straight onto the entry after it was added, so adding it cannot
    // have seen a projection. A test that wants a sphere has to ask for one itself. The mapping
    // owns the entry; the tests hold only a reference.
    Entry& Photo(MappingType type) {
        Entry& entry =
            *mapping.AddProjectionConfigFileMapping(exiftest::Jpeg(std::nullopt, 640, 480), "photo");
        entry.ProjectionConfiguration = Stored(type);
        return entry;
    }
    // Entering a sphere may take several frames. This steps up to 60 frames of 0.1, 6.0 in all,
    // and stops early once the sphere is active; a sphere that never becomes active gives false,
    // not an endless loop.
    bool Entered(ProjectionSphere* sphere) {
        for (int i = 0; i < 60 && service->ActiveSphere() != sphere; ++i) {
            Frame(0.1);
        }
        return service->ActiveSphere() == sphere;
    }
    // Runs the generator to its end and copies each picture, so a test can count and compare the
    // pictures after the generator is gone.
    static std::vector<std::vector<std::uint8_t>> Walk(base::Generator<std::vector<std::uint8_t>> images) {
        std::vector<std::vector<std::uint8_t>> all;
        for (auto& bytes : images) {
            all.push_back(bytes);
        }
        return all;
    }

    // Held by value, so it exists before SetUp hands it to the sphere component by reference.
    TwoDToThreeDController mapping{nullptr, RegisteredMappingSources(), nullptr};
    interaction::RaycastManager raycasts;
    engine::SceneObject* management = nullptr;
    ProjectionSphereController* service = nullptr;
    TwoDToThreeDProjectionSphereController* spheres = nullptr;
};

TEST_F(TwoDToThreeDProjectionSphereControllerTest, CameraNumbersAreHandedOutOnceInOrder) {
    Entry& first = Photo(MappingType::Picture);
    Entry& second = Photo(MappingType::Picture);
    const std::int32_t a = spheres->TryAddCameraToConfigMapping(first);
    const std::int32_t b = spheres->TryAddCameraToConfigMapping(second);
    // Numbers run on for the whole program run, so tests that ran earlier may have used some. Only
    // a positive start and the step of one can be checked, not the values 1 and 2.
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(spheres->TryAddCameraToConfigMapping(first), a);
    Entry never;
    // Numbers start at 1, which leaves 0 free to mean that the entry never got one.
    EXPECT_EQ(spheres->CameraId(never), 0);
}

TEST_F(TwoDToThreeDProjectionSphereControllerTest, TheCameraAndThePanoramaOfAStoredProjection) {
    Entry& photo = Photo(MappingType::Picture);
    // The number is the caller's choice and goes into the definition unchanged; 7 was never handed
    // out to this entry. The null configuration selects the stored one.
    const auto camera = spheres->CreateCameraDefinition(7, photo, nullptr);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->Id, 7);
    EXPECT_FLOAT_EQ(camera->Camera.FieldOfView, 90.0F);
    EXPECT_EQ(camera->Dimensions.Width, 640);
    EXPECT_EQ(camera->Dimensions.Height, 480);
    EXPECT_DOUBLE_EQ(camera->Position.X, 10);
    EXPECT_DOUBLE_EQ(camera->Position.Y, 20);
    EXPECT_DOUBLE_EQ(camera->Position.Z, 30);
    // The stored rotation {1, 2, 3} is spread by axis: X becomes roll 1, Y pitch 2 and Z yaw 3.
    EXPECT_FLOAT_EQ(camera->Rotation.Pitch, 2);
    EXPECT_FLOAT_EQ(camera->Rotation.Yaw, 3);
    EXPECT_FLOAT_EQ(camera->Rotation.Roll, 1);

    // A preview's configuration wins over the stored one.
    ProjectionConfiguration preview = Stored(MappingType::Picture);
    preview.Scale = 0.25;
    // The entry still stores a scale of 0.5, which would give 90 degrees, so 45 can only come from
    // the preview.
    EXPECT_FLOAT_EQ(spheres->CreateCameraDefinition(1, photo, &preview)->Camera.FieldOfView, 45.0F);

    const auto panorama = spheres->CreatePanorama(photo, nullptr);
    EXPECT_EQ(panorama.ObjectUid, photo.Identifier);
    // The stored origin {10, 20, 30} is saved with Y and Z swapped. The rotation below keeps its
    // order, so the swap must not be applied to both.
    EXPECT_EQ(panorama.Position, (model::SerializationModel::Vector3D{10, 30, 20}));
    EXPECT_EQ(panorama.Rotation, (model::SerializationModel::Vector3D{1, 2, 3}));
    EXPECT_EQ(panorama.TextureId, -1);
    EXPECT_EQ(panorama.Name, "photo");
    EXPECT_EQ(panorama.PictureFileData, photo.PictureFileData);

    // Without EXIF size there is no camera.
    Entry drawing;
    drawing.Source = Entry::SourceType::Drawing;
    // The drawing does have a projection, so the missing picture size is what leaves it without a
    // camera, not a missing configuration.
    drawing.ProjectionConfiguration = Stored(MappingType::Picture);
    EXPECT_FALSE(spheres->CreateCameraDefinition(1, drawing, nullptr));
}

TEST_F(TwoDToThreeDProjectionSphereControllerTest, APhotoSphereReadsTheEntrysOwnBytes) {
    Entry& photo = Photo(MappingType::Picture);
    // Pictures are looked up by camera number, not by entry, so the entry needs its number before
    // its picture can be read.
    const auto images = Walk(spheres->GetCameraImage(spheres->TryAddCameraToConfigMapping(photo)));
    ASSERT_EQ(images.size(), 1U);
    EXPECT_EQ(images[0], *photo.PictureFileData);

    Entry& undefined = Photo(MappingType::Picture);
    // The bytes stay on the entry; only the source kind changes, and that alone must be enough to
    // yield no picture.
    undefined.Source = Entry::SourceType::Undefined;
    EXPECT_TRUE(Walk(spheres->GetCameraImage(spheres->TryAddCameraToConfigMapping(undefined))).empty());
    EXPECT_TRUE(Walk(spheres->GetCameraImage(999999)).empty()) << "an unknown camera has no picture";
}

TEST_F(TwoDToThreeDProjectionSphereControllerTest,
       AStoredPhotoMappingIsASphereTheMappingEntersLeavesAndForgets) {
    Entry& photo = Photo(MappingType::Picture);
    // Stored mappings read from a file get their sphere as they are added.
    auto loaded = std::make_unique<Entry>(
        *mapping.AddProjectionConfigFileMapping(exiftest::Jpeg(std::nullopt, 320, 240), "loaded"));
    // Has to be set before the entry is handed over, because the sphere is made during the adding
    // and needs a stored projection.
    loaded->ProjectionConfiguration = Stored(MappingType::Picture);
    // The move empties the local pointer, so from here on the entry is reached through the
    // returned reference.
    Entry& fromFile = mapping.AddLoadedMapping(std::move(loaded));
    ASSERT_NE(spheres->Sphere(spheres->CameraId(fromFile)), nullptr);

    spheres->AddPictureProjectionSphere(photo);
    auto* sphere = dynamic_cast<PictureProjectionSphere*>(spheres->Sphere(spheres->CameraId(photo)));
    ASSERT_NE(sphere, nullptr);
    // Being in the service's list exactly once shows that making the sphere also registered it,
    // without a duplicate.
    EXPECT_EQ(std::count(service->Spheres().begin(), service->Spheres().end(), sphere), 1);
    EXPECT_EQ(sphere->Name(), "photo");
    EXPECT_FLOAT_EQ(sphere->Camera().Camera.FieldOfView, 90.0F);

    // Storing again moves the same sphere to the new camera.
    photo.ProjectionConfiguration->Scale = 0.25;
    spheres->AddPictureProjectionSphere(photo);
    // The entry keeps its camera number, and the sphere is found again under it. A second sphere
    // here would leave the first one behind in the service.
    EXPECT_EQ(spheres->Sphere(spheres->CameraId(photo)), sphere);
    EXPECT_FLOAT_EQ(sphere->Camera().Camera.FieldOfView, 45.0F);

    // Showing the mapping enters its sphere; showing it again leaves and hides it.
    mapping.ToggleProjection(&photo, false);
    EXPECT_TRUE(photo.ProjectionActive);
    EXPECT_TRUE(Entered(sphere));
    EXPECT_EQ(spheres->GetActiveProjectionSphereConfig(), &photo);
    mapping.ToggleProjection(&photo, false);
    EXPECT_FALSE(photo.ProjectionActive);
    // No frame is run before this check: leaving takes effect at once, while entering may need
    // several frames.
    EXPECT_EQ(service->ActiveSphere(), nullptr);
    // Leaving only turns the renderer off. The sphere object stays, so the pointer can still be
    // used here and the sphere entered again below.
    EXPECT_FALSE(sphere->Renderer->enabled());
    EXPECT_EQ(spheres->GetActiveProjectionSphereConfig(), nullptr);

    // Deleting the mapping takes its sphere out of the service and the history.
    mapping.ToggleProjection(&photo, false);
    ASSERT_TRUE(Entered(sphere));
    mapping.DisposeMappingEntry(&photo);
    Frame();
    EXPECT_EQ(service->ActiveSphere(), nullptr);
    // After the disposal the sphere pointer serves only as an address to compare with; it must not
    // be dereferenced any more.
    EXPECT_EQ(std::count(service->RecentSpheres.begin(), service->RecentSpheres.end(), sphere), 0);
    EXPECT_EQ(service->Spheres().size(), 1U) << "only the loaded mapping's sphere is left";

    // Disposing an entry that never had a sphere changes nothing.
    Entry never;
    spheres->DisposeProjectionSphere(never);
    EXPECT_EQ(service->Spheres().size(), 1U);
}

TEST_F(TwoDToThreeDProjectionSphereControllerTest, PanoramaMappingsNeedAPictureAndReportOnlyANewSphere) {
    Entry& empty = Photo(MappingType::Picture360);
    // Only the picture goes; the projection stays, so the refusal below is due to the missing
    // picture.
    empty.PictureFileData.reset();
    EXPECT_FALSE(spheres->ActivateSphereProjectionForConfig(empty));
    EXPECT_FALSE(empty.ProjectionConfiguration) << "the mapping without a picture is dropped";

    Entry& panorama = Photo(MappingType::Picture360);
    // True means that a new sphere was made. The entry also gets its camera number on the way,
    // which the lookup below relies on.
    EXPECT_TRUE(spheres->ActivateSphereProjectionForConfig(panorama));
    ProjectionSphere* sphere = spheres->Sphere(spheres->CameraId(panorama));
    ASSERT_NE(dynamic_cast<PanoramaProjectionSphere*>(sphere), nullptr);
    EXPECT_TRUE(Entered(sphere));
    // The sphere is hidden but kept under its camera number, which is why the next activation
    // finds it instead of making another.
    spheres->DeactivateProjection(panorama);
    EXPECT_FALSE(sphere->Renderer->enabled());
    // The sphere exists now: it is shown and entered again, but not reported as new.
    EXPECT_FALSE(spheres->ActivateSphereProjectionForConfig(panorama));
    EXPECT_TRUE(sphere->Renderer->enabled());
    EXPECT_TRUE(Entered(sphere));
}

}  // namespace
}  // namespace qzr::tools
