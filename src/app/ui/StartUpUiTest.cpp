#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/LoadingScreen.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::app {
namespace {

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts) {
        if (text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The window on the demo plant: the loading screen covers the view with start-up's steps while the plant
// streams, the status bar says what streams, and both give way to the plant once it is on the screen.
TEST(StartUpUiTest, TheLoadingScreenCoversTheViewWhileThePlantStreamsAndThenGives) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("qzr-start-up-ui-test-" + std::to_string(::getpid())) / "plant";
    std::filesystem::remove_all(root.parent_path());
    testing::SamplePackage::Write(testing::SamplePlant::Build(), root);

    int argc = 1;
    char name[] = "qzr_app_ui_tests";
    char* argv[] = {name, nullptr};
    engine::EngineView::ConfigureDefaultFormat();
    QApplication application(argc, argv);
    // What tests before this one left in the service locator goes; the scene is this test's own.
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
    core::ExecutionController jobs;
    trees::ObjectTypeRegistry kinds;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary fonts;
    // What the start scene makes; its command table outlives the scene's objects and the window.
    StartScene start;
    auto scene = std::make_unique<engine::Scene>();
    core::Globals::LoadedProjectPath = root.string();
    start = CreateStartScene(kinds, jobs, fonts);
    const app::Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
    ASSERT_NE(setup, nullptr);
    {
        MainWindow window(start);
        window.ResizeToFit(640, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        bool streamingInStatusBar = false;
        const auto statusToken =
            shell::Statusbar::StatusMessageChanged().Subscribe([&](const std::vector<std::string>& messages) {
                streamingInStatusBar = streamingInStatusBar || Contains(messages, "Streaming plant: ");
            });
        QImage covered;
        std::vector<std::string> steps;
        const bool settled = QTest::qWaitFor(
            [&] {
                if (shell::LoadingScreen::Enabled()) {
                    if (covered.isNull()) {
                        covered = window.grab().toImage();
                    }
                    const std::string text = shell::LoadingScreen::Text();
                    if (steps.empty() || steps.back() != text) {
                        steps.push_back(text);
                    }
                }
                return setup->IsSettled();
            },
            120000);
        shell::Statusbar::StatusMessageChanged().Unsubscribe(statusToken);
        ASSERT_TRUE(settled);
        ASSERT_FALSE(covered.isNull()) << "the loading screen showed while the plant loaded";
        std::string seen;
        for (const std::string& step : steps) {
            seen += "\n" + step;
        }
        EXPECT_TRUE(Contains(steps, shell::ScriptLocalization::Setup::TXT_LoadingOctree())) << seen;
        EXPECT_TRUE(Contains(steps, shell::ScriptLocalization::Setup::TXT_LoadingAttributeKeys())) << seen;
        EXPECT_TRUE(streamingInStatusBar);
        // The overlay's dark veil lies over the middle of the view.
        const QColor middle = covered.pixelColor(covered.width() / 2, covered.height() / 4);
        EXPECT_LT(middle.red() + middle.green() + middle.blue(), 3 * 70) << middle.name().toStdString();

        EXPECT_FALSE(shell::LoadingScreen::Enabled())
            << "the loading screen is gone once the plant is loaded";
        // The status bar hears of it in the frame after the plant is on the screen.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return Contains(shell::Statusbar::GetMessages(false), "plant is loaded"); }, 10000));
        EXPECT_TRUE(window.windowTitle().startsWith("plant")) << window.windowTitle().toStdString();
        const QImage shown = window.grab().toImage();
        if (const char* picture = std::getenv("QZR_START_UP_TEST_PICTURE")) {
            shown.save(picture);  // for a look by eye
        }
        const QColor view = shown.pixelColor(shown.width() / 2, shown.height() / 4);
        EXPECT_NE(view, middle) << "the view shows again";
    }
    QApplication::processEvents();
    // The scene's components let go of the services before the locator frees them.
    scene.reset();
    core::InstanceLocator::ClearAll();
    core::InitializationObserver::Clear();
    core::Globals::LoadedProjectPath.clear();
    std::filesystem::remove_all(root.parent_path());
}

// A damaged package whose plant is already drawn when the damage shows: once the load has ended, a box
// over the window names the file and the cause, and the plant stays.
TEST(StartUpUiTest, ADamageFoundWhileThePlantIsDrawnIsShownOverTheWindowOnceTheLoadEnds) {
    struct Case {
        const char* file;
        std::uintmax_t keep;  // bytes kept of the file
        Setup::LoadState state;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"Data/attributeKeys.bytes",
         7,
         Setup::LoadState::Failed,
         {"The model package cannot be opened: ", "attributeKeys.bytes", "cannot be read: "}},
        {"Data/objectGuidStore/objectGuidStore.bytes",
         0,
         Setup::LoadState::Loaded,
         {"The attributes of ", "objectGuidStore.bytes is empty", "The model is shown without them."}},
        {"Data/attributeStringStore/attributeStringStore.bytes",
         5,
         Setup::LoadState::Loaded,
         {"The attributes of ", "attributeStringStore.bytes cannot be read: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::SampleWindowRun run("qzr-start-up-damage", [&c](const std::filesystem::path& root) {
            ASSERT_GT(std::filesystem::file_size(root / c.file), c.keep);
            std::filesystem::resize_file(root / c.file, c.keep);
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.Window()));
        run.View().setRunning(false);
        const auto shownMessage = [&run] {
            for (QLabel* label : run.Window().findChildren<QLabel*>("Message")) {
                if (label->isVisible()) {
                    return label;
                }
            }
            return static_cast<QLabel*>(nullptr);
        };
        bool shownUnderLoadingScreen = false;
        ASSERT_TRUE(run.RunUntil([&] {
            shownUnderLoadingScreen =
                shownUnderLoadingScreen || (shownMessage() && shell::LoadingScreen::Enabled());
            return shownMessage() != nullptr;
        })) << "no box; the start-up "
            << (core::InstanceLocator::Resolve<app::Setup>()
                    ? core::InstanceLocator::Resolve<app::Setup>()->Failure()
                    : std::string("is gone"));
        EXPECT_FALSE(shownUnderLoadingScreen);
        const std::string text = shownMessage()->text().toStdString();
        for (const std::string& part : c.shown) {
            EXPECT_NE(text.find(part), std::string::npos) << text;
        }
        EXPECT_EQ(core::InstanceLocator::Resolve<app::Setup>()->State(), c.state);
        // The plant stays in the window: the start screen does not take its place.
        EXPECT_FALSE(core::InstanceLocator::Resolve<app::Setup>()->FailedWithoutTrace());
        run.Frames(4);
        int boxes = 0;
        for (QLabel* label : run.Window().findChildren<QLabel*>("Message")) {
            boxes += label->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(boxes, 1) << "the box shows once";
    }
}

// Notes the widgets a mouse press is delivered to, in the order Qt hands it on.
class PressWitness : public QObject {
public:
    std::vector<QObject*> Receivers;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            Receivers.push_back(receiver);
        }
        return false;
    }
};

