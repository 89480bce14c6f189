#pragma once

// For tests of sketch items: an open 200 x 100 sheet with one line, set as the sheet new items go on. Its
// item services are registered for the test's while (or, inside registered ones, changed for that while):
// a test sets on them what its items should reach.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "testing/core/TestClock.h"

namespace qzr::pid::sketch::testsupport {

inline std::string SmallSheet() {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
           R"(<path uid="11111111-1111-1111-1111-111111111111" d="M 10 50 L 90 50" )"
           R"(style="stroke:#000000;stroke-width:1;fill:none"/></svg>)";
}

class OpenSheet {
public:
    explicit OpenSheet(const std::string& svg = SmallSheet()) {
        engine::InputProviderFactory::EnableLegacyInputProvider();
        engine::Screen::SetSize(800, 400);
        auto threeD = pid::testsupport::MakeMaster({core::Guid::NewGuid()});
        _threeD = threeD;
        model::elements::MasterElementStorage::OwnStorages own;
        own.SorviPidSketch = std::make_shared<SorviPidSketchElementStorage>();
        _registry.Register(std::make_shared<model::elements::MasterElementStorage>(
            std::shared_ptr<model::elements::ElementStorage>(threeD, &threeD->GetThreeDElementStorage()),
            std::make_shared<SorviPidElementStorage>(), own));
        camera = engine::SceneObject::Create("PidCamera")->AddComponent<engine::Camera>();
        drawing = std::make_shared<DrawingElement>();
        drawing->FileName = "PID-S";
        drawing->DisplayName = "PID S";
        const SorviPidStores stores(_registry.Master());
        stores.SketchElements()->InitializeDrawings({drawing});
        services->Stores = stores;
        view = SorviPidView::Instantiate(nullptr, drawing, camera, SheetViewServices(stores, fonts));
        view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
        services->CurrentView = [v = view] { return v; };
        Frames(2);
    }
    ~OpenSheet() { _registry.Withdraw(); }
    OpenSheet(const OpenSheet&) = delete;
    OpenSheet& operator=(const OpenSheet&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(1.0 / 60.0);
            engine::Application::Frame(executor);
        }
    }

    qzr::testing::TestClock clock;
    core::ExecutionController executor;
    // The faces of the sheet's texts, which outlive them.
    engine::FontLibrary fonts;
    engine::Scene scene;
    std::shared_ptr<model::elements::MasterElementStorage> _threeD;
    pid::testsupport::ScopedRegistry _registry;
    engine::Camera* camera = nullptr;
    std::shared_ptr<DrawingElement> drawing;
    SorviPidView* view = nullptr;
    // Last, so that it goes first: the items that end with the scene reach none of the test's services.
    ScopedSketchItemServices services;
};

}  // namespace qzr::pid::sketch::testsupport
