// The image overlays that the command API lays over the model, in a scene with the real camera rig, the
// real sphere controller and texture registry: the picture's origin checked against the user's setting,
// the overlay sphere entered from the camera pose with the picture's own proportions, its opacity, and the
// sphere and its texture gone when it is left, replaced or cannot be shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "interaction/InteractionTestSupport.h"
#include "interaction/picking/RaycastManager.h"
#include "model/render/TextureConfiguration.h"
#include "model/render/TextureController.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"
#include "shell/Statusbar.h"
#include "tools/ToolsInstaller.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/projection/ProjectionSphereTestSupport.h"
#include "tools/sitecameras/ZuviverOruziz.h"

namespace qzr::tools::zuviveroruziz {
namespace {

// A request that has ended as the test says once it is started.
class FinishedDownloader final : public platform::IFileDownloader {
public:
    void Init(const std::string& path) override { Init(std::make_shared<platform::RequestPath>(path)); }
    void Init(std::shared_ptr<platform::RequestPath> path) override { _path = std::move(path); }
    shared::ChunkedData Buffer() const override { return Data; }
    // No transfer is waited for: the request counts as finished as soon as it has a path, and as
    // unfinished before Init.
    bool IsDone() const override { return _path != nullptr; }
    std::string Text() const override { return {}; }
    std::optional<std::string> ErrorMessage() const override { return Error; }
    std::string Url() const override { return _path ? _path->Url : std::string(); }
    std::shared_ptr<platform::RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override { return Code; }

    shared::ChunkedData Data;
    std::optional<std::string> Error;
    std::int64_t Code = 200;

private:
    std::shared_ptr<platform::RequestPath> _path;
};

// Gives each downloader a copy of the answer set at the time of Create. A test therefore sets
// Bytes, Error and Code before it starts an overlay; a later change reaches only downloaders made
// after it.
class Answers final : public platform::IFileDownloaderFactory {
public:
    std::shared_ptr<platform::IFileDownloader> Create() override {
        auto downloader = std::make_shared<FinishedDownloader>();
        // With no bytes the downloader keeps its default Data, which is how the tests play a reply
        // without a body.
        if (!Bytes.empty()) {
            shared::ChunkedStream stream;
            stream.AddChunk(Bytes);
            downloader->Data = stream.GetData();
        }
        downloader->Error = Error;
        downloader->Code = Code;
        // Shared ownership keeps the downloader alive after the routine has dropped it, so a test
        // can still read the request's options, and the size of Made tells how many requests were
        // made.
        Made.push_back(downloader);
        return downloader;
    }
    std::vector<std::uint8_t> Bytes;
    std::optional<std::string> Error;
    std::int64_t Code = 200;
    std::vector<std::shared_ptr<FinishedDownloader>> Made;
};

// Runs `inner` to its end and turns an exception from it into text. `inner` is taken by value, so
// the coroutine's frame owns it while frames pass; `error` and `done` are references and have to
// outlive the routine.
core::Routine Catching(core::Routine inner, std::string& error, bool& done) {
    try {
        co_yield std::move(inner);
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    // Reached after success and after a caught exception alike, so `done` means ended and an empty
    // `error` means succeeded.
    done = true;
}

class ZuviverOruzizOverlayTest : public interaction::testing::InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        shell::Statusbar::SetActiveTab(shell::TabViewType::Root);
        management = engine::SceneObject::Create("Spheres");
        controller = management->AddComponent<ProjectionSphereController>(&Main(), rig.Selection, &raycasts,
                                                                          ProgramProjectionSphereServices());
        textures = management->AddComponent<model::render::TextureController>(
            nullptr, model::render::TextureController::Services{nullptr, nullptr, &executor, {}});
        Frame();
        answers.Bytes = spheretest::SolidPng(8, 4, {40, 200, 40, 255});
        // The lambdas capture `this` and not the values, so each call reads the fixture's members
        // as they are then: a test can change the answer, or set `controller` to null, without
        // making the overlays again.
        overlays = std::make_unique<ZuviverOruziz>(
            ZuviverOruziz::Services{[this] { return &answers; }, [this] { return allowed; },
                                    [this] { return controller; }, [this] { return textures; }});
    }