// A plant of 10^5 objects, whose first picture is drawn in parts over many frames: the loading screen
// stays until that picture is on the screen and goes with it, so the view is never shown empty; from then
// on a click on the view reaches it.
TEST(StartUpUiTest, TheLoadingScreenOfALargePlantGoesWithItsFirstPictureAndAClickThenReachesTheView) {
    test::SampleWindowRun run("qzr-start-up-large", 100000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&run.Window()));
    run.View().setRunning(false);
    int pictures = 0;
    const core::ScopedSubscription<> onPicture(model::render::RenderController::OnRequiredFrameRendered(),
                                               [&pictures] { ++pictures; });
    bool covered = false;
    bool shownEmpty = false;
    ASSERT_TRUE(run.RunUntil([&] {
        const bool loading = shell::LoadingScreen::Enabled();
        covered = covered || loading;
        shownEmpty = shownEmpty || (covered && !loading && pictures == 0);
        return pictures > 0;
    })) << "the first picture is drawn";
    EXPECT_TRUE(covered) << "the loading screen showed while the plant loaded";
    EXPECT_FALSE(shownEmpty) << "the loading screen went before the first picture, leaving an empty view";
    EXPECT_FALSE(shell::LoadingScreen::Enabled()) << "the loading screen went with the first picture";

    // The user clicks the middle of the view, through the window as the display delivers it.
    engine::EngineView& view = run.View();
    const QPoint middle = view.rect().center();
    QWidget* under = QApplication::widgetAt(view.mapToGlobal(middle));
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == &view || view.isAncestorOf(under)) << under->metaObject()->className();
    PressWitness witness;
    QApplication::instance()->installEventFilter(&witness);
    QTest::mouseClick(run.Window().windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      view.mapTo(&run.Window(), middle));
    QApplication::instance()->removeEventFilter(&witness);
    EXPECT_NE(std::find(witness.Receivers.begin(), witness.Receivers.end(), &view), witness.Receivers.end())
        << "the click reached the view";
    run.Frames(2);
}

