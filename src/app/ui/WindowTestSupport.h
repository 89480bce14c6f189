#pragma once

// The main window on the sample plant's package (written to a temporary folder), shown on the display,
// with the 3D view's frames run by the test, and the road by which a P&ID sheet opens in its tab.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "attributes/ui/ChangeableAttributeListItem.h"
#include "attributes/ui/CodeListInputItem.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidView.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/CommandTable.h"
#include "shell/Statusbar.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/TriStateToggle.h"
#include "testing/base/RunCommand.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app::test {

class SampleWindowRun {
public:
    // Changes the written package (in the folder given) before it is opened.
    using Damage = std::function<void(const std::filesystem::path&)>;
    // Changes the plant before its package is written.
    using PlantChange = std::function<void(testing::SamplePlant&)>;

    // With `objects`, a plant of that many objects instead of the demo plant.
    explicit SampleWindowRun(const std::string& name, std::size_t objects = 0)
        : SampleWindowRun(TemporaryRoot(name), {}, objects) {}
    SampleWindowRun(const std::string& name, const Damage& damage)
        : SampleWindowRun(TemporaryRoot(name), {}, 0, damage) {}
    SampleWindowRun(const std::string& name, const PlantChange& change)
        : SampleWindowRun(TemporaryRoot(name), {}, 0, {}, change) {}
    // The package written to `root` and opened at `address` (the folder itself when empty, or a web
    // server's address that serves the folder).
    SampleWindowRun(const std::filesystem::path& root, const std::string& address, std::size_t objects = 0,
                    const Damage& damage = {}, const PlantChange& change = {})
        : Root(Prepare(root, objects, damage, change)), _application(_argc, _argv) {
        // What a window test before this one left in the service locator goes: the start-up is this
        // run's own.
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        // So do its status messages: the fading of a run before stopped with that run's routines, and its
        // lines would stay over this run's view.
        shell::Statusbar::Clear();
        core::Globals::LoadedProjectPath = address.empty() ? Root.string() : address;
        _start = CreateStartScene(_kinds, _jobs, _fonts);
        _mainCamera = _start.MainCamera;
        _selection = _start.Selection;
        _fitting = _start.Fitting;
        _quality = _start.Quality;
        _window.emplace(_start);
        _window->resize(1000, 700);
        _window->show();
    }
    ~SampleWindowRun() {
        _window.reset();
        std::filesystem::remove_all(Root);
    }

    MainWindow& Window() { return *_window; }
    // The run's command table, which the window's menus and hotkeys run.
    shell::CommandTable& Commands() { return _window->commands(); }
    // The start scene's main camera.
    interaction::MainCameraController& MainCamera() { return *_mainCamera; }
    // The start scene's selection.
    interaction::Selection& ViewSelection() { return *_selection; }
    // The start scene's camera fitting.
    interaction::CameraFittingController* Fitting() { return _fitting; }
    // The start scene's render quality controller (null once it is gone).
    model::render::QualityController* Quality() { return _quality ? _quality() : nullptr; }
    engine::EngineView& View() { return *_window->view(); }
    // The run's kinds of tree objects, which the window's trees are made of.
    trees::ObjectTypeRegistry& Kinds() { return _kinds; }
    // The run's fonts, which the window's texts take their faces from.
    engine::FontLibrary& Fonts() { return _fonts; }
    // The run's job executor, which the window's frames step.
    core::ExecutionController& Executor() { return _jobs; }

    // Waits for the window on the display, then for the package to load and its streaming to come to rest
    // (until then the loading screen covers the view); from here on the test runs the frames.
    void WaitUntilLoaded() {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
        View().setRunning(false);
        ASSERT_TRUE(RunUntil([] {
            return core::InstanceLocator::Resolve<app::Setup>() != nullptr &&
                   core::InstanceLocator::Resolve<app::Setup>()->State() != Setup::LoadState::Loading;
        }));
        ASSERT_EQ(core::InstanceLocator::Resolve<app::Setup>()->State(), Setup::LoadState::Loaded)
            << core::InstanceLocator::Resolve<app::Setup>()->Failure();
        ASSERT_TRUE(RunUntil([] { return core::InstanceLocator::Resolve<app::Setup>()->IsSettled(); }));
        // The pictures of the window tests tell the plant from a plain background, not the sky.
        if (auto* gui = core::GuiStateHandler::Instance()) {
            gui->Set(core::ConfigKey::BackgroundColor, std::string("#314D79"));
        }
        Frames(2);
    }

