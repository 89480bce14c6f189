#pragma once

// One open P&ID sheet: its canvas, element container, factory, reader, highlighter, zoom and pan, camera
// and the sheet's state (selection and assigned colours).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DrawingState.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "pid/view/SheetViewServices.h"
#include "pid/view/SorviPidUtilities.h"
#include "platform/access/RequestPath.h"

namespace qzr::engine {
class Camera;
class Canvas;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::pid {

class SorviPidDeactivationHandler;
class SorviPidElementContainer;
class SorviPidElementHighlighter;
class SorviPidGapHandler;
class SorviPidPanHandler;
class SorviPidReader;
class SorviPidTextMarker;
class SorviPidRepository;
class SorviPidUiElementFactory;
class SorviPidZoomHandler;
class SorviPidZoomToSelection;

using model::elements::ElementIdentifier;

class SorviPidView final : public engine::Component {
public:
    SorviPidView();

    // Builds a sheet view under `parent`: the view object with its canvas and components, and the element
    // container's object below the canvas. The canvas draws with `camera`; the view's elements get their
    // ids from the stores of `services`, which its parts reach.
    static SorviPidView* Instantiate(engine::SceneObject* parent, std::shared_ptr<DrawingElement> drawing,
                                     engine::Camera* camera, SheetViewServices services);

    // The current view of the P&ID viewer (set by the viewer's controller).
    static SorviPidView* Current();
    static void SetCurrentProvider(std::function<SorviPidView*()> provider);

    engine::Canvas* Canvas = nullptr;
    SorviPidReader* Reader = nullptr;
    SorviPidUiElementFactory* UiElementFactory = nullptr;
    SorviPidPanHandler* PanHandler = nullptr;
    SorviPidZoomHandler* ZoomHandler = nullptr;
    SorviPidElementContainer* ElementContainer = nullptr;
    SorviPidElementHighlighter* ElementHighlighter = nullptr;
    SorviPidTextMarker* TextMarker = nullptr;
    SorviPidZoomToSelection* ZoomToSelection = nullptr;
    SorviPidGapHandler* GapHandler = nullptr;
    SorviPidDeactivationHandler* DeactivationHandler = nullptr;
    engine::Camera* SorviPidCamera = nullptr;
    float SvgHeight = 0.0F;
    float DrawingFactor = 0.0F;
    float BaseScale = 1.0F;

    const std::shared_ptr<DrawingElement>& Drawing() const { return _drawingElement; }
    void SetDrawing(std::shared_ptr<DrawingElement> drawing) { _drawingElement = std::move(drawing); }
    // The element stores the sheet's elements are registered in.
    const SorviPidStores& Stores() const { return _services.Stores; }
    // What the view and its parts reach beyond the sheet.
    const SheetViewServices& Services() const { return _services; }
    DrawingState& State() { return *_state; }
    const std::shared_ptr<DrawingState>& SharedState() const { return _state; }
    bool IsInitiated() const { return _isInitiated; }

    std::optional<std::string> TabName() const;
    // Where the sheet's file is downloaded from; none without a drawing (or a package).
    std::optional<platform::RequestPath> FilePath() const;
    const DrawingState::Selection& SelectedElements() const { return *_state->CurrentSelection(); }

    // Takes the sheet's state from the repository (an error is logged when it has none).
    void OnLoadFinished(SorviPidRepository* repository);
    void SetBackgroundColor(const math::types::Color& color);
    // Takes back the changed colours of the sheet's elements that equal the given ones (element uid to
    // hex colour; uids of other sheets and texts that are no colour are left out).
    void RevertColors(const DrawingState::GuidColors& pidColors);
    math::types::Color GetBackgroundColor() const;
    void PerformVerticalTextOffset(float delta);
    void SetVisibility(bool visible);
    void SetElementColor(const std::vector<ElementIdentifier>& ids, const math::types::Color& color);
    ElementIdentifier GetId(const core::Guid& guid) const;
    // Publishes the sheet's selection and colours again (ignored before OnLoadFinished).
    void ApplyState();
    // Each sketch of the sheet shows again in the object tree as its object says. (Defined with the
    // sketch configurations, which sit above the view.)
    void ApplyActiveSketches();
    void DeActivateContainer(bool active);

private:
    std::shared_ptr<DrawingElement> _drawingElement;
    SheetViewServices _services;
    std::shared_ptr<DrawingState> _state;
    bool _isInitiated = false;
};

}  // namespace qzr::pid
