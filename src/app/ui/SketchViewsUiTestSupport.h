#pragma once

// The window of the sample plant with sketch mode at hand, as the sketch views' window tests drive it:
// buttons found by name and clicked once usable, keys held across a frame, message boxes answered, and a
// new sketch opened from the side menu.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "attributes/AttributeInstaller.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/search/SearchCategory.h"
#include "attributes/search/SearchManagers.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"
#include "platform/settings/MiscDataRepository.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/ILoadingScreen.h"
#include "shell/Statusbar.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchViewsController.h"
#include "testing/base/RunCommand.h"

namespace qzr::app::sketch_views_ui {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using sketches::SketchState;
using Entry = sketches::undo::ExtendedDescriptor<SketchState>;

// Items that the test places by hand: each built from its stored state's "Name".
class TestItems final : public sketches::undo::ISketchRestorer<SketchState> {
public:
    std::map<int, std::string> Items;

    std::optional<std::string> CheckRestore(const std::vector<Entry>&,
                                            const std::vector<ElementIdentifier>&) const override {
        return std::nullopt;
    }
    std::vector<ElementIdentifier> Restore(const std::vector<Entry>& entries,
                                           const std::vector<ElementIdentifier>& deleted) override {
        for (const ElementIdentifier& id : deleted) {
            Items.erase(id.Id());
        }
        std::vector<ElementIdentifier> built;
        for (const Entry& entry : entries) {
            Items[entry.Id.Id()] = entry.Data->Name;
            built.push_back(entry.Id);
        }
        return built;
    }