    // The command's routine run frame by frame to its end: its error, empty when it succeeded.
    std::string Overlay(const std::string& address, bool keepOrientation = false) {
        // Pose and field of view are the same for each call; the tests compare the camera and the
        // projection with these numbers.
        ZuviverOruziz::Overlay overlay;
        overlay.Address = address;
        overlay.FieldOfView = 40.0F;
        overlay.Position = {10.0, 20.0, 3.0};
        overlay.Rotation = {5.0F, 30.0F, 0.0F};
        overlay.KeepCameraOrientation = keepOrientation;
        std::string error;
        bool done = false;
        core::ExecutionController::StartRoutine(Catching(overlays->OverlayImage(overlay), error, done));
        EXPECT_TRUE(FramesUntil([&] { return done; })) << address;
        return error;
    }
    template <class Condition>
    bool FramesUntil(Condition condition) {
        // The condition is tried before each frame, so one that already holds costs no frame, and
        // once more after the loop, so one met by the last frame counts. The bound of 200 ends a
        // wait that is never met, and the caller gets false.
        for (int i = 0; i < 200 && !condition(); ++i) {
            Frame(0.05);
        }
        return condition();
    }
    // The textures of the registry, by their ids.
    std::vector<std::int32_t> Textures() const {
        std::vector<std::int32_t> ids;
        // The registry is probed id by id, so only ids 0 to 63 are seen; a test that needs higher
        // ones has to raise the bound.
        for (std::int32_t id = 0; id < 64; ++id) {
            if (textures->GetTextureState(id) != nullptr) {
                ids.push_back(id);
            }
        }
        return ids;
    }
    // Gives an empty string when the action throws nothing, so an action that wrongly succeeds
    // fails the comparison with the expected text.
    std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    interaction::RaycastManager raycasts;
    engine::SceneObject* management = nullptr;
    // Plain pointers to components of `management`, which they do not keep alive. The getters hand
    // them out, so they must be null before that object is destroyed.
    ProjectionSphereController* controller = nullptr;
    model::render::TextureController* textures = nullptr;
    Answers answers;
    std::string allowed = "https://cams.example.com, http://127.0.0.1:8080";
    // Declared last and so destroyed first, while the members that its services read still exist.
    std::unique_ptr<ZuviverOruziz> overlays;
};

TEST_F(ZuviverOruzizOverlayTest, OnlyOriginsTheUserAllowedAreFetchedOverHttpsOrOnThisComputer) {
    struct Case {
        const char* address;
        const char* setting;
        bool allowed;
    };
    for (const Case& c : {
             // Scheme, host and port decide; path and query play no part. The rows after this one
             // show that letter case, an explicit port 443 and a closing slash make no difference,
             // while another port, another scheme or a host name that merely begins with the
             // allowed one is refused.
             Case{"https://cams.example.com/p/1.jpg?at=5", "https://cams.example.com", true},
             Case{"https://CAMS.example.com:443/p.jpg", "https://cams.example.com/", true},
             Case{"http://127.0.0.1:8080/p.png", "https://a.example; http://127.0.0.1:8080", true},
             Case{"http://localhost:8080/p.png", "http://localhost:8080", true},
             Case{"https://cams.example.com/p.jpg", "", false},
             Case{"https://cams.example.com:8443/p.jpg", "https://cams.example.com", false},
             Case{"https://cams.example.com.evil.example/p.jpg", "https://cams.example.com", false},
             Case{"http://cams.example.com/p.jpg", "https://cams.example.com", false},
             // Plain http to another machine is never allowed, not even when the setting names it.
             Case{"http://cams.example.com/p.jpg", "http://cams.example.com", false},
             Case{"http://127.0.0.1:9090/p.png", "http://127.0.0.1:8080", false},
             Case{"/home/ann/secret.png", "https://cams.example.com", false},
             Case{"file:///home/ann/secret.png", "file:///home/ann", false},
             Case{"not an address", "https://cams.example.com", false},
         }) {
        EXPECT_EQ(!ZuviverOruziz::RefusalOf(c.address, c.setting).has_value(), c.allowed)
            << c.address << " with " << c.setting;
    }
    // The wording matters beyond this call: the overlay's own error quotes it after "Texture
    // download failed: ", as the table of failures further down expects.
    EXPECT_EQ(*ZuviverOruziz::RefusalOf("https://x.example/p.jpg", "https://cams.example.com"),
              "the address https://x.example/p.jpg is not among the origins of the setting "
              "SiteCameraOverlayAddresses");
}

TEST_F(ZuviverOruzizOverlayTest, TheOverlayShowsFromThePoseInItsOwnProportionsAndGoesWithItsTexture) {
    // Starts the camera far from the overlay's pose, so that finding it there afterwards proves
    // that it was moved.
    Main().SetPosition({-50, 5, -50});
    ASSERT_EQ(Overlay("https://cams.example.com/p.png"), "");
    ZuviverOruzizOverlayProjectionSphere* sphere = overlays->ActiveSphere();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(controller->ActiveSphere(), sphere);
    EXPECT_TRUE(controller->RecentSpheres.empty()) << "an overlay is not in the history";
    EXPECT_EQ(sphere->StatusMessage()->Message, "Locked on Zuviver Oruziz");
    EXPECT_LT(math::types::Vector3::Distance(Main().Position(), CameraPosition{10, 20, 3}.ToVector3()),
              1e-3F);
    ASSERT_NE(sphere->TextureIdentifier(), nullptr);
    const auto& projection = sphere->TextureIdentifier()->Configuration();
    EXPECT_FLOAT_EQ(projection.AspectRatio, 2.0F) << "the 8 by 4 picture's own proportions";
    // The overlay is given degrees and the projection holds radians: 40 * 0.017453292 is about
    // 0.698.
    EXPECT_NEAR(projection.VerticalFieldOfView, 40.0F * 0.017453292F, 1e-6F);
    ASSERT_EQ(answers.Made.size(), 1U);
    // A followed redirect could end at an address that was never compared with the setting.
    EXPECT_FALSE(answers.Made[0]->Path()->HttpRequestOptions->FollowRedirects);
    EXPECT_FALSE(answers.Made[0]->Path()->ShowErrorInStatus);
    // The transfer itself stops at the limit while the bytes arrive.
    EXPECT_EQ(answers.Made[0]->Path()->HttpRequestOptions->MaximumBytes, ZuviverOruziz::MaximumPictureBytes);
    const std::vector<std::int32_t> shown = Textures();
    ASSERT_EQ(shown.size(), 1U);

    struct Opacity {
        double fraction;
        float percent;
    };
    for (const Opacity& o :
         {// The controller already stands at 100 percent; the half-transparent new overlay follows.
          Opacity{1.0, 100.0F}, Opacity{0.25, 25.0F}, Opacity{2.0, 100.0F}, Opacity{-1.0, 0.0F}}) {
        // The fraction is limited to 0 to 1: 2.0 gives 100 percent and -1.0 gives 0. The
        // controller counts in percent and the sphere's alpha in fractions, so 0.25 has to arrive
        // as 25 and as 0.25.
        overlays->SetImageOpacity(o.fraction);
        EXPECT_FLOAT_EQ(controller->Opacity(), o.percent) << o.fraction;
        EXPECT_FLOAT_EQ(sphere->Alpha(), o.percent / 100.0F) << o.fraction;
    }

    overlays->ReleaseImage();
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    EXPECT_TRUE(controller->Spheres().empty()) << "the overlay sphere goes when it is left";
    EXPECT_FALSE(Main().CameraLocked());
    // The texture may go some frames after the sphere, so it is waited for and not expected at
    // once.
    EXPECT_TRUE(FramesUntil([&] { return Textures().empty(); })) << "and its texture with it";
    for (const auto& action : std::vector<std::function<void()>>{[&] { overlays->ReleaseImage(); },
                                                                 [&] { overlays->SetImageOpacity(0.5); }}) {
        EXPECT_EQ(ErrorOf(action), "There is no image overlay active");
    }
}

TEST_F(ZuviverOruzizOverlayTest, ASecondOverlayReplacesTheFirstAndKeepingTheOrientationKeepsTheCameraTurned) {
    ASSERT_EQ(Overlay("https://cams.example.com/first.png"), "");
    ZuviverOruzizOverlayProjectionSphere* first = overlays->ActiveSphere();
    ASSERT_NE(first, nullptr);
    // Noted now because the first sphere is gone after the second overlay; from then on `first` is
    // only compared as a pointer and not read.
    const std::int32_t firstTexture = first->TextureIdentifier()->TextureId();
    const math::types::Quaternion turned = Main().Rotation();
    // Three by six pixels give 0.5, well apart from the first picture's 2.0, so a ratio left over
    // from the first would show.
    answers.Bytes = spheretest::SolidPng(3, 6, {200, 40, 40, 255});
    ASSERT_EQ(Overlay("http://127.0.0.1:8080/second.png", true), "");
    ZuviverOruzizOverlayProjectionSphere* second = overlays->ActiveSphere();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(controller->Spheres(), (std::vector<ProjectionSphere*>{second}));
    EXPECT_FLOAT_EQ(second->TextureIdentifier()->Configuration().AspectRatio, 0.5F);
    EXPECT_LT(math::types::Quaternion::Angle(Main().Rotation(), turned), 0.01F)
        << "the camera keeps the rotation it had";
    EXPECT_TRUE(FramesUntil([&] { return textures->GetTextureState(firstTexture) == nullptr; }));
}

TEST_F(ZuviverOruzizOverlayTest, APictureThatCannotBeHadOrShownLeavesNoSphereAndNoTexture) {
    struct Case {
        const char* what;
        std::string address;
        std::optional<std::string> error;
        std::int64_t code;
        std::vector<std::uint8_t> bytes;
        std::string expected;
        // Zero proves that the address was refused before a downloader was made; the other rows
        // ask the factory exactly once, so a failure is not tried again.
        std::size_t requests;
    };
    // A picture that could be shown: in the first row it is ready to be delivered, so only the
    // address can cause the failure.
    const std::vector<std::uint8_t> png = spheretest::SolidPng(4, 4, {1, 2, 3, 255});
    const std::vector<std::uint8_t> html{'<', 'h', 't', 'm', 'l', '>'};
    for (const Case& c : {
             Case{"not allowed", "https://elsewhere.example/p.png", std::nullopt, 200, png,
                  "Texture download failed: the address https://elsewhere.example/p.png is not among the "
                  "origins of the setting SiteCameraOverlayAddresses",
                  0},
             Case{"the downloader's error",
                  "https://cams.example.com/gone.png",
                  std::string("404 Not Found"),
                  404,
                  {},
                  "Texture download failed: 404 Not Found",
                  1},
             // The request reports the redirect's status text as its error.
             Case{"a redirect",
                  "https://cams.example.com/moved.png",
                  std::string("Found"),
                  302,
                  {},
                  "Texture download failed: https://cams.example.com/moved.png answered with a redirect, "
                  "which "
                  "is not followed",
                  1},
             Case{"nothing",
                  "https://cams.example.com/empty.png",
                  std::nullopt,
                  200,
                  {},
                  "Texture download failed: https://cams.example.com/empty.png sent no picture",
                  1},
             Case{"no picture", "https://cams.example.com/page", std::nullopt, 200, html,
                  "The picture at https://cams.example.com/page cannot be shown: Couldn't load texture from "
                  "content",
                  1},
         }) {
        // Emptied so that the count of requests belongs to this row alone.
        answers.Made.clear();
        answers.Error = c.error;
        answers.Code = c.code;
        answers.Bytes = c.bytes;
        EXPECT_EQ(Overlay(c.address), c.expected) << c.what;
        EXPECT_EQ(answers.Made.size(), c.requests) << c.what;
        EXPECT_TRUE(controller->Spheres().empty()) << c.what;
        EXPECT_TRUE(FramesUntil([&] { return Textures().empty(); })) << c.what;
    }

    // The user leaves while the camera is still flying in: the overlay never showed.
    answers.Error.reset();
    // The members still hold the table's last row, a page instead of a picture, so the answer is
    // set back to a good one.
    answers.Code = 200;
    answers.Bytes = png;
    std::string error;
    bool done = false;
    ZuviverOruziz::Overlay overlay;
    overlay.Address = "https://cams.example.com/p.png";
    overlay.FieldOfView = 40.0F;
    // Started here and not through Overlay, which runs the routine to its end and would leave no
    // moment to step in.
    core::ExecutionController::StartRoutine(Catching(overlays->OverlayImage(overlay), error, done));
    ASSERT_TRUE(FramesUntil([&] { return controller->Moving(); }));
    controller->ExitActiveSphere();
    // The routine has to notice the exit and end with an error; if it waited only for the arrival,
    // `done` would stay false.
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    EXPECT_EQ(error, "The image overlay of https://cams.example.com/p.png was left before it showed");
    EXPECT_TRUE(controller->Spheres().empty());
    EXPECT_TRUE(FramesUntil([&] { return Textures().empty(); }));

    // The program's getters find the components on the management object and find none once it is
    // gone: so do the test's.
    ProjectionSphereController* gone = controller;
    // Cleared before the object is destroyed, so that the getters never hand out a pointer to a
    // destroyed component; `gone` serves only to reach the scene object.
    controller = nullptr;
    textures = nullptr;
    scene.DestroyImmediate(&gone->sceneObject());
    // The address is an allowed one, so the error comes from the missing controllers and not from
    // the setting.
    EXPECT_EQ(Overlay("https://cams.example.com/p.png"),
              "Image overlays are not available before a model is loaded");
}

}  // namespace
}  // namespace qzr::tools::zuviveroruziz
