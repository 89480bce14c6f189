// The site-camera client: its records and date forms, the package file, and the conversation with a
// stand-in of the service (testing/fixtures/site_camera_service.py) through the real downloader, the real
// password-grant login and a scripted login dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "platform/PlatformInstaller.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/download/FileDownloader.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "testing/platform/SiteCameraService.h"
#include "tools/sitecameras/Controller.h"

namespace qzr::tools::zuviveroruziz {
namespace {

using namespace std::chrono;

// Builds the zone-free time the tests compare with: the day's midnight plus hours and minutes, so
// At(2021, 5, 3, 14, 30) is 14:30 on 3 May. The date isn't checked; At(2021, 2, 29) would quietly
// become 1 March, so give real days only.
DateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    return DateTime(sys_days(year_month_day{year(y), month(m), day(d)})) + hours(hour) + minutes(minute);
}

// Stands in for the login dialog. The test sets its state directly through Type and Cancel, and
// the login reads it while its routine runs. Both calls clear the waiting flag, and canceled tells
// the two apart. A refused login is expected to put the flag back, so one dialog can take several
// passwords.
class ScriptedDialog final : public platform::IBasicAuthenticationDialog {
public:
    bool IsWaitingForInput() const override { return waiting; }
    void SetWaitingForInput() override { waiting = true; }
    bool IsCanceled() const override { return canceled; }
    std::string UserName() const override { return "ann"; }
    std::string Password() const override { return password; }
    bool Remember() const override { return false; }
    // Counted so that a test can wait until a refused attempt has been answered.
    void PlayFailedAnimation() override { ++shakes; }
    void Close() override { closed = true; }
    void Type(std::string typed) {
        password = std::move(typed);
        waiting = false;
    }
    void Cancel() {
        canceled = true;
        waiting = false;
    }
    // Starts true, so a login that has just opened the dialog finds no input until the test calls
    // Type or Cancel.
    bool waiting = true;
    // Goes one way: nothing sets it back, so a cancelled dialog stays cancelled and the next login
    // needs a new one from the factory.
    bool canceled = false;
    bool closed = false;
    int shakes = 0;
    std::string password;
};

class SiteCameraControllerTest : public ::testing::Test {
protected:
    // The locator is static and outlives the fixture, so a controller registered by one test would
    // otherwise still be found by the next. GoogleTest calls this before the fixture's members are
    // destroyed.
    void TearDown() override { core::InstanceLocator::ClearAll(); }

    // Puts a new controller on its own scene object and returns a reference to it; the reference
    // ends with that object. The service functions capture the fixture, so they must not be called
    // once the fixture is gone.
    Controller& Make(bool withSpheres = true) {
        Controller::Services services;
        // The factory gets the same auth object that the login below uses. The tests rely on that
        // link: a GET after a successful login is expected to carry the token.
        services.Downloaders = std::make_shared<platform::FileDownloaderFactory>(
            platform::RegisteredRequestHandlers(), nullptr, nullptr, &auth);
        // With the executor at hand the controller can tell a finished login from a running one.
        services.Executor = &env.Executor;
        services.Login = [this](std::string url, std::string user, std::string password) {
            return auth.TryZuviverOruzizLoginResourceOwnerGrant(std::move(url), std::move(user),
                                                                std::move(password));
        };
        services.Dialogs = [this]() -> std::shared_ptr<platform::IBasicAuthenticationDialog> {
            // Each opening makes a fresh dialog and moves the fixture's pointer to it, so `dialog`
            // means the latest one and dialogsOpened how many there were. Silent logins don't come
            // through here, which lets the tests tell them apart.
            ++dialogsOpened;
            dialog = std::make_shared<ScriptedDialog>();
            return dialog;
        };
        if (withSpheres) {
            services.AddSphere = [this](const CameraDefinition& camera, Controller&) {
                // Plays a sphere that can't be made. The throw comes before the push_back, so a
                // refused camera's number never gets into `spheres`.
                if (camera.Dimensions.Width <= 0) {
                    throw base::ArgumentError("the camera's images have no size");
                }
                spheres.push_back(camera.Id);
            };
        }
        return *engine::SceneObject::Create("SiteCameras")->AddComponent<Controller>(std::move(services));
    }