// The pixels of `area` that stand out from its commonest colour (the ground, where a site shows nothing).
int StandingOut(const QImage& picture, QRect area) {
    area &= picture.rect();
    std::map<QRgb, int> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++colours[picture.pixel(x, y)];
        }
    }
    if (colours.empty()) {
        return 0;
    }
    const QColor ground(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first);
    return test::SampleWindowRun::CountPixels(
        picture,
        [&ground](const QColor& c) {
            return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                       std::abs(c.blue() - ground.blue()) >
                   40;
        },
        area);
}

// A plant of 10^5 objects on a grid of some 340 sites holds several times the triangles the budget takes
// at full detail: the start view shows every site, the far ones at the coarser levels the package
// carries, instead of the nearest few and empty ground beyond them.
TEST(StartUpUiTest, TheStartViewOfALargePlantShowsEverySite) {
    test::SampleWindowRun run("qzr-start-up-sites", 100000);
    // Wide enough that the side panels leave the view the whole plant.
    run.Window().resize(1600, 900);
    run.WaitUntilLoaded();
    // The sites repeat the demo plant's objects, site after site. The last one is cut short to the first
    // objects of its steel frame, whose thin members have no coarse levels: from afar it shows nothing, as
    // the steel of every far site; it is left out.
    const std::size_t perSite = testing::SamplePlant::Build().Objects.size();
    auto& elements =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    std::vector<std::optional<math::types::Bounds>> sites;
    for (const auto properties : elements.AllElementProperties()) {
        const std::size_t site = static_cast<std::size_t>(properties.Index()) / perSite;
        if (properties.PartsCount() == 0 || (site + 1) * perSite > 100000U) {
            continue;
        }
        sites.resize(std::max(sites.size(), site + 1));
        if (sites[site]) {
            sites[site]->Encapsulate(properties.Bounds());
        } else {
            sites[site] = properties.Bounds();
        }
    }
    ASSERT_GT(sites.size(), 300U);

    const QImage picture = run.ViewPicture();
    const engine::Camera& camera = *run.MainCamera().CameraComponent();
    const double ratio = run.View().devicePixelRatioF();
    std::vector<std::size_t> empty;
    for (std::size_t site = 0; site < sites.size(); ++site) {
        ASSERT_TRUE(sites[site]);
        // The middle half of the site's box, where nearer sites' objects seldom stand in front.
        QRect area;
        for (int corner = 0; corner < 8; ++corner) {
            const auto& box = *sites[site];
            const math::types::Vector3 point(box.center.x + ((corner & 1) ? 0.5F : -0.5F) * box.extents.x,
                                             box.center.y + ((corner & 2) ? 0.5F : -0.5F) * box.extents.y,
                                             box.center.z + ((corner & 4) ? 0.5F : -0.5F) * box.extents.z);
            const auto s = camera.WorldToScreenPoint(point);
            const QPoint pixel(static_cast<int>(s.x / ratio),
                               picture.height() - static_cast<int>(s.y / ratio));
            area = area.isNull() ? QRect(pixel, QSize(1, 1)) : area.united(QRect(pixel, QSize(1, 1)));
        }
        ASSERT_TRUE(picture.rect().contains(area.center())) << "site " << site << " is in the start view";
        if (StandingOut(picture, area) < 3) {
            empty.push_back(site);
        }
    }
    EXPECT_TRUE(empty.empty()) << empty.size() << " of " << sites.size() << " sites show nothing, the first "
                               << empty.front();
}

}  // namespace
}  // namespace qzr::app
