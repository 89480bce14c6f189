// The planes of an orthogonal projection: the resolution each asks for by the camera's distance, the
// bounds it is drawn within, at most five renders in flight over all planes, and slots freed by planes
// that are hidden or destroyed.

#include <gtest/gtest.h>

#include <functional>

#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "testing/core/TestClock.h"
#include "tools/mapping/HeldPdfRenderer.h"
#include "tools/mapping/PdfProjectionObject.h"

namespace qzr::tools {
namespace {

class PdfProjectionObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        camera = engine::SceneObject::Create("Main Camera");
        camera->setTag("MainCamera");
        camera->AddComponent<engine::Camera>();
    }
    void TearDown() override {
        engine::Destroy(camera);
        for (engine::SceneObject* plane : planes) {
            engine::Destroy(plane);
        }
        Frame();
        engine::GraphicsDevice::setCurrent(nullptr);
    }
    PdfProjectionObject* Plane(double scale, const math::types::Vector3& position) {
        engine::SceneObject* plane = engine::SceneObject::Create("Plane");
        plane->transform().setPosition(position);
        plane->AddComponent<engine::MeshRenderer>();
        auto* projection = plane->AddComponent<PdfProjectionObject>();
        projection->Initialize(renderer, {10, 20, 100, 50}, scale);
        planes.push_back(plane);
        return projection;
    }
    void Frame() {
        clock.Advance(0.1);
        engine::Application::Frame(nullptr);
    }

    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    testing::TestClock clock;
    engine::Scene scene;
    engine::SceneObject* camera = nullptr;
    std::vector<engine::SceneObject*> planes;
    std::shared_ptr<test::HeldPdfRenderer> renderer = std::make_shared<test::HeldPdfRenderer>();
};

TEST(PdfProjectionResolutionTest, FollowsTheCameraDistanceHalvesToEven) {
    struct Case {
        double Scale;
        float Distance;
        std::int32_t Dpi;
    };
    const Case cases[] = {
        {30, 0.5F, 600},      {30, 1.0F, 600}, {30, 2.0F, 300},
        {30, 2.5F, 240},      {30, 240.0F, 2},  // 2.5 to the even neighbour
        {30, 1600.0F, 1},                       // never below scale / 30
        {3000, 1000.0F, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PdfProjectionObject::WantedResolution(c.Scale, c.Distance), c.Dpi)
            << c.Scale << " at " << c.Distance;
    }
}

TEST_F(PdfProjectionObjectTest, RendersWithinTheBoundsOnceAndShowsTheResult) {
    PdfProjectionObject* plane = Plane(30, {0, 0, 0.5F});
    Frame();
    ASSERT_EQ(renderer->Requests.size(), 1u);
    EXPECT_EQ(renderer->Requests[0].Dpi, 512) << "600 dpi is drawn at the upper bound";
    EXPECT_EQ(renderer->Requests[0].Crop.width, 100);
    EXPECT_TRUE(plane->IsJobRunning());
    renderer->Deliver(0);
    Frame();
    EXPECT_FALSE(plane->IsJobRunning());
    ASSERT_TRUE(plane->CurrentTexture());
    EXPECT_EQ(plane->LastAppliedResolution(), 600);
    Frame();
    EXPECT_EQ(renderer->Requests.size(), 1u) << "a resolution beyond the bounds does not render every frame";
    // Moving away asks for less.
    plane->transform().setPosition({0, 0, 4});
    Frame();
    ASSERT_EQ(renderer->Requests.size(), 2u);
    EXPECT_EQ(renderer->Requests[1].Dpi, 150);
}

TEST_F(PdfProjectionObjectTest, AtMostFiveRendersAndHiddenOrDestroyedPlanesFreeTheirSlots) {
    std::vector<PdfProjectionObject*> all;
    for (int i = 0; i < 7; ++i) {
        all.push_back(Plane(30, {0, 0, 2}));
    }
    const std::int32_t before = PdfProjectionObject::RunningJobs();
    Frame();
    EXPECT_EQ(renderer->Requests.size(), 5u);
    EXPECT_EQ(PdfProjectionObject::RunningJobs(), before + 5);
    // The first plane is not seen when its result comes: it frees its slot all the same, at once.
    planes[0]->GetComponent<engine::MeshRenderer>()->setEnabled(false);
    renderer->Deliver(0);
    // The second is destroyed while its render runs, the third switched off.
    engine::Destroy(planes[1]);
    planes[2]->SetActive(false);
    Frame();
    EXPECT_EQ(renderer->Requests.size(), 7u)
        << "the hidden and the switched-off planes' slots are taken at once";
    EXPECT_TRUE(all[0]->CurrentTexture()) << "and the hidden plane's texture is ready when it is seen";
    Frame();
    EXPECT_EQ(PdfProjectionObject::RunningJobs(), before + 4) << "the destroyed plane's slot is free too";
    for (std::size_t i = 3; i < renderer->Requests.size(); ++i) {
        renderer->Deliver(i);
    }
    renderer->Deliver(1);  // a render of a destroyed plane writes nowhere
    Frame();
    EXPECT_EQ(PdfProjectionObject::RunningJobs(), before);
    planes.erase(planes.begin() + 1);
}

TEST_F(PdfProjectionObjectTest, AResolutionThatChangedDuringARenderIsAskedForOnceItEnds) {
    PdfProjectionObject* plane = Plane(30, {0, 0, 2});
    Frame();
    ASSERT_EQ(renderer->Requests.size(), 1u);
    EXPECT_EQ(renderer->Requests[0].Dpi, 300);
    // The camera moves away while the page renders: the result is of 300 dpi, and 150 is asked next.
    plane->transform().setPosition({0, 0, 4});
    Frame();
    renderer->Deliver(0);
    Frame();
    EXPECT_EQ(plane->LastAppliedResolution(), 300);
    Frame();
    ASSERT_EQ(renderer->Requests.size(), 2u);
    EXPECT_EQ(renderer->Requests[1].Dpi, 150);
    renderer->Deliver(1);
    Frame();
}

}  // namespace
}  // namespace qzr::tools
