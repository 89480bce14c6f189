/*
 * Exercises ModelTextureController and PanoramaProjectionController against the demo plant, with a
 * TextureController as the registry they draw on. SetUp gives that registry one flat and one cube
 * texture and picks two element GUIDs. The tests then add a source as a component, run one frame
 * so that it initialises, and look up the texture identifiers it made. Geometry is imitated by
 * invoking the MeshController created and deleted events by hand, which switch the identifiers'
 * Enabled flag. Changes that reach a texture's state later are awaited by running frames.
 */
#include "model/render/TextureSources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/ElementStorage.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/MeshController.h"
#include "model/render/TextureController.h"
#include "shared/images/ImageCodec.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::model::render {
namespace {

namespace SM = SerializationModel;

std::vector<std::uint8_t> Png(int width, int height) {
    shared::Image image;
    image.width = width;
    image.height = height;
    // The cast comes first so that the product is computed as size_t. Png(4, 2) fills 4 * 2 * 4 =
    // 32 bytes, alpha included, with 99.
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 99);
    return shared::ImageCodec::EncodePng(image);
}

// The demo plant's elements and a registry with one flat and one cube texture of its own.
class TextureSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown sets this back to null, so the device does not stay current for the next test.
        engine::GraphicsDevice::setCurrent(device);
        management = engine::SceneObject::Create("Management");
        registry = management->AddComponent<TextureController>(
            nullptr, TextureController::Services{nullptr, nullptr, &executor, {}});
        Frame();
        // Replaces the conversion to cube faces: whatever the input, it delivers one level with a
        // single 2 x 2 frame on PositiveX. It calls done before returning, and it advances the
        // caller's counter by reference, so the level's FileId equals the counter's new value.
        registry->SetCubeImageBuilder([](std::span<const std::uint8_t>, SM::TextureProjectionType,
                                         std::int32_t& next, const TextureController::LevelCallback& done) {
            SM::TextureFrameCollection frames;
            frames.Frames.push_back({Png(2, 2), SM::CubemapFace::PositiveX});
            SM::TextureLodInfo level;
            level.Width = level.Height = 2;
            level.FrameCount = 1;
            level.FileId = ++next;
            done(std::move(frames), level);
        });
        flat = registry->Add2DTexture(Png(4, 2));
        cube = registry->AddProjectionTexture(Png(4, 2), SM::TextureProjectionType::Cube);
        // A tank of one part, and an element of two.
        for (const auto& object : testing::SamplePlant::Build().Objects) {
            elements::ElementProperties properties;
            // Objects without element properties are passed over, so a GUID chosen below is one
            // the element tables know.
            if (!tables.Elements->TryGetElementProperties(object.Uid, properties)) {
                continue;
            }
            if (object.Name == "T-201") {
                tank = object.Uid;
            } else if (!multiPart && properties.PartsCount() == 2) {
                // The first two-part element that is not the tank is kept; later ones do not
                // replace it.
                multiPart = object.Uid;
            }
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // multiPart without checking it.
        ASSERT_TRUE(multiPart.has_value());
    }
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    void Frame() {
        // The clock moves on before the frame runs. The executor is the one handed to the registry
        // in SetUp, so the frame and the registry share it.
        clock.Advance(0.3);
        engine::Application::Frame(executor);
    }
    // The registry decodes on workers, in real time: frames run until the condition holds, a minute at most.
    void FramesUntil(const std::function<bool()>& done) {
        // Running out of time is silent, the loop just ends. That is why callers state the same
        // condition again as an expectation afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    elements::ElementIdentifier Id(const core::Guid& uid) const {
        elements::ElementIdentifier id;
        // A GUID without an identifier fails the test but does not stop it; the default identifier
        // is then returned.
        EXPECT_TRUE(tables.Elements->TryGetElementStorageIdentifier(uid, id));
        return id;
    }

    // Members are destroyed in reverse order, so the scene goes before the tables, device,
    // executor and clock. The registry was given the executor's address.
    testing::TestClock clock;
    core::ExecutionController executor;
    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    test::DemoPlantTables tables;
    engine::Scene scene;
    engine::SceneObject* management = nullptr;
    TextureController* registry = nullptr;
    std::int32_t flat = 0;
    std::int32_t cube = 0;
    core::Guid tank;
    std::optional<core::Guid> multiPart;
};

