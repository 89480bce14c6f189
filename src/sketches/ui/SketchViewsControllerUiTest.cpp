// The sketch workspace works through the services it is handed: its messages go to the given bus, its
// boxes show in the given message boxes, and without them it does without.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/Selection.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/UIMapping.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {
namespace {

class RecordingBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {
        shown.push_back(text);
    }
    void ShowError(const std::string& text) override { shown.push_back(text); }
    void ShowMessage(const std::string& text, const std::string&, std::function<void()>) override {
        shown.push_back(text);
    }
    std::vector<std::string> shown;
};

class SketchViewsControllerTest : public ::testing::Test {
protected:
    SketchViewsController& Workspace(bool withServices, shell::CommandTable* commands = nullptr) {
        SketchViewServices services;
        services.Selection = &selection;
        services.Commands = commands;
        if (withServices) {
            services.Messages = [this] { return &bus; };
            services.MessageBoxes = [this] { return &boxes; };
        }
        return *scene.CreateObject("Views")->AddComponent<SketchViewsController>(std::move(services));
    }

    // The menu's command table outlives the workspace, as the window's does.
    shell::CommandTable commands{nullptr};
    engine::Scene scene;
    interaction::Selection selection;
    core::MessageManager bus;
    RecordingBoxes boxes;
    core::Lifetime listening;
};

TEST_F(SketchViewsControllerTest, MessagesAndBoxesGoThroughTheServicesItIsHanded) {
    SketchViewsController& views = Workspace(true);
    SketchView& view = views.CreateView("Plant", {});
    std::vector<std::int32_t> modes;
    bus.Register<std::int32_t>(
        core::MessageType::SketchEditModeChange, listening.Token(),
        [&](const std::int32_t& mode, const core::MessageInfo&) { modes.push_back(mode); });

    views.Controller().SetEditMode(edit::SketchEditMode::Rotate);
    EXPECT_EQ(modes, std::vector<std::int32_t>{static_cast<std::int32_t>(edit::SketchEditMode::Rotate)});

    // A delete without a selected sketch item asks for one in the workspace's boxes.
    view.DeleteCurrentSelection();
    EXPECT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(view.MessageBoxes(), &boxes);
}

TEST_F(SketchViewsControllerTest, WithoutTheServicesNothingIsSentOrShown) {
    SketchViewsController& views = Workspace(false);
    SketchView& view = views.CreateView("Plant", {});
    views.Controller().SetEditMode(edit::SketchEditMode::Move);
    view.DeleteCurrentSelection();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(view.MessageBoxes(), nullptr);
    EXPECT_EQ(views.Controller().EditMode(), edit::SketchEditMode::Move);
}

// The workspace's menu commands, its undo and redo among them, are rows of the table it is handed, set
// when it starts and gone with it; a workspace without a table offers none.
TEST_F(SketchViewsControllerTest, ItsMenuCommandsAreRowsOfTheTableItIsHandedAndGoWithIt) {
    using interaction::UIID;
    const UIID ids[] = {UIID::OpenSketchMode, UIID::SaveSketch, UIID::LoadSketch, UIID::SketchExport,
                        UIID::Delete,         UIID::SketchUndo, UIID::SketchRedo};
    SketchViewsController& views = Workspace(true, &commands);
    scene.RunUpdate();
    for (const UIID id : ids) {
        EXPECT_TRUE(commands.Has(id)) << shell::UiidName(id);
    }
    // Without a sketch in front, the delete asks for nothing.
    commands.Execute(UIID::Delete);
    EXPECT_TRUE(boxes.shown.empty());
    engine::DestroyImmediate(&views.sceneObject());
    for (const UIID id : ids) {
        EXPECT_FALSE(commands.Has(id)) << shell::UiidName(id);
    }

    Workspace(true);
    scene.RunUpdate();
    EXPECT_FALSE(commands.Has(UIID::OpenSketchMode));
}

}  // namespace
}  // namespace qzr::sketches