    void Place(sketches::SketchView& view, int id, const std::string& name) {
        Items[id] = name;
        auto state = std::make_shared<sketches::descriptors::BoxDescriptor>();
        state->Type = sketches::items::SketchItemType::Cube;
        state->Name = name;
        view.UnReDoManager.SaveChanges(
            {Entry{std::nullopt, std::move(state), ElementIdentifier(id, ElementSource::Sketch)}}, {}, false);
    }
};

class SketchViewsUiTest : public ::testing::Test {
protected:
    QAbstractButton* Button(const char* name) { return run.Window().findChild<QAbstractButton*>(name); }
    bool Usable(const char* name) {
        QAbstractButton* button = Button(name);
        return button != nullptr && button->isVisible() && button->isEnabled();
    }
    void Click(const char* name) {
        QAbstractButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(run.RunUntil([&] { return button->isVisible() && button->isEnabled(); })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        run.Frames(2);
    }
    // Holds Ctrl and the key down while the view takes a frame, as a user's key stroke spans frames.
    void CtrlKey(Qt::Key key) { run.CtrlKey(key); }
    // A click on the tab of that caption in the tab bar.
    void ClickTab(const QString& caption) {
        QPushButton* label = nullptr;
        for (QPushButton* button : run.Window().findChildren<QPushButton*>("Label")) {
            if (button->isVisible() && button->text() == caption) {
                label = button;
            }
        }
        ASSERT_NE(label, nullptr) << caption.toStdString();
        QTest::mouseClick(label, Qt::LeftButton);
        run.Frames(2);
    }
    // The tab in front, when it is a sketch.
    std::string FrontSketch() {
        auto* tabs = shell::TabButtonController::Instance();
        if (tabs == nullptr || tabs->ActiveTab() == nullptr ||
            tabs->ActiveTab()->TabIdentifier.TabViewType != shell::TabViewType::Sketch) {
            return "";
        }
        return tabs->ActiveTab()->Text();
    }

    // A world point as a point of the view widget (whose row y the view reads as height - y from the
    // bottom).
    QPoint OnView(const math::types::Vector3& world) {
        const auto screen = run.MainCamera().CameraComponent()->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(screen.x)),
                run.View().height() - static_cast<int>(std::lround(screen.y))};
    }
    void Key(Qt::Key key) {
        QWidget* view = &run.View();
        view->setFocus();
        QTest::keyPress(view, key);
        run.Frames(1);
        QTest::keyRelease(view, key);
        run.Frames(1);
    }
    // The message of the box showing the button, which is then clicked; "no box" when none shows it.
    std::string AnswerBox(const char* button) {
        QPushButton* pressed = run.WaitForVisibleButton(button);
        if (pressed == nullptr) {
            return "no box";
        }
        // The message of this box: the nearest "Message" above its button.
        QLabel* message = nullptr;
        for (QWidget* w = pressed->parentWidget(); w != nullptr && message == nullptr;
             w = w->parentWidget()) {
            message = w->findChild<QLabel*>("Message");
        }
        std::string text = message != nullptr ? message->text().toStdString() : "";
        QTest::mouseClick(pressed, Qt::LeftButton);
        run.Frames(2);
        return text;
    }
    // The piping system of a new sketch in which the tool bar's Pipe command started a pipe (two nodes);
    // none when it did not.
    sketches::sketchrouting::SketchPipingSystem* OpenSketchWithAPipe(
        sketches::SketchViewsController*& views) {
        views = OpenSketch();
        if (views == nullptr || views->Current()->Routing() == nullptr) {
            return nullptr;
        }
        Click("SketchCreatePipingNode");
        auto& piping = views->Current()->Routing()->Piping();
        const bool started =
            run.RunUntil([&] { return !piping.IsEmpty() && piping.Container().Nodes().size() == 2; });
        return started ? &piping : nullptr;
    }
    // A new sketch in which the tool bar's `command` started a route of two nodes, one undo step, in the
    // routing system `system` picks; none (with a failure) when it did not.
    using RoutingSystemPick = std::function<sketches::sketchrouting::SketchRoutingSystem&(
        sketches::sketchrouting::SketchRoutingSystemFacade&)>;
    sketches::sketchrouting::SketchRoutingSystem* StartRoute(sketches::SketchViewsController*& views,
                                                             const char* command,
                                                             const RoutingSystemPick& system) {
        views = OpenSketch();
        if (views == nullptr || views->Current()->Routing() == nullptr) {
            ADD_FAILURE() << "no sketch with routing";
            return nullptr;
        }
        Click(command);
        sketches::sketchrouting::SketchRoutingSystem& route = system(*views->Current()->Routing());
        if (!run.RunUntil([&] { return !route.IsEmpty() && route.Container().Nodes().size() == 2; })) {
            ADD_FAILURE() << command << " starts no route";
            return nullptr;
        }
        EXPECT_EQ(views->Current()->ViewSnapshotManager.ChangeSetCount(), 1) << "as one undo step";
        return &route;
    }
    // Grows the route from its free end (its last node, drawn by `item`) round a corner:
    // ExtrudeHandleOfFreeEnd and DragHandle; the drop makes a third node, as the second undo step.
    void ExtrudeFreeEnd(sketches::SketchViewsController& views,
                        sketches::sketchrouting::SketchRoutingSystem& route,
                        sketches::items::SketchItem* item,
                        const std::optional<math::types::Vector3>& along = std::nullopt) {
        const auto& nodes = route.Container().Nodes();
        auto* handle =
            ExtrudeHandleOfFreeEnd(views, nodes.front()->Position(), nodes.back()->Position(), item, along);
        ASSERT_NE(handle, nullptr);
        ASSERT_NO_FATAL_FAILURE(DragHandle(views, *handle, [&] { return route.Preview().IsActive(); }));
        ASSERT_TRUE(run.RunUntil([&] { return nodes.size() == 3 && !route.Preview().IsActive(); }))
            << "the drop extrudes the route";
        ASSERT_TRUE(run.RunUntil([&] { return views.Current()->ViewSnapshotManager.ChangeSetCount() == 2; }))
            << "as one undo step";
    }
    // A route's free end `end` (the other end at `start`) framed in the view, selected by a click on its
    // place (from no edit mode, so that no handle stands in the way) and given its extrude handles by S: the
    // shown handle that points across the route and is longest on the view; none (with a failure) when the
    // click did not select `item` or no such handle shows. With `along`, only a handle along that axis (two
    // handles square to a route can be as long on the view, and they turn it different ways).
    sketches::modifiers::SketchItemModifier* ExtrudeHandleOfFreeEnd(
        sketches::SketchViewsController& views, const math::types::Vector3& start,
        const math::types::Vector3& end, sketches::items::SketchItem* item,
        const std::optional<math::types::Vector3>& along) {
        sketches::SketchView& view = *views.Current();
        math::types::Bounds box(start, {});
        box.Encapsulate(end);
        box.Expand(5.0F);
        EXPECT_TRUE(run.FrameAndWaitForRest(box));
        run.Window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
        views.Controller().ActivateEditMode(sketches::items::SketchEditMode::None);
        run.Frames(2);
        QTest::mouseClick(&run.View(), Qt::LeftButton, {}, OnView(end));
        const bool selected = run.RunUntil([&] {
            const auto chosen = view.SelectedSketchItems();
            return chosen.size() == 1 && chosen.front() == item;
        });
        EXPECT_TRUE(selected) << "a click on the free end selects it";
        if (!selected) {
            return nullptr;
        }
        Key(Qt::Key_S);
        sketches::modifiers::SketchItemModifier* handle = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            float across = 0.0F;
            handle = nullptr;
            for (auto* candidate : view.HandleDrawer()->Handles()) {
                const QPoint from = OnView(candidate->transform().position());
                const QPoint to = OnView(candidate->transform().position() + candidate->Direction());
                const auto length = static_cast<float>(std::hypot(to.x() - from.x(), to.y() - from.y()));
                const bool sideways =
                    along ? std::fabs(math::types::Vector3::Dot(candidate->Direction().normalized(),
                                                                along->normalized())) > 0.9F
                          : std::fabs(candidate->Direction().y) < 0.5F;
                if (candidate->Shown() && sideways && length > across) {
                    across = length;
                    handle = candidate;
                }
            }
            return handle != nullptr && across > 10.0F;
        })) << "the free end shows extrude handles across the route";
        return handle;
    }
    // Drags the handle 1.5 m along its direction in five moves, waits for the drag's preview and drops it.
    // Where a free end's handles meet, another one may lie over this one's foot: as a user's pointer would,
    // the pointer first looks along the handle and round it for a point where this handle is the one under
    // it, and presses there.
    void DragHandle(sketches::SketchViewsController& views, sketches::modifiers::SketchItemModifier& handle,
                    const std::function<bool()>& previewShown) {
        const QPoint foot = OnView(handle.transform().position());
        const QPoint along = OnView(handle.transform().position() + handle.Direction() * 1.5F) - foot;
        const QPoint length = OnView(handle.transform().position() + handle.Direction()) - foot;
        QPoint press = foot;
        int probe = 0;
        ASSERT_TRUE(run.RunUntil([&] {
            if (views.CursorController()->HoveredHandle() == &handle) {
                return true;
            }
            // Five places along the handle, nine round each.
            const int k = probe++ % 45;
            press = foot + length * (k / 9) / 5 + QPoint(k % 3 - 1, k % 9 / 3 - 1) * 2;
            QTest::mouseMove(&run.View(), press);
            return false;
        })) << "the pointer rests on the handle";
        QTest::mousePress(&run.View(), Qt::LeftButton, {}, press);
        run.Frames(2);
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(&run.View(), press + along * step / 5);
            run.Frames(2);
        }
        ASSERT_TRUE(run.RunUntil(previewShown)) << "the drag shows its preview";
        QTest::mouseRelease(&run.View(), Qt::LeftButton, {}, press + along);
    }
    // An item placed as a create click places it, 12 m in front of the camera.
    sketches::items::SketchItem* PlaceAhead(sketches::SketchView& view,
                                            sketches::items::SketchItemType type) {
        auto& camera = run.MainCamera();
        return view.CreateItemFromMenu(type, camera.Position() + camera.Forward() * 12.0F);
    }
    sketches::SketchViewsController* OpenSketch() {
        run.WaitUntilLoaded();
        sketches::SketchViewsController* views = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        if (views == nullptr) {
            return nullptr;
        }
        if (!Usable("OpenSketchMode")) {
            Click("HeaderGeneral");
        }
        Click("OpenSketchMode");
        EXPECT_TRUE(run.RunUntil([&] { return views->Current() != nullptr && FrontSketch() != ""; }));
        return views;
    }

    test::SampleWindowRun run{"qzr-sketch-views-ui"};
};

}  // namespace qzr::app::sketch_views_ui