TEST_F(TextureSourcesTest, MappedPartsGetUsesThatFollowTheirElementsGeometry) {
    auto collection = std::make_shared<SM::TextureCollection>();
    SM::Texture texture;
    texture.TextureId = flat;
    texture.Mapping[*multiPart] = {0, 1, 7};       // it has no part 7
    texture.Mapping[core::Guid::NewGuid()] = {0};  // no element of the plant
    collection->Textures.push_back(texture);
    // Part 1 is mapped a second time, to the same texture. The test therefore shows that the
    // repeat is reported, not which of the two mappings is kept.
    SM::Texture again;
    again.TextureId = flat;
    again.Mapping[*multiPart] = {1};
    collection->Textures.push_back(again);
    SM::Texture unknown;
    unknown.TextureId = 999;
    // The tank does exist, so the null found for it below is due to the texture id and not to the
    // element.
    unknown.Mapping[tank] = {0};
    collection->Textures.push_back(unknown);

    // Capturing starts before the source is added, because the warning comes while it initialises.
    testing::ScopedLogCapture log;
    auto* source = management->AddComponent<ModelTextureController>(tables.Elements, collection);
    Frame();
    ASSERT_TRUE(source->IsInitialized());
    EXPECT_EQ(core::InstanceLocator::Resolve<ModelTextureController>(), source);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "PartIdentifier 1 with GUID " + multiPart->ToString() +
                                                      " is already in the part to texture mapping!"),
              1);
    const elements::ElementIdentifier element = Id(*multiPart);
    const TextureIdentifier* first = source->GetObjectTextureIdentifier({element, 0});
    const TextureIdentifier* second = source->GetObjectTextureIdentifier({element, 1});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Configuration().ProjectionType, TextureProjectionType::Uv);
    EXPECT_EQ(source->GetObjectTextureIdentifier({element, 7}), nullptr);
    EXPECT_EQ(source->GetObjectTextureIdentifier({Id(tank), 0}), nullptr);  // its texture is unknown
    // An identifier exists as soon as the source has initialised, but it stays disabled until its
    // element's geometry is reported.
    EXPECT_FALSE(first->Enabled);

    // The element's geometry comes: both its parts use the texture, once each; it goes: they stop.
    const auto state = first->Configuration().State;
    MeshController::OnSceneObjectCreated().Invoke(element);
    EXPECT_TRUE(first->Enabled);
    EXPECT_TRUE(second->Enabled);
    // Usages is a set of identifiers: parts 0 and 1 make two entries, while a separate use for the
    // repeated mapping of part 1 would make three.
    FramesUntil([&] { return state->Usages().size() == 2; });
    EXPECT_EQ(state->Usages().size(), 2U);
    MeshController::OnSceneObjectDeleted().Invoke(element);
    EXPECT_FALSE(first->Enabled);
    EXPECT_FALSE(second->Enabled);
    FramesUntil([&] { return state->Usages().empty(); });
    EXPECT_TRUE(state->Usages().empty());
}

TEST_F(TextureSourcesTest, PanoramasThatCanBeShownAreListedAndTheLastOneOfAnElementIsProjectedOnIt) {
    auto collection = std::make_shared<SM::PanoramaCollection>();
    auto add = [&](const char* name, std::int32_t texture, SM::TextureProjectionType projection,
                   std::optional<core::Guid> object) {
        SM::Panorama view;
        view.Name = name;
        view.TextureId = texture;
        view.ProjectionType = projection;
        view.ObjectUid = object;
        collection->Panoramas.push_back(view);
    };
    using P = SM::TextureProjectionType;
    // Two of the six drop out: the flat texture does not fit a cube projection, and 999 is not in
    // the registry. Listing does not depend on the object: one view has none, one names a GUID
    // outside the plant, and both stay.
    add("cube on the tank", cube, P::Cube, tank);
    add("sphere in the air", flat, P::Spherical, std::nullopt);
    add("flat texture as a cube", flat, P::Cube, tank);
    add("unknown texture", 999, P::Spherical, tank);
    add("sphere on the tank", flat, P::Spherical, tank);
    add("unknown element", flat, P::Spherical, core::Guid::NewGuid());

    auto* source = management->AddComponent<PanoramaProjectionController>(tables.Elements, collection);
    Frame();
    ASSERT_TRUE(source->IsInitialized());
    EXPECT_EQ(core::InstanceLocator::Resolve<PanoramaProjectionController>(), source);
    std::vector<std::string> names;
    for (const auto& view : source->Panoramas()) {
        names.push_back(view.Name.value_or(""));
    }
    // Comparing the vectors also fixes the order, which is that of the collection.
    EXPECT_EQ(names, (std::vector<std::string>{"cube on the tank", "sphere in the air", "sphere on the tank",
                                               "unknown element"}));
    // The lookup takes the element alone, without the part number that model textures need.
    const TextureIdentifier* onTank = source->GetObjectTextureIdentifier(Id(tank));
    ASSERT_NE(onTank, nullptr);
    // The cube view and the later sphere view both name the tank; Spherical shows that the later
    // one took its place.
    EXPECT_EQ(onTank->Configuration().ProjectionType, TextureProjectionType::Spherical);
    MeshController::OnSceneObjectCreated().Invoke(Id(tank));
    EXPECT_TRUE(onTank->Enabled);
    MeshController::OnSceneObjectDeleted().Invoke(Id(tank));
    EXPECT_FALSE(onTank->Enabled);
}

TEST_F(TextureSourcesTest, WithoutTheirFilesBothSourcesStartEmptyAndRegister) {
    auto* textures = management->AddComponent<ModelTextureController>(tables.Elements, nullptr);
    auto* panoramas = management->AddComponent<PanoramaProjectionController>(tables.Elements, nullptr);
    Frame();
    EXPECT_EQ(core::InstanceLocator::Resolve<ModelTextureController>(), textures);
    EXPECT_EQ(core::InstanceLocator::Resolve<PanoramaProjectionController>(), panoramas);
    EXPECT_TRUE(panoramas->Panoramas().empty());
    EXPECT_EQ(textures->GetObjectTextureIdentifier({Id(tank), 0}), nullptr);
    // With no mapping loaded, a geometry event has nothing to switch on, so the registry is left
    // without pending changes.
    MeshController::OnSceneObjectCreated().Invoke(Id(tank));
    EXPECT_FALSE(registry->HasPendingChanges());
}

}  // namespace
}  // namespace qzr::model::render