    std::string LogText() {
        std::string text;
        for (const auto& line : env.Log->Lines()) {
            text += line.text + "\n";
        }
        return text;
    }

    // Declared first, so it is built before the other members and destroyed after them;
    // controllers hold a pointer to its Executor.
    testing::RequestTestEnvironment env;
    engine::Scene scene;
    platform::AuthenticationManager auth{nullptr};
    std::shared_ptr<ScriptedDialog> dialog;
    int dialogsOpened = 0;
    std::vector<std::int32_t> spheres;
};

TEST_F(SiteCameraControllerTest, DaysAndCaptureTimesAreReadInTheirFixedFormsOnly) {
    struct Case {
        const char* text;
        // Picks the parser: true for ParseDay, false for ParseClockTime.
        bool day;
        // None means that the parser must raise base::FormatError.
        std::optional<DateTime> expected;
    };
    for (const Case& c : {
             // The cases pair near misses with valid forms: 29 February passes in the leap year
             // 2020 and fails in 2021, and a one-digit month, a trailing space or an added clock
             // time each spoil a day.
             Case{"2021-05-03", true, At(2021, 5, 3)},
             Case{"2020-02-29", true, At(2020, 2, 29)},
             Case{"2021-02-29", true, std::nullopt},
             Case{"2021-5-03", true, std::nullopt},
             Case{"2021-05-03 ", true, std::nullopt},
             Case{"2021-05-03T00:00:00", true, std::nullopt},
             // The clock time as written: the offset does not move it.
             Case{"2021-05-03T14:30:00+02:00", false, At(2021, 5, 3, 14, 30)},
             Case{"2021-05-03T14:30:00-07:00", false, At(2021, 5, 3, 14, 30)},
             Case{"2021-05-03T14:30:00Z", false, At(2021, 5, 3, 14, 30)},
             Case{"2021-05-03T14:30:00", false, At(2021, 5, 3, 14, 30)},
             Case{"2021-05-03T24:00:00Z", false, std::nullopt},
             Case{"2021-05-03T14:30:00+0200", false, std::nullopt},
             Case{"2021-05-03T14:30", false, std::nullopt},
         }) {
        if (c.expected) {
            EXPECT_EQ(c.day ? ParseDay(c.text) : ParseClockTime(c.text), *c.expected) << c.text;
        } else {
            EXPECT_THROW(c.day ? ParseDay(c.text) : ParseClockTime(c.text), base::FormatError) << c.text;
        }
    }
    // The disabled days are given out of order, 4 May before 3 May, so that any sorting on the way
    // would show.
    const auto dates = ParseDatesAnswer(
        R"({"result": {"start": "2021-05-01", "finish": "2021-05-10", "disabled": ["2021-05-04", "2021-05-03"]}})");
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->StartDate(), At(2021, 5, 1));
    EXPECT_EQ(dates->EndDate(), At(2021, 5, 10));
    std::vector<DateTime> missing;
    for (DateTime day : dates->MissingDates()) {
        missing.push_back(day);
    }
    EXPECT_EQ(missing, (std::vector<DateTime>{At(2021, 5, 4), At(2021, 5, 3)})) << "in the order given";
    // A null answer, or a null result inside one, is an empty answer and gives no dates; text that
    // isn't JSON is an error and raises.
    EXPECT_FALSE(ParseDatesAnswer("null"));
    EXPECT_FALSE(ParseDatesAnswer(R"({"result": null})"));
    EXPECT_THROW(ParseDatesAnswer("<html>"), base::FormatError);
    // One minute before midnight still gives the same day: the clock time is cut off, not rounded.
    EXPECT_EQ(FormatDay(At(2021, 5, 3, 23, 59)), "2021-05-03");
}

