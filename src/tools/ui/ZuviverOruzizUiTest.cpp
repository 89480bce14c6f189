// The site-camera panel as a user meets it, against a stand-in of the site-camera service
// (testing/fixtures/site_camera_service.py) reached through the real downloader and password-grant login:
// the package names two cameras, each a sphere; entering camera 4's sphere asks for the login in the login
// dialog, then shows the photograph nearest to the active date with the panel's date; a day back lands on
// a day without images, so the earlier neighbour's photograph is shown and its capture time becomes the
// date; leaving the sphere closes the panel and drops the photograph.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/render/TextureController.h"
#include "platform/PlatformInstaller.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/download/FileDownloader.h"
#include "shell/Statusbar.h"
#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/platform/SiteCameraService.h"
#include "tools/ToolsInstaller.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/projection/ProjectionSphereTestSupport.h"
#include "tools/sitecameras/Controller.h"
#include "tools/sitecameras/ZuviverOruzizProjectionSphere.h"
#include "tools/ui/ZuviverOruzizUiHandler.h"

namespace qzr::tools::zuviveroruziz {
namespace {

using namespace std::chrono;
using shell::testing::FramesUntil;
using shell::testing::OpenLoginDialog;
using shell::testing::ShellHost;

DateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    return DateTime(sys_days(year_month_day{year(y), month(m), day(d)})) + hours(hour) + minutes(minute);
}

std::string Png(int width, int height) {
    const auto bytes = spheretest::SolidPng(width, height, {90, 120, 200, 255});
    return {bytes.begin(), bytes.end()};
}

bool StatusShows(const std::string& text) {
    const auto shown = shell::Statusbar::GetMessages(false);
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

TEST(ZuviverOruzizUiTest, EnteringACameraShowsItsPhotographOfTheChosenDateAfterTheLogin) {
    testing::SiteCameraService service;
    ASSERT_TRUE(service.Running()) << "the stand-in of the service did not start";
    service.Write("dates-3.json",
                  R"({"start": "2021-05-01", "finish": "2021-05-10", "disabled": ["2021-05-04"]})");
    service.Write("images-3-2021-05-05.json",
                  R"([{"image": "north 5a.png", "datetime": "2021-05-05T08:00:00+02:00"},
                                                   {"image": "north 5b.png", "datetime": "2021-05-05T16:00:00+02:00"}])");
    service.Write("images-3-2021-05-03.json",
                  R"([{"image": "north 3.png", "datetime": "2021-05-03T14:30:00+02:00"}])");
    service.Write("images/north 5a.png", Png(24, 12));
    service.Write("images/north 5b.png", Png(32, 16));
    service.Write("images/north 3.png", Png(16, 8));
    shell::Statusbar::Clear();
    shell::Statusbar::SetActiveTab(shell::TabViewType::Root);

    ShellHost host(900, 640);
    engine::SceneObject* management = engine::SceneObject::Create("ManagementObject");
    auto* textures = management->AddComponent<model::render::TextureController>(
        nullptr, model::render::TextureController::Services{nullptr, nullptr, &host.executor, {}});
    auto* spheres = management->AddComponent<ProjectionSphereController>(nullptr, &*host.selection, nullptr,
                                                                         ProgramProjectionSphereServices());
    platform::AuthenticationManager authentication(nullptr);
    authentication.SetDialogFactory(
        [](const auto&, bool remember, const std::string& user, const std::string& password) {
            return shell::ShowAuthenticationViewer(user, password, remember);
        });
    Controller::Services services;
    services.Downloaders = std::make_shared<platform::FileDownloaderFactory>(
        platform::RegisteredRequestHandlers(), nullptr, nullptr, &authentication);
    services.Login = [&](std::string url, std::string user, std::string password) {
        return authentication.TryZuviverOruzizLoginResourceOwnerGrant(std::move(url), std::move(user),
                                                                      std::move(password));
    };
    services.Dialogs = [&] { return authentication.ShowBasicAuthenticationUi(nullptr); };
    services.AddSphere = [&](const CameraDefinition& camera, Controller& c) {
        AddZuviverOruzizSphere(*spheres, camera, c);
    };
    auto* controller = management->AddComponent<Controller>(std::move(services));
    controller->LoadConfiguration(service.Configuration(R"([
        {"id": 0, "camera": {"fieldOfView": 50}, "dimensions": {"width": 32, "height": 16},
         "position": {"x": 1, "y": 2, "z": 3}, "rotation": {"pitch": 0, "yaw": 90, "roll": 0}},
        {"id": 3, "camera": {"fieldOfView": 50}, "dimensions": {"width": 32, "height": 16},
         "position": {"x": 10, "y": 20, "z": 3}, "rotation": {"pitch": 0, "yaw": 0, "roll": 0}}])"));
    controller->SetActiveDate(At(2021, 5, 5, 15, 0));

    QMainWindow main;
    main.resize(900, 700);
    UiHandler* panel = InstallZuviverOruzizPanel(main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    host.Frame();
    EXPECT_FALSE(panel->isVisible()) << "no site camera is entered";
    ASSERT_EQ(spheres->Spheres().size(), 2U);
    auto* camera = dynamic_cast<ZuviverOruzizProjectionSphere*>(spheres->Spheres()[1]);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Name(), "Camera 4");
    EXPECT_EQ(camera->sceneObject().name(), "Camera 4");

    // Picking the sphere enters it; the panel offers the login, and the photograph's request asks for it.
    camera->OnSelect();
    ASSERT_TRUE(FramesUntil(host, [&] { return panel->isVisible() && OpenLoginDialog() != nullptr; }));
    EXPECT_TRUE(panel->LoginButton->isVisible());
    EXPECT_FALSE(panel->PreviousDayButton->isVisible());
    EXPECT_FALSE(panel->DateSelectButton->isVisible());
    shell::AuthenticationViewer* login = OpenLoginDialog();
    QTest::keyClicks(login->UserNameField, "ann");
    QTest::keyClicks(login->PasswordField, "s3cret");
    QTest::mouseClick(login->OkButton, Qt::LeftButton);

    // The photograph nearest to 15:00 on 5 May is the one of 16:00; its capture time is the date now.
    ASSERT_TRUE(
        FramesUntil(host, [&] { return camera->TextureIdentifier() != nullptr && !camera->Loading(); }));
    EXPECT_EQ(OpenLoginDialog(), nullptr);
    const std::int32_t first = camera->TextureIdentifier()->TextureId();
    ASSERT_NE(textures->GetTextureInfo(first), nullptr);
    EXPECT_EQ(textures->GetTextureInfo(first)->LodInfos.front()->Width, 32);
    EXPECT_EQ(controller->ActiveDate(), At(2021, 5, 5, 16, 0));
    EXPECT_EQ(camera->CurrentLoadedDate(), At(2021, 5, 5, 16, 0));
    EXPECT_FALSE(panel->LoginButton->isVisible());
    EXPECT_TRUE(panel->PreviousDayButton->isVisible());
    EXPECT_TRUE(panel->DateSelectButton->isVisible());
    EXPECT_EQ(panel->DateText->text(), "05/05/2021 16:00");

    // A day back is 4 May, which has no images: the earlier neighbour, 3 May, is shown and said so.
    QTest::mouseClick(panel->PreviousDayButton, Qt::LeftButton);
    ASSERT_TRUE(FramesUntil(host, [&] {
        return !camera->Loading() && camera->TextureIdentifier() != nullptr &&
               camera->TextureIdentifier()->TextureId() != first;
    }));
    EXPECT_EQ(textures->GetTextureInfo(camera->TextureIdentifier()->TextureId())->LodInfos.front()->Width,
              16);
    EXPECT_EQ(textures->GetTextureInfo(first), nullptr) << "the photograph replaced is dropped";
    EXPECT_TRUE(StatusShows("Adjusted date to next available date"));
    EXPECT_EQ(controller->ActiveDate(), At(2021, 5, 3, 14, 30));
    EXPECT_EQ(panel->DateText->text(), "05/03/2021 14:30");

    // A month on from 31 January is the last day of February.
    controller->SetActiveDate(At(2021, 1, 31, 10, 0));
    QTest::mouseClick(panel->NextMonthButton, Qt::LeftButton);
    EXPECT_EQ(controller->ActiveDate(), At(2021, 2, 28, 10, 0));
    ASSERT_TRUE(FramesUntil(host, [&] { return !camera->Loading(); }));
    // February is before the camera's days: the search reaches the first day with images, 1 May, which
    // the stand-in has no images for.
    EXPECT_TRUE(StatusShows("Couldn't find any images for this date"));
    EXPECT_EQ(camera->TextureIdentifier(), nullptr) << "after an error the sphere shows no photograph";

    // Leaving the sphere closes the panel.
    spheres->ExitActiveSphere();
    ASSERT_TRUE(FramesUntil(host, [&] { return !panel->isVisible(); }));
    EXPECT_EQ(camera->CurrentLoadedDate(), std::nullopt);
    shell::Statusbar::SetActiveTab(std::nullopt);
    shell::Statusbar::Clear();
}

}  // namespace
}  // namespace qzr::tools::zuviveroruziz
