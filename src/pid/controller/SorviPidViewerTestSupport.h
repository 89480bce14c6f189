#pragma once

// A test fixture with the sample package's two P&ID sheets ready to open: the package written to a
// temporary folder, its element storages and sheet repository registered, and the P&ID layer's camera,
// tab controller and controller in a scene of the test's own, with a tab bar that keeps its tabs in a
// list and message boxes that answer at once. Tests of the viewer and of the widgets above it open sheets
// through `Loader()` and step frames with `Frames`.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextGraphic.h"
#include "interaction/selection/Selection.h"
#include "interaction/views/GuiInteractionController.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/TestClock.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid::testsupport {

namespace fs = std::filesystem;

inline bool Same(const std::shared_ptr<DrawingElement>& a, const std::shared_ptr<DrawingElement>& b) {
    return model::SerializationModel::DrawingElementPtrEqual()(a, b);
}

// The texts of a shown sheet that hold `word` in any case, in the order of the sheet's objects.
inline std::vector<const engine::TextGraphic*> TextsContaining(const SorviPidView& sheet,
                                                               std::string_view word) {
    std::vector<const engine::TextGraphic*> found;
    for (const engine::TextGraphic* text :
         sheet.ElementContainer->sceneObject().GetComponentsInChildren<engine::TextGraphic>()) {
        if (core::Utf8::ContainsIgnoreCase(text->text(), word)) {
            found.push_back(text);
        }
    }
    return found;
}

inline bool SameColor(const math::types::Color& a, const math::types::Color& b) {
    return std::abs(a.r - b.r) < 1e-3F && std::abs(a.g - b.g) < 1e-3F && std::abs(a.b - b.b) < 1e-3F &&
           std::abs(a.a - b.a) < 1e-3F;
}

// Tabs in a list; a switch raises the change at once.
class ListTabBar final : public ISorviPidTabBar {
public:
    void AddTab(const std::shared_ptr<DrawingElement>& drawing, bool switchTo) override {
        if (Find(drawing) != Tabs.end()) {
            throw base::InvalidOperationError("open");
        }
        Tabs.push_back(drawing);
        if (switchTo) {
            SwitchTo(drawing);
        }
    }
    void SwitchTo(const std::shared_ptr<DrawingElement>& drawing) override {
        const PidTab old = Active;
        Active = PidTab{true, drawing};
        OnTabChanged(PidTabChangedEventArgs{old, Active});
    }
    void SwitchTo3DTab() override {
        const PidTab old = Active;
        Active = PidTab{};
        OnTabChanged(PidTabChangedEventArgs{old, Active});
    }
    void CloseTab(const std::shared_ptr<DrawingElement>& drawing) override {
        Tabs.erase(Find(drawing));
        OnTabClosed(PidTab{true, drawing});
    }
    PidTab ActiveTab() const override { return Active; }

    std::vector<std::shared_ptr<DrawingElement>>::iterator Find(const std::shared_ptr<DrawingElement>& d) {
        return std::find_if(Tabs.begin(), Tabs.end(), [&](const auto& t) { return Same(t, d); });
    }
    std::vector<std::shared_ptr<DrawingElement>> Tabs;
    PidTab Active;
};

// Message boxes that note what they show and answer at once.
class AnsweringBoxes final : public ISorviPidMessageBoxes {
public:
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void AskYesNo(const std::string& text, const std::string&, std::function<void(bool)> answered) override {
        Questions.push_back(text);
        answered(Answer);
    }
    bool Answer = false;
    std::vector<std::string> Errors;
    std::vector<std::string> Questions;
};

class LoadedSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        root = fs::temp_directory_path() / ("qzr_pid_viewer_" + std::to_string(::getpid()));
        const auto plant = testing::SamplePlant::Build();
        testing::SamplePackage::Write(plant, root);
        std::vector<core::Guid> objects;
        for (const auto& object : plant.Objects) {
            objects.push_back(object.Uid);
        }
        // Sketch items of the sheets (text-marker items among them) are registered in their own store.
        model::elements::MasterElementStorage::OwnStorages own;
        own.SorviPidSketch = std::make_shared<SorviPidSketchElementStorage>();
        master = testsupport::MakeMaster(objects, own);
        itemServices->Stores = SorviPidStores(master);
        core::InstanceLocator::RegisterInstance<model::elements::MasterElementStorage>(master.get(), false);
        engine::InputProviderFactory::EnableLegacyInputProvider();
        paths = std::make_shared<model::ModelFilePathProvider>(root.string() + "/");
        core::InstanceLocator::RegisterInstance(paths, false);
        downloads = std::make_shared<testsupport::FolderDownloaderFactory>();
        core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloads.get(), false);
        repository = std::make_shared<SorviPidRepository>(downloads, paths, master);
        core::RunToCompletion(repository->LoadDrawingMapping());
        core::InstanceLocator::RegisterInstance<SorviPidRepository>(repository.get(), true);
        core::InstanceLocator::RegisterInstance<ISorviPidMessageBoxes>(&boxes, false);

        engine::SceneObject* layer = engine::SceneObject::Create("SorviPid");
        camera = engine::SceneObject::Create("SorviPidCamera", layer)->AddComponent<engine::Camera>();
        tabs = layer->AddComponent<SorviPidTabController>(Services(), &sketches);
        controller = layer->AddComponent<SorviPidController>(&*selection, nullptr, master, Services(),
                                                             repository.get(), tabs);
        tabs->SetTabBar(&bar);
        SheetViewServices views(SorviPidStores(master), fonts);
        views.Paths = paths;
        views.Messages = Services().Messages;
        views.GuiState = &guiState;
        controller->ViewLoadManager()->SetServices(repository.get(), tabs, paths, camera, views);
        Frames(1);
        sheets = repository->GetAllDrawings();
        ASSERT_EQ(sheets.size(), 2U);
        itemServices->Stores.SketchElements()->InitializeDrawings({sheets.begin(), sheets.end()});
    }
    void TearDown() override {
        selection->ClearSelection(false);
        core::InstanceLocator::UnregisterInstance<model::elements::MasterElementStorage>(master.get());
        core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloads.get());
        core::InstanceLocator::UnregisterInstance<SorviPidRepository>(repository.get());
        core::InstanceLocator::UnregisterInstance<ISorviPidMessageBoxes>(&boxes);
        core::InstanceLocator::UnregisterInstance<model::ModelFilePathProvider>(paths.get());
        fs::remove_all(root);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(1.0 / 60.0);
            engine::Application::Frame(executor);
        }
    }
    ViewLoadManager& Loader() { return *controller->ViewLoadManager(); }
    // What the viewer's controllers reach: the test's services, its boxes and its tree (none unless a
    // test sets one).
    ViewerServices Services() {
        ViewerServices services;
        services.GuiState = &guiState;
        services.Executor = &executor;
        services.Tree = tree;
        services.SheetBoxes = [this]() -> ISorviPidMessageBoxes* { return &boxes; };
        services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
        return services;
    }
    // The same sheet under another name: a second entry object that compares equal.
    std::shared_ptr<DrawingElement> Copy(int i) { return std::make_shared<DrawingElement>(*sheets[i]); }

    testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler guiState;
    // The tab bar outlives the scene, whose controllers leave it as it is torn down.
    ListTabBar bar;
    // Every sketch of the sheets, which the tabs keep a closing sheet's sketches in; they are shown in the
    // tree of `sketchDisplay` (none unless a test sets one).
    sketch::ISketchObjectDisplay* sketchDisplay = nullptr;
    sketch::SorviPidSketchController sketches{[this] { return sketchDisplay; }};
    trees::TreeManager* tree = nullptr;
    AnsweringBoxes boxes;
    engine::ScriptedInputProvider input;
    interaction::ScopedSelection selection;
    // The faces of the sheets' texts, which outlive them.
    engine::FontLibrary fonts;
    engine::Scene scene;
    fs::path root;
    std::shared_ptr<model::elements::MasterElementStorage> master;
    std::shared_ptr<model::ModelFilePathProvider> paths;
    std::shared_ptr<testsupport::FolderDownloaderFactory> downloads;
    std::shared_ptr<SorviPidRepository> repository;
    engine::Camera* camera = nullptr;
    SorviPidTabController* tabs = nullptr;
    SorviPidController* controller = nullptr;
    interaction::views::GuiInteractionController* layerOfColours = nullptr;
    std::vector<std::shared_ptr<DrawingElement>> sheets;
    // Last, so that it goes first: the items that end with the scene reach none of the test's services.
    sketch::ScopedSketchItemServices itemServices;
};

// The viewer's own tests, in the files of their behaviours: one fixture class for all of them.
class SorviPidViewerTest : public LoadedSheetsTest {};

}  // namespace qzr::pid::testsupport