TEST_F(SiteCameraControllerTest, ThePackageFileMakesASpherePerCameraAndRegistersOnlyWithOne) {
    struct Case {
        const char* file;
        std::vector<std::int32_t> spheres;
        bool registered;
        // Text that the log must contain; an empty one demands that nothing was logged at all.
        const char* log;
    };
    for (const Case& c : {
             // Camera 2 has no size, so its sphere fails and is logged, yet camera 3 after it is
             // still made. One bad camera must not stop the rest, and the two spheres made are
             // enough to register.
             Case{R"({"authUrl": "https://s/auth/", "apiUrl": "https://s//", "id": 7, "cameras": [
                    {"id": 1, "dimensions": {"width": 640, "height": 480}},
                    {"id": 2, "dimensions": {"width": 0, "height": 0}},
                    {"id": 3, "dimensions": {"width": 640, "height": 480}}]})",
                  {1, 3},
                  true,
                  "Error loading camera 2 from configuration"},
             Case{R"({"authUrl": "https://s/auth", "apiUrl": "https://s/", "id": 7, "cameras": []})",
                  {},
                  false,
                  ""},
             Case{R"({"authUrl": "https://s/auth", "apiUrl": "https://s/", "id": 7})", {}, false, ""},
             Case{R"({"authUrl": "https://s/auth", "id": 7, "cameras": []})", {}, false, "ApiUrl is not set"},
             Case{R"({"apiUrl": "https://s/", "cameras": []})", {}, false, "AuthUrl is not set"},
             Case{"{}", {}, false, "ApiUrl is not set"},
             Case{R"({"apiUrl": 5})", {}, false, "\"apiUrl\" is no text"},
             Case{"not json", {}, false, "Data/zuviveroruziz.json: "},
         }) {
        // The fixture lives through the whole loop, so spheres and log lines of the case before
        // must go first.
        spheres.clear();
        env.Log->Clear();
        Controller& controller = Make();
        controller.LoadConfiguration(c.file);
        EXPECT_EQ(spheres, c.spheres) << c.file;
        EXPECT_EQ(core::InstanceLocator::Resolve<Controller>() == &controller, c.registered) << c.file;
        EXPECT_TRUE(*c.log == 0 ? env.Log->Lines().empty() : env.Log->Contains(c.log)) << c.file << "\n"
                                                                                       << LogText();
        // Destroying the object must also take the controller out of the locator; otherwise a
        // later lookup would return a dangling pointer.
        scene.DestroyImmediate(&controller.sceneObject());
        EXPECT_EQ(core::InstanceLocator::Resolve<Controller>(), nullptr);
    }
    // One trailing "/" goes, so "//" keeps one.
    Controller& controller = Make();
    controller.LoadConfiguration(
        R"({"authUrl": "https://s/auth/", "apiUrl": "https://s//", "id": 7, "cameras": []})");
    // The configuration is kept although the camera list is empty and no controller gets
    // registered.
    ASSERT_TRUE(controller.Configuration());
    EXPECT_EQ(*controller.Configuration()->ApiUrl, "https://s/");
    EXPECT_EQ(*controller.Configuration()->AuthUrl, "https://s/auth");
}

TEST_F(SiteCameraControllerTest, ACameraDefinitionIsReplacedInItsPlaceAndTheActiveDateRaisesOnChange) {
    Controller& controller = Make();
    controller.LoadConfiguration(R"({"authUrl": "https://s/a", "apiUrl": "https://s", "id": 7, "cameras": [
        {"id": 1, "dimensions": {"width": 4, "height": 3}}, {"id": 3, "dimensions": {"width": 4, "height": 3}}]})");
    std::vector<std::int32_t> changed;
    controller.OnCameraDefinitionChanged.Subscribe(
        [&](const CameraDefinition& d) { changed.push_back(d.Id); });
    // This is a copy: changing `moved` leaves the controller's configuration alone until
    // UpdateCameraDefinition is called.
    CameraDefinition moved = *controller.GetCameraDefinition(3);
    moved.Position.X = 12.5;
    controller.UpdateCameraDefinition(moved);
    EXPECT_EQ(changed, std::vector<std::int32_t>{3});
    ASSERT_EQ(controller.Configuration()->Cameras->size(), 2U);
    // Camera 1 keeps its place and its pose; only the entry with the matching number is replaced,
    // without reordering the list.
    EXPECT_EQ((*controller.Configuration()->Cameras)[0].Id, 1);
    EXPECT_DOUBLE_EQ((*controller.Configuration()->Cameras)[0].Position.X, 0.0);
    EXPECT_DOUBLE_EQ((*controller.Configuration()->Cameras)[1].Position.X, 12.5);
    moved.Id = 9;
    try {
        controller.UpdateCameraDefinition(moved);
        ADD_FAILURE() << "an unknown camera was accepted";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Cannot find camera with id 9");
    }
    EXPECT_FALSE(controller.GetCameraDefinition(9));

    // The command API's view change: the rotation's x, y and z are roll, pitch and yaw; number and image
    // size stay.
    changed.clear();
    // All values differ, so a swapped argument would show: field of view 35, position 5, 6, 7 and
    // rotation 1, 2, 3.
    SetCameraView(&controller, 3, 35.0F, 5.0, 6.0, 7.0, 1.0F, 2.0F, 3.0F);
    EXPECT_EQ(changed, std::vector<std::int32_t>{3});
    const CameraDefinition viewed = *controller.GetCameraDefinition(3);
    EXPECT_FLOAT_EQ(viewed.Camera.FieldOfView, 35.0F);
    EXPECT_EQ(viewed.Dimensions.Width, 4);
    EXPECT_EQ(viewed.Dimensions.Height, 3);
    EXPECT_DOUBLE_EQ(viewed.Position.Z, 7.0);
    EXPECT_FLOAT_EQ(viewed.Rotation.Roll, 1.0F);
    EXPECT_FLOAT_EQ(viewed.Rotation.Pitch, 2.0F);
    EXPECT_FLOAT_EQ(viewed.Rotation.Yaw, 3.0F);
    struct Refusal {
        Controller* controller;
        std::int32_t camera;
        const char* message;
    };
    for (const Refusal& r : {Refusal{nullptr, 3, "ZuviverOruziz is not available"},
                             Refusal{&controller, 7, "Cannot find camera with id 7"}}) {
        try {
            SetCameraView(r.controller, r.camera, 35.0F, 0, 0, 0, 0, 0, 0);
            ADD_FAILURE() << r.message;
        } catch (const base::Error& error) {
            EXPECT_STREQ(error.what(), r.message);
        }
    }

    std::vector<DateTime> dates;
    controller.OnActiveDateChanged.Subscribe([&](DateTime d) { dates.push_back(d); });
    controller.SetActiveDate(At(2021, 5, 3, 12));
    // The same value again must raise nothing, hence one entry from two calls.
    controller.SetActiveDate(At(2021, 5, 3, 12));
    EXPECT_EQ(dates, std::vector<DateTime>{At(2021, 5, 3, 12)});
}