    // Runs frames until `condition` holds or two minutes have passed: each wait has its own deadline, so
    // a long test on a busy machine does not use up the time of its later waits. The answer is the one
    // the condition gave: asked once more it may run another frame, which can see otherwise.
    template <typename Condition>
    bool RunUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            QApplication::processEvents();
            View().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Sets the main camera onto `box` and runs frames until it rests there.
    bool FrameAndWaitForRest(const math::types::Bounds& box) {
        MainCamera().SetupCamera(box);
        math::types::Vector3 last = MainCamera().Position() + math::types::Vector3(1, 1, 1);
        return RunUntil([&] {
            const auto now = MainCamera().Position();
            const bool resting = (now - last).magnitude() < 1e-4F;
            last = now;
            return resting;
        });
    }
    // The biggest model element, selected as a click would.
    model::elements::ElementIdentifier SelectBiggestElement() {
        auto& store = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                          ->GetThreeDElementStorage();
        model::elements::ElementIdentifier biggest;
        float size = -1.0F;
        for (const auto properties : store.AllElementProperties()) {
            if (properties.PartsCount() > 0 && properties.Bounds().size().magnitude() > size) {
                size = properties.Bounds().size().magnitude();
                biggest = properties.Id();
            }
        }
        _selection->SetSelection(biggest, interaction::SelectOperation::Exclusive);
        Frames(2);
        return biggest;
    }
    // The 3D view as the window shows it.
    QImage ViewPicture() {
        const QPoint origin = View().mapTo(&Window(), QPoint(0, 0));
        return Window().grab().toImage().copy(QRect(origin, View().size()));
    }
    // The pixels of `image` (within `area`, all of it when null) that `wanted` takes.
    static int CountPixels(const QImage& image, const std::function<bool(const QColor&)>& wanted,
                           QRect area = {}) {
        area = (area.isNull() ? image.rect() : area) & image.rect();
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                count += wanted(image.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // Runs frames until the file chooser shows its name field; null at the deadline. The file types its
    // type choice offers go to `offered`.
    shell::FileBrowser* WaitForFileBrowser(QStringList* offered = nullptr) {
        auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        shell::FileBrowser* browser = nullptr;
        const bool shown = files != nullptr && RunUntil([&] {
                               browser = files->CurrentFileBrowser();
                               return browser != nullptr && browser->FilenameInput->isVisible();
                           });
        if (!shown) {
            return nullptr;
        }
        for (int i = 0; offered != nullptr && i < browser->TypeSelector().FileTypeDropDown->count(); ++i) {
            *offered << browser->TypeSelector().FileTypeDropDown->itemText(i);
        }
        return browser;
    }
    // Runs frames until a visible button of that name is in the window; null when none comes.
    QPushButton* WaitForVisibleButton(const char* name) { return WaitForVisible<QPushButton>(name); }
    // The last shown widget of that type and name once there is one; null at the deadline.
    template <typename W>
    W* WaitForVisible(const char* name) {
        W* found = nullptr;
        RunUntil([&] {
            for (auto* widget : Window().findChildren<W*>(name)) {
                if (widget->isVisible()) {
                    found = widget;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // Ctrl with `key` pressed in the 3D view, held over a frame (the hotkeys read the keys each frame).
    void CtrlKey(Qt::Key key) {
        QWidget* view = &View();
        view->setFocus();
        QTest::keyPress(view, Qt::Key_Control);
        QTest::keyPress(view, key, Qt::ControlModifier);
        Frames(1);
        QTest::keyRelease(view, key, Qt::ControlModifier);
        QTest::keyRelease(view, Qt::Key_Control);
        Frames(1);
    }
    // Frames, then the events in which Qt composes and shows what they drew. Where those events resize the
    // view (the status bar comes or goes), Qt gives it a new, empty framebuffer, which one more frame fills.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            QApplication::processEvents();
            View().RunFrame();
        }
        for (int i = 0; i < 10; ++i) {
            const QSize size = View().size();
            QApplication::processEvents();
            if (View().size() == size) {
                break;
            }
            View().RunFrame();
        }
    }

    // Selects an element on the open sheet and presses the comment key (Ctrl+Shift+C) with the window
    // active, as a user opens the comments panel on it; false when no sheet is open or the window stays
    // inactive.
    bool PressCommentKeyOn(const model::elements::ElementIdentifier& element) {
        pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
        if (view == nullptr) {
            return false;
        }
        view->State().AppendSelection(std::vector<model::elements::ElementIdentifier>{element}, true);
        Frames(2);
        Window().activateWindow();
        if (!QTest::qWaitForWindowActive(&Window())) {
            return false;
        }
        QTest::keyClick(&Window(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        Frames(2);
        return true;
    }

    // Opens the object tree panel with its key (Ctrl+Alt+Shift+T) and waits until it shows its tree; null
    // when it does not.
    trees::TreePanelController* ShowObjectTree() {
        Window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window()));
        View().setFocus();
        QTest::keyClick(&View(), Qt::Key_T, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        auto* dock = Window().findChild<QDockWidget*>("ObjectTreeDock");
        trees::TreePanelController* panel = nullptr;
        const bool shown = dock != nullptr && RunUntil([&] {
                               panel = qobject_cast<trees::TreePanelController*>(dock->widget());
                               return dock->isVisible() && panel != nullptr && panel->Manager() != nullptr;
                           });
        return shown ? panel : nullptr;
    }

    // Opens the package's first sheet as the drawing tree does and waits until it is open, is the sheet in
    // front and takes the pointer: a new sheet shows no mouse-over for its first half second.
    std::shared_ptr<pid::DrawingElement> OpenFirstSheet() {
        auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
        pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
        EXPECT_NE(repository, nullptr);
        EXPECT_NE(controller, nullptr);
        if (repository == nullptr || controller == nullptr ||
            !RunUntil([&] { return !repository->GetAllDrawings().empty(); })) {
            return nullptr;
        }
        const auto sheet = repository->GetAllDrawings().front();
        bool opened = false;
        controller->ViewLoadManager()->OpenPid(
            sheet, [&] { opened = true; }, std::nullopt);
        EXPECT_TRUE(RunUntil([&] { return opened; }));
        if (!opened) {
            return nullptr;
        }
        const bool ready = RunUntil([&] {
            pid::SorviPidView* view = controller->CurrentView();
            return view != nullptr && view->ElementHighlighter != nullptr &&
                   !view->ElementHighlighter->DeactivateTemporaryOnMobile();
        });
        EXPECT_TRUE(ready) << "the sheet takes the pointer";
        return ready ? sheet : nullptr;
    }

    // An empty folder beside the package, named `prefix` and the process's number, where the file chooser
    // opens next; the test removes it when it is done.
    std::filesystem::path EmptyFolderForTheFileChooser(const std::string& prefix) {
        std::filesystem::path folder = Root.parent_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::MiscDataRepository::SetLastFileBrowserPath(folder.string());
        return folder;
    }

    // Clicks the window's button `name` once it shows (a group of the side menu may show its buttons a frame
    // or more later) and runs `frames` frames; with `enabled`, the test fails when the button is disabled.
    void ClickShownButton(const char* name, bool enabled = false, int frames = 3) {
        auto* button = Window().findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(RunUntil([&] { return button->isVisible(); })) << name;
        if (enabled) {
            ASSERT_TRUE(button->isEnabled()) << name;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        Frames(frames);
    }

    // The model point under a point of the view (Qt coordinates), when an element lies there.
    std::optional<math::types::Vector3> ModelPointAt(QPoint at) {
        const double ratio = View().devicePixelRatioF();
        const math::types::Vector2 engine(static_cast<float>(at.x() * ratio),
                                          static_cast<float>((View().height() - at.y()) * ratio));
        const auto hit = interaction::SelectionController::Instance()->GetSelectedElementId(engine);
        if (hit && (hit->ObjectInfo.ObjectType == interaction::ObjectType::Element ||
                    hit->ObjectInfo.ObjectType == interaction::ObjectType::MeshPart)) {
            return hit->Location;
        }
        return std::nullopt;
    }

    // With the attributes panel hidden, so that the 3D view keeps the window's width and the whole sheet is
    // in the picture: waits until the package has loaded, opens its first sheet (OpenFirstSheet) and runs
    // two frames. The sheet's view; null, with the test failed, when it did not open.
    pid::SorviPidView* OpenFirstSheetInTheWholeWidth() {
        Window().SetAttributesPanelVisible(false);
        WaitUntilLoaded();
        if (::testing::Test::HasFatalFailure() || OpenFirstSheet() == nullptr) {
            ADD_FAILURE() << "the first sheet did not open";
            return nullptr;
        }
        Frames(2);
        pid::SorviPidView* view = core::InstanceLocator::Resolve<pid::SorviPidController>()->CurrentView();
        EXPECT_NE(view, nullptr) << "the open sheet has a view";
        return view;
    }

    std::filesystem::path Root;

private:
    // Writes the package, and asks for the view's OpenGL format before the application exists.
    static std::filesystem::path TemporaryRoot(const std::string& name) {
        return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    }
    static std::filesystem::path Prepare(const std::filesystem::path& root, std::size_t objects,
                                         const Damage& damage, const PlantChange& change) {
        std::filesystem::remove_all(root);
        testing::SamplePlant plant =
            objects > 0 ? testing::SamplePlant::Build(objects) : testing::SamplePlant::Build();
        if (change) {
            change(plant);
        }
        testing::SamplePackage::Write(plant, root);
        if (damage) {
            damage(root);
        }
        engine::EngineView::ConfigureDefaultFormat();
        return root;
    }

    int _argc = 1;
    char _name[17] = "qzr_app_ui_tests";
    char* _argv[2] = {_name, nullptr};
    QApplication _application;
    // The job executor and the kinds of tree objects of the run, which outlive its scene and window.
    core::ExecutionController _jobs;
    trees::ObjectTypeRegistry _kinds;
    // What the start scene made; its command table outlives the scene's objects and the window.
    StartScene _start;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary _fonts;
    engine::Scene _scene;
    interaction::MainCameraController* _mainCamera = nullptr;
    interaction::Selection* _selection = nullptr;
    interaction::CameraFittingController* _fitting = nullptr;
    std::function<model::render::QualityController*()> _quality;
    std::optional<MainWindow> _window;
};

// The aspect of the plant's laser scans.
constexpr std::int32_t LaserscanAspect = 9;

// The demo plant with its storage tank delivered as a laser scan (a surface that sprayings paint).
inline void TankAsLaserscan(testing::SamplePlant& plant) {
    plant.Model.Aspects.insert({LaserscanAspect, std::string("Laserscan")});
    for (std::size_t i = 0; i < plant.Objects.size(); ++i) {
        if (plant.Objects[i].Name == "T-201") {
            for (auto& part : plant.Model.ObjectInfos[i].Parts) {
                part->Aspect = LaserscanAspect;
            }
        }
    }
}

// Runs a Python script in the folder with one argument; its output, and a failure when it fails.
inline std::string Python(const std::filesystem::path& folder, const std::string& script,
                          const std::string& argument) {
    std::ofstream(folder / "script.py") << script;
    int status = 0;
    const auto output = testing::RunCommand(
        "/usr/bin/python3 '" + (folder / "script.py").string() + "' '" + argument + "' 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    return output;
}

// Picks the entry of a combo box with the keyboard, as a user does.
inline void Choose(QComboBox& combo, const QString& text) {
    const int target = combo.findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    combo.setFocus();
    while (combo.currentIndex() < target) {
        QTest::keyClick(&combo, Qt::Key_Down);
    }
    while (combo.currentIndex() > target) {
        QTest::keyClick(&combo, Qt::Key_Up);
    }
}

// Opens a paging drop-down with a click on its button and clicks the row of that text in the list that
// opens under it, as a user does.
inline void ChooseInDropdown(SampleWindowRun& run, QPushButton* control, shell::PagingDropdown* dropDown,
                             const QString& text) {
    ASSERT_NE(control, nullptr);
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return control->isVisible(); })) << "the drop-down's button shows";
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return dropDown->IsDropdownShown(); })) << "the list opens";
    run.Frames(2);
    shell::PagingListView* list = dropDown->GetPagingListView();
    ASSERT_NE(list, nullptr);
    for (QLabel* label : list->scrollArea()->findChildren<QLabel*>()) {
        if (label->text() != text) {
            continue;
        }
        for (QPushButton* selector : label->parentWidget()->findChildren<QPushButton*>()) {
            QTest::mouseClick(selector, Qt::LeftButton, Qt::NoModifier, QPoint(selector->width() - 4, 4));
            run.Frames(2);
            EXPECT_FALSE(dropDown->IsDropdownShown()) << "a choice closes the list";
            return;
        }
    }
    FAIL() << "no row " << text.toStdString();
}

// Picks a colouring option of a custom attributes panel with the pointer.
inline void Choose(SampleWindowRun& run, attributes::CustomAttributeColorModePicker& picker,
                   const QString& text) {
    ChooseInDropdown(run, picker.ColorModeButton(), picker.ColorAttributePagingDropdown(), text);
}

// Picks an entry of a code-list editor with the pointer.
inline void Choose(SampleWindowRun& run, attributes::CodeListInputItem& item, const QString& text) {
    ChooseInDropdown(run, &item, item.Dropdown(), text);
}

// The mean difference of two pictures of one size, over their channels, 0 to 255.
inline double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum +=
                std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace qzr::app::test
