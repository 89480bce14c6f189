#pragma once

// For tests that draw a sheet: one sheet read into a view of its own and drawn once by the sheet camera,
// and a small sheet with a filled and outlined symbol and its texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "testing/core/TestClock.h"

namespace qzr::pid::sheettest {

using math::types::Color32;

inline constexpr int kWidth = 600;
inline constexpr int kHeight = 480;

// One sheet read into a view of its own and drawn once, fitted to the camera's picture.
class DrawnSheet {
public:
    // `beforeDrawing`, when given, acts on the view after the frames that give the sheet its colliders.
    explicit DrawnSheet(const std::string& svg,
                        const std::function<void(SorviPidView&)>& beforeDrawing = {}) {
        engine::Screen::SetSize(kWidth, kHeight);
        model::elements::MasterElementStorage::OwnStorages own;
        own.SorviPidSketch = std::make_shared<SorviPidSketchElementStorage>();
        _threeD = testsupport::MakeMaster({});
        _registry.Register(std::make_shared<model::elements::MasterElementStorage>(
            std::shared_ptr<model::elements::ElementStorage>(_threeD, &_threeD->GetThreeDElementStorage()),
            std::make_shared<SorviPidElementStorage>(), own));

        _camera = engine::SceneObject::Create("SorviPidCamera")->AddComponent<engine::Camera>();
        _target = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 1);
        _camera->setTargetTexture(_target);
        _camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        _camera->setBackgroundColor(math::types::Color::white);
        _camera->setCullingMask(1 << SorviPidElementHighlighter::SorviPidLayer);
        _camera->setEnabled(false);
        auto drawing = std::make_shared<DrawingElement>();
        drawing->FileName = "PID-100";
        const SorviPidStores stores(_registry.Master());
        stores.SketchElements()->InitializeDrawings({drawing});
        _view = SorviPidView::Instantiate(nullptr, drawing, _camera, SheetViewServices(stores, _fonts));
        _view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
        _view->ZoomHandler->ZoomToFit();
        if (beforeDrawing) {
            for (int i = 0; i < 4; ++i) {
                _clock.Advance(1.0 / 60.0);
                engine::Application::Frame(_executor);
            }
            beforeDrawing(*_view);
            // What it destroyed goes at the end of a frame.
            _clock.Advance(1.0 / 60.0);
            engine::Application::Frame(_executor);
        }
        _camera->Render();
        _pixels = engine::gputest::ReadTexture(*_target);
    }
    ~DrawnSheet() { _registry.Withdraw(); }

    const std::vector<Color32>& Pixels() const { return _pixels; }
    // Draws the sheet again as it stands now.
    void Redraw() {
        _camera->Render();
        _pixels = engine::gputest::ReadTexture(*_target);
    }
    SorviPidView& View() const { return *_view; }
    engine::Camera& Camera() const { return *_camera; }

    // The pixel where a sheet point (y down, as the file has it) is drawn.
    Color32 At(float x, float y) const {
        const auto p = _camera->WorldToScreenPoint({x, _view->SvgHeight - y, 0});
        const int px = static_cast<int>(p.x);
        const int py = static_cast<int>(p.y);
        EXPECT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << x << "," << y;
        return _pixels[static_cast<std::size_t>(std::clamp(py, 0, kHeight - 1)) * kWidth +
                       std::clamp(px, 0, kWidth - 1)];
    }

    // How many pixels inside a sheet rectangle are darker than a light grey.
    int InkIn(float left, float top, float right, float bottom) const {
        const auto a = _camera->WorldToScreenPoint({left, _view->SvgHeight - bottom, 0});
        const auto b = _camera->WorldToScreenPoint({right, _view->SvgHeight - top, 0});
        int ink = 0;
        for (int y = std::max(0, static_cast<int>(a.y)); y < std::min(kHeight, static_cast<int>(b.y)); ++y) {
            for (int x = std::max(0, static_cast<int>(a.x)); x < std::min(kWidth, static_cast<int>(b.x));
                 ++x) {
                const Color32 c = _pixels[static_cast<std::size_t>(y) * kWidth + x];
                ink += (c.r + c.g + c.b) / 3 < 128 ? 1 : 0;
            }
        }
        return ink;
    }

private:
    qzr::testing::TestClock _clock;
    core::ExecutionController _executor;
    // The faces of the sheet's texts, which outlive them.
    engine::FontLibrary _fonts;
    engine::Scene _scene;
    std::shared_ptr<model::elements::MasterElementStorage> _threeD;
    testsupport::ScopedRegistry _registry;
    engine::Camera* _camera = nullptr;
    std::shared_ptr<engine::RenderTexture> _target;
    SorviPidView* _view = nullptr;
    std::vector<Color32> _pixels;
};

// A vessel as the sheets draw it: a filled and outlined body and its tag in one group sharing its uid, a
// filled and outlined ring with a hole (two sub paths, even-odd), and a free text.
inline std::string VesselSheet() {
    const std::string uid = core::Guid::FromHalves(7, 0x5653534c).ToString();
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="160" viewBox="0 0 200 160">
<g id="V-1" uid=")" +
           uid + R"(">
<path d="M 20 20 h 60 v 100 h -60 z" style="fill:#40a040;stroke:#c00000;stroke-width:4" uid=")" +
           uid +
           R"("/>
<text x="24" y="145" style="fill:#000000;font-family:Arial;font-size:16px" uid=")" +
           uid + R"(">V-100</text>
</g>
<path d="M 120 90 h 60 v 50 h -60 z M 135 100 h 30 v 30 h -30 z"
 style="fill:#40a040;fill-rule:evenodd;stroke:#c00000;stroke-width:4"/>
<text x="110" y="60" style="fill:#000000;font-family:Arial;font-size:16px">FREE</text>
</svg>
)";
}

// Points of the vessel sheet (y down, as the file has it) and the colour a renderer shows there.
struct SheetProbe {
    float x, y;
    Color32 colour;
    const char* what;
};

inline std::vector<SheetProbe> VesselProbes() {
    const Color32 outline(0xc0, 0, 0, 255);
    const Color32 fill(0x40, 0xa0, 0x40, 255);
    return {{20, 70, outline, "left side"},
            {80, 70, outline, "right side"},
            {50, 20, outline, "top"},
            {50, 120, outline, "bottom"},
            {50, 70, fill, "inside"},
            {30, 30, fill, "inside, near a corner"},
            {100, 75, Color32(255, 255, 255, 255), "outside"},
            {127, 115, fill, "the ring's area"},
            {135, 115, outline, "the ring's inner outline"},
            {150, 115, Color32(255, 255, 255, 255), "the ring's hole"}};
}

// Rectangles of the vessel sheet that hold a text's letters.
struct InkBox {
    float left, top, right, bottom;
    const char* what;
};

inline std::vector<InkBox> VesselTexts() {
    return {{22, 130, 80, 148, "tag"}, {108, 44, 165, 62, "free text"}};
}

}  // namespace qzr::pid::sheettest