class SiteCameraServiceTest : public SiteCameraControllerTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test waits for a
        // service that isn't there.
        ASSERT_TRUE(service.Running()) << "the stand-in of the service did not start";
        service.Write("dates-3.json",
                      R"({"start": "2021-05-01", "finish": "2021-05-10", "disabled": ["2021-05-04"]})");
        service.Write("images-3-2021-05-05.json",
                      R"([{"image": "north 1.jpg", "datetime": "2021-05-05T09:00:00+02:00"},
                                                       {"image": "north 2.jpg", "datetime": "2021-05-05T14:30:00+02:00"}])");
        // Only the second image gets a file. The space in its name is there to exercise
        // percent-encoding in the request path.
        service.Write("images/north 2.jpg", "JPEG bytes of north 2");
    }
    Controller& Connected() {
        Controller& controller = Make();
        controller.LoadConfiguration(
            service.Configuration(R"([{"id": 3, "dimensions": {"width": 4, "height": 3}}])"));
        controller.OnLoggedInChanged.Subscribe([this](bool in) { loginEvents.push_back(in); });
        return controller;
    }
    testing::SiteCameraService service;
    std::vector<bool> loginEvents;
};

TEST_F(SiteCameraServiceTest, AnAnswer401OpensTheLoginOnceAndTheRequestIsSentOnceMoreWithTheToken) {
    Controller& controller = Connected();
    std::optional<ProjectInformation> project;
    bool done = false;
    // The lambda takes its variables as parameters and captures nothing: the closure is a
    // temporary that dies with this statement, while the coroutine runs on over later frames. The
    // references point to the test's locals, which must outlive the routine.
    core::ExecutionController::StartRoutine(
        [](Controller& c, std::optional<ProjectInformation>& p, bool& d) -> core::Routine {
            co_yield c.GetProjectInformation(p);
            // Reached when the inner routine ends, with or without a result, so `done` alone
            // doesn't mean success; the result is checked separately.
            d = true;
        }(controller, project, done));
    ASSERT_TRUE(env.RunUntil([&] { return dialog != nullptr; }));
    EXPECT_EQ(service.Requests(), "GET /api/1.0/account -\n");
    dialog->Type("wrong");
    // Waits for the shake and for the dialog to ask again. Typing on the shake alone could come
    // too early: a SetWaitingForInput after it would set the flag back and the typed password
    // would never be picked up.
    ASSERT_TRUE(env.RunUntil([&] { return dialog->shakes == 1 && dialog->waiting; }));
    EXPECT_FALSE(controller.IsLoggedIn());
    dialog->Type("s3cret");
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_TRUE(dialog->closed);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->Id, 7);
    ASSERT_TRUE(project->Cameras);
    // Two cameras, though the configuration names one: the list comes from the service's answer.
    ASSERT_EQ(project->Cameras->size(), 2U);
    EXPECT_EQ((*project->Cameras)[1].Id, 3);
    EXPECT_TRUE(controller.IsLoggedIn());
    EXPECT_EQ(loginEvents, std::vector<bool>{true}) << "the refused attempt left it false, as it was";
    // Six requests: the refused GET, two login attempts of one POST and one GET each, and the
    // first GET sent again. The GET after the wrong password goes without a token, the one after
    // the right password with it.
    EXPECT_EQ(service.Requests(),
              "GET /api/1.0/account -\n"
              "POST /auth/authorize - ann\n"
              "GET /api/1.0/account -\n"
              "POST /auth/authorize - ann\n"
              "GET /api/1.0/account bearer\n"
              "GET /api/1.0/account bearer\n");
    EXPECT_FALSE(env.Log->Contains("s3cret")) << "the password is never logged: " << LogText();

    // Logged in: the dates, the images of a day and one image, whose name is percent-encoded.
    std::optional<CameraImageDates> dates;
    std::vector<ImageDescription> images;
    std::optional<std::vector<std::uint8_t>> bytes;
    // Still true from the first routine; without the reset the wait below would end at once.
    done = false;
    core::ExecutionController::StartRoutine(
        [](Controller& c, std::optional<CameraImageDates>& d, std::vector<ImageDescription>& i,
           std::optional<std::vector<std::uint8_t>>& b, bool& finished) -> core::Routine {
            // The three calls run one after another, which fixes the order of the request lines
            // checked below.
            co_yield c.GetCameraDates(3, d);
            // The 16:00 is deliberate: only the day may reach the path, which ends in 2021-05-05.
            co_yield c.GetCameraImages(3, At(2021, 5, 5, 16, 0), i);
            co_yield c.GetCameraImage(3, "north 2.jpg", b);
            finished = true;
        }(controller, dates, images, bytes, done));
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    ASSERT_TRUE(dates);
    EXPECT_EQ(dates->EndDate(), At(2021, 5, 10));
    ASSERT_EQ(images.size(), 2U);
    EXPECT_EQ(images[1].Name, "north 2.jpg");
    // Written as 14:30+02:00 and read as 14:30, not turned into 12:30 UTC.
    EXPECT_EQ(images[1].DateTime(), At(2021, 5, 5, 14, 30));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "JPEG bytes of north 2");
    // Searched rather than compared whole, because the log still holds the requests of the login
    // above.
    const std::string requests = service.Requests();
    EXPECT_NE(requests.find("GET /api/1.0/dates/project/7/camera/3?format=json bearer\n"
                            "GET /api/1.0/dates/project/7/camera/3/2021-05-05?format=json bearer\n"
                            "GET /api/1.0/images/project/7/camera/3/north%202.jpg bearer\n"),
              std::string::npos)
        << requests;
    EXPECT_EQ(dialogsOpened, 1);
}

