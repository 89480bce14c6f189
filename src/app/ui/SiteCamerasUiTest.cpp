// The site cameras as a user of the program meets them: the sample package names one camera of a stand-in
// of the site-camera service (testing/fixtures/site_camera_service.py); its sphere stands in the 3D view, a
// click on it enters it and asks for the service's login in the login dialog, after which the view shows
// the camera's photograph of the active date around the viewer and the site-camera panel its date; a day
// back shows the photograph of the day before with its date.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "interaction/camera/MainCameraController.h"
#include "math/types/Quaternion.h"
#include "shell/ui/AuthenticationViewer.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "testing/platform/SiteCameraService.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/sitecameras/Controller.h"
#include "tools/sitecameras/ZuviverOruzizProjectionSphere.h"
#include "tools/ui/ZuviverOruzizUiHandler.h"

namespace qzr::app {
namespace {

using namespace std::chrono;
using math::types::Quaternion;
using math::types::Vector3;
using shell::testing::OpenLoginDialog;
using tools::zuviveroruziz::DateTime;

DateTime At(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    return DateTime(sys_days(year_month_day{year(y), month(m), day(d)})) + hours(hour) + minutes(minute);
}

std::string SolidPng(const QColor& colour) {
    QImage image(64, 32, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(SiteCamerasUiTest, ACameraPickedInTheViewShowsItsPhotographOfTheDateAfterTheLogin) {
    testing::SiteCameraService service;
    ASSERT_TRUE(service.Running()) << "the stand-in of the service did not start";
    service.Write("dates-3.json", R"({"start": "2021-05-01", "finish": "2021-05-10", "disabled": []})");
    service.Write("images-3-2021-05-05.json",
                  R"([{"image": "may 5.png", "datetime": "2021-05-05T16:00:00+02:00"}])");
    service.Write("images-3-2021-05-04.json",
                  R"([{"image": "may 4.png", "datetime": "2021-05-04T11:00:00+02:00"}])");
    service.Write("images/may 5.png", SolidPng(QColor(0, 200, 0)));
    service.Write("images/may 4.png", SolidPng(QColor(200, 0, 200)));
    test::SampleWindowRun run("qzr-site-cameras-ui", [&](const std::filesystem::path& root) {
        std::ofstream(root / "Data" / "zuviveroruziz.json") << service.Configuration(R"([
            {"id": 3, "camera": {"fieldOfView": 40}, "dimensions": {"width": 64, "height": 32},
             "position": {"x": 0, "y": 0, "z": 2}, "rotation": {"pitch": 0, "yaw": 90, "roll": 0}}])");
    });
    run.WaitUntilLoaded();
    ASSERT_TRUE(
        run.RunUntil([] { return core::InstanceLocator::Resolve<tools::zuviveroruziz::Controller>(); }));
    auto* controller = core::InstanceLocator::Resolve<tools::zuviveroruziz::Controller>();
    auto* spheres = core::InstanceLocator::Resolve<tools::ProjectionSphereController>();
    ASSERT_NE(spheres, nullptr);
    tools::zuviveroruziz::ZuviverOruzizProjectionSphere* camera = nullptr;
    for (tools::ProjectionSphere* sphere : spheres->Spheres()) {
        if (auto* site = dynamic_cast<tools::zuviveroruziz::ZuviverOruzizProjectionSphere*>(sphere)) {
            camera = site;
        }
    }
    ASSERT_NE(camera, nullptr) << "the package's camera has a sphere";
    controller->SetActiveDate(At(2021, 5, 5, 15, 0));
    auto* panel = run.Window().findChild<tools::zuviveroruziz::UiHandler*>("ZuviverOruzizDock");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());

    // The sphere seen from three metres, in the middle of the view; a click there enters it.
    auto& view = run.MainCamera();
    const Vector3 at = camera->WorldPosition();
    const Vector3 forward = Vector3::Normalize({0.3F, -0.2F, 1.0F});
    view.SetRotation(Quaternion::LookRotation(forward, Vector3::up));
    view.SetPosition(at - forward * 3.0F);
    view.SetTarget(at);
    run.Frames(4);
    QTest::mouseClick(&run.View(), Qt::LeftButton, {},
                      QPoint(run.View().width() / 2, run.View().height() / 2));
    ASSERT_TRUE(
        run.RunUntil([&] { return spheres->ActiveSphere() == camera && OpenLoginDialog() != nullptr; }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->LoginButton->isVisible());
    shell::AuthenticationViewer* login = OpenLoginDialog();
    QTest::keyClicks(login->UserNameField, "ann");
    QTest::keyClicks(login->PasswordField, "s3cret");
    QTest::mouseClick(login->OkButton, Qt::LeftButton);

    // The photograph of 5 May fills the view around the viewer: green.
    const QRect whole(QPoint(0, 0), run.View().size());
    const auto green = [](const QColor& c) { return c.green() > 120 && c.red() < 80 && c.blue() < 80; };
    const auto magenta = [](const QColor& c) { return c.red() > 120 && c.blue() > 120 && c.green() < 80; };
    const int enough = whole.width() * whole.height() / 20;
    ASSERT_TRUE(run.RunUntil([&] {
        return !camera->Loading() && camera->TextureIdentifier() != nullptr &&
               test::SampleWindowRun::CountPixels(run.ViewPicture(), green) > enough;
    }));
    EXPECT_EQ(panel->DateText->text(), "05/05/2021 16:00");
    EXPECT_FALSE(panel->LoginButton->isVisible());

    // A day back: the photograph of 4 May, magenta, and its capture time as the date.
    QTest::mouseClick(panel->PreviousDayButton, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] {
        return !camera->Loading() && test::SampleWindowRun::CountPixels(run.ViewPicture(), magenta) > enough;
    }));
    EXPECT_EQ(panel->DateText->text(), "05/04/2021 11:00");
    EXPECT_EQ(controller->ActiveDate(), At(2021, 5, 4, 11, 0));

    spheres->ExitActiveSphere();
    ASSERT_TRUE(run.RunUntil([&] { return !panel->isVisible(); }));
}

}  // namespace
}  // namespace qzr::app