TEST_F(SiteCameraServiceTest, AKeptPasswordThatStopsWorkingAsksAgainAndACancelEndsWithoutResult) {
    Controller& controller = Connected();
    controller.TryLogin();
    ASSERT_TRUE(env.RunUntil([&] { return dialog != nullptr; }));
    dialog->Type("s3cret");
    // Waits for the dialog to close as well as for the login state, so that the first login is
    // done with its dialog before the token is ended.
    ASSERT_TRUE(env.RunUntil([&] { return controller.IsLoggedIn() && dialog->closed; }));

    // The token ends and the password changed at the service: the silent login with the kept password
    // fails, so the user is asked again rather than left logged out for good.
    service.Write("password", "n3w");
    service.Write("expire", "");
    std::optional<CameraImageDates> dates;
    bool done = false;
    core::ExecutionController::StartRoutine(
        [](Controller& c, std::optional<CameraImageDates>& d, bool& finished) -> core::Routine {
            co_yield c.GetCameraDates(3, d);
            finished = true;
        }(controller, dates, done));
    // The second opening shows that the silent attempt was made and failed first; from here
    // `dialog` is the new one, so Cancel below acts on that.
    ASSERT_TRUE(env.RunUntil([&] { return dialogsOpened == 2; }));
    EXPECT_FALSE(controller.IsLoggedIn()) << "the silent login failed";
    dialog->Cancel();
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_FALSE(dates);
    EXPECT_TRUE(dialog->closed);
    // True came from the first login and false from the failed silent one; cancelling adds no
    // event.
    EXPECT_EQ(loginEvents, (std::vector<bool>{true, false}));

    // Cancelled before any attempt: nothing changes, the request ends without result.
    done = false;
    dates.reset();
    core::ExecutionController::StartRoutine(
        [](Controller& c, std::optional<CameraImageDates>& d, bool& finished) -> core::Routine {
            co_yield c.GetCameraDates(3, d);
            finished = true;
        }(controller, dates, done));
    // An earlier cancel doesn't block later requests: the next one opens a third dialog.
    ASSERT_TRUE(env.RunUntil([&] { return dialogsOpened == 3; }));
    dialog->Cancel();
    ASSERT_TRUE(env.RunUntil([&] { return done; }));
    EXPECT_FALSE(dates);
    // Unchanged, because the state was already false and only a change raises the event.
    EXPECT_EQ(loginEvents, (std::vector<bool>{true, false}));
    EXPECT_EQ(dialogsOpened, 3);
}

}  // namespace
}  // namespace qzr::tools::zuviveroruziz
