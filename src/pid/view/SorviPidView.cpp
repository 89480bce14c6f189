/*
 * Builds the scene object of one drawing sheet and then acts as the hub between its parts.
 * Instantiate wires canvas, container and handlers to each other and gives the view a provisional
 * state; OnLoadFinished later swaps in the state kept by the repository and opens the gate for
 * ApplyState. Colour changes, text shifts and visibility are passed on to the container, the
 * camera or the canvas, and are skipped where that part is absent.
 */
#include "pid/view/SorviPidView.h"

#include <stdexcept>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidDeactivationHandler.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidGapHandler.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

using math::types::Color;

namespace {

// The function-local static is created on first use, so a provider can be set at any point of
// program start. It is returned by reference, so reading and replacing it reach the same object.
std::function<SorviPidView*()>& CurrentProvider() {
    static std::function<SorviPidView*()> provider;
    return provider;
}

}  // namespace

// `_state` is dereferenced without a check in several methods, so it must never be null: it is
// filled here, replaced in Instantiate, and OnLoadFinished assigns only a state it has found.
SorviPidView::SorviPidView() : _state(std::make_shared<DrawingState>()) {}

// The fonts are checked before any scene object is created, so a call that throws leaves nothing
// half built under `parent`. The remaining steps go from the view to the parts, since the parts
// are given the finished view pointer.
SorviPidView* SorviPidView::Instantiate(engine::SceneObject* parent, std::shared_ptr<DrawingElement> drawing,
                                        engine::Camera* camera, SheetViewServices services) {
    if (services.Fonts == nullptr) {
        throw std::invalid_argument("A sheet view needs the fonts of its texts");
    }
    // The name is read here, before `drawing` is moved into the view. A null drawing or one
    // without a file name gives "SorviPid".
    auto* object =
        engine::SceneObject::Create(drawing && drawing->FileName ? *drawing->FileName : "SorviPid", parent);
    // Everything below the view is drawn by the sheet camera alone, which sees only this layer.
    object->setLayer(SorviPidElementHighlighter::SorviPidLayer);
    auto* view = object->AddComponent<SorviPidView>();
    view->SetDrawing(std::move(drawing));
    view->_services = std::move(services);
    // Uses the member because the parameter was moved from above; the state has to belong to the
    // same drawing object that OnLoadFinished later looks up.
    view->_state = std::make_shared<DrawingState>(view->_drawingElement);
    view->SorviPidCamera = camera;
    view->Canvas = object->AddComponent<engine::Canvas>();
    if (camera != nullptr) {
        view->Canvas->setWorldCamera(camera);
    }
    engine::RectTransform* elements = engine::Canvas::CreateObject("Elements", *object);
    // With anchors, pivot and position all at zero, the container's origin coincides with the
    // canvas's origin corner, so element coordinates need no further shift inside the canvas.
    elements->setAnchorMin({0, 0});
    elements->setAnchorMax({0, 0});
    elements->setPivot({0, 0});
    elements->setAnchoredPosition({0, 0});
    view->ElementContainer = elements->sceneObject().AddComponent<SorviPidElementContainer>();
    view->UiElementFactory = object->AddComponent<SorviPidUiElementFactory>(*view->_services.Fonts);
    view->UiElementFactory->View = view;
    view->Reader = object->AddComponent<SorviPidReader>();
    view->Reader->View = view;
    view->Reader->Container = elements;
    view->ZoomHandler = object->AddComponent<SorviPidZoomHandler>();
    view->ZoomHandler->View = view;
    view->PanHandler = object->AddComponent<SorviPidPanHandler>();
    view->PanHandler->View = view;
    view->ElementHighlighter = object->AddComponent<SorviPidElementHighlighter>();
    view->ElementHighlighter->SetViewerParts(view->_services.Pointer, view->_services.Colors);
    view->TextMarker = object->AddComponent<SorviPidTextMarker>();
    view->TextMarker->View = view;
    view->ZoomToSelection = object->AddComponent<SorviPidZoomToSelection>();
    view->ZoomToSelection->View = view;
    view->GapHandler = object->AddComponent<SorviPidGapHandler>();
    view->GapHandler->View = view;
    view->GapHandler->GuiState = view->_services.GuiState;
    view->DeactivationHandler = object->AddComponent<SorviPidDeactivationHandler>();
    return view;
}

// Calling an empty std::function would throw, hence the test. The provider may itself return null,
// so callers have to check the result in either case.
SorviPidView* SorviPidView::Current() {
    return CurrentProvider() ? CurrentProvider()() : nullptr;
}

void SorviPidView::SetCurrentProvider(std::function<SorviPidView*()> provider) {
    CurrentProvider() = std::move(provider);
}

// No value means that there is no drawing; a drawing without a display name gives an empty string
// instead, so the two cases stay distinguishable.
std::optional<std::string> SorviPidView::TabName() const {
    if (!_drawingElement) {
        return std::nullopt;
    }
    return _drawingElement->DisplayName.value_or(std::string());
}

// A drawing without a file name still asks the path provider, with an empty name.
std::optional<platform::RequestPath> SorviPidView::FilePath() const {
    const model::ModelFilePathProvider* paths = _services.Paths.get();
    if (!_drawingElement || paths == nullptr) {
        return std::nullopt;
    }
    return paths->GetSorviPidSvgFilePath(_drawingElement->FileName.value_or(std::string()));
}

// Takes the first state listed for this drawing. With a null repository, no drawing, an unknown
// drawing or an empty list, the provisional state stays in place.
void SorviPidView::OnLoadFinished(SorviPidRepository* repository) {
    std::shared_ptr<DrawingState> state;
    if (repository != nullptr && _drawingElement) {
        const auto found = repository->States().find(_drawingElement);
        if (found != repository->States().end() && !found->second.empty()) {
            state = found->second.front();
        }
    }
    if (state) {
        _state = std::move(state);
    } else {
        core::Logger().LogError("Problem initiating state of drawing " + TabName().value_or(std::string()));
    }
    // Set after a failed lookup too, so ApplyState then works with the provisional state.
    _isInitiated = true;
}

Color SorviPidView::GetBackgroundColor() const {
    return SorviPidCamera != nullptr ? SorviPidCamera->backgroundColor() : Color::white;
}

void SorviPidView::RevertColors(const DrawingState::GuidColors& pidColors) {
    _state->ClearColors(_state->ConvertColors(&pidColors));
}

// Keeps elements visible when the background changes: those whose base colour is close to the new
// background take the old background as their assumed colour. Going from white to black, a black
// line is nearly equal to the new colour and turns white.
void SorviPidView::SetBackgroundColor(const Color& color) {
    Color old = GetBackgroundColor();
    // An almost transparent old background counts as white, because handing it to the elements
    // would make them almost invisible. An alpha of 0.05, for example, falls under the 0.1 limit.
    if (old == Color(0, 0, 0, 0) || old.a < 0.1F) {
        old = Color::white;
    }
    if (old.r == color.r && old.g == color.g && old.b == color.b && old.a == color.a) {
        return;
    }
    if (SorviPidCamera != nullptr) {
        SorviPidCamera->setBackgroundColor(color);
    }
    if (ElementContainer == nullptr) {
        return;
    }
    for (SorviPidColor* part : ElementContainer->GetAllPathsAndTexts()) {
        if (!SorviPidUtilities::ColorsNearlyEqual(part->CurrentBaseColor(), color, 0.3F)) {
            continue;
        }
        if (auto* highlighter = part->Highlighter()) {
            highlighter->SetAssumedColor(old);
        }
    }
}

// The offset is added to each text's present position, so `delta` is a change and not a target:
// repeated calls add up.
void SorviPidView::PerformVerticalTextOffset(float delta) {
    if (ElementContainer == nullptr) {
        return;
    }
    for (engine::TextGraphic* text : ElementContainer->AllTexts()) {
        if (auto* rect = text->GetComponent<engine::RectTransform>()) {
            rect->setAnchoredPosition(
                rect->anchoredPosition() +
                SorviPidUtilities::CalculateVerticalTextOffset(text->sceneObject(), delta));
        }
    }
}

// Switches off only the canvas; the components on the same object stay active. The zoom handler
// reads this flag and leaves the curve detail of a hidden sheet alone.
void SorviPidView::SetVisibility(bool visible) {
    if (Canvas != nullptr) {
        Canvas->setEnabled(visible);
    }
}

// An id may stand for a path, for texts or for both, so the two lookups are independent. Ids that
// the sheet does not draw are passed over.
void SorviPidView::SetElementColor(const std::vector<ElementIdentifier>& ids, const Color& color) {
    if (ElementContainer == nullptr) {
        return;
    }
    for (const ElementIdentifier& id : ids) {
        if (auto* path = ElementContainer->GetPath(id)) {
            SorviPidUtilities::SetElementColor(path->sceneObject(), color);
        }
        if (const auto* texts = ElementContainer->GetTexts(id)) {
            for (engine::TextGraphic* text : *texts) {
                SorviPidUtilities::SetElementColor(text->sceneObject(), color);
            }
        }
    }
}

ElementIdentifier SorviPidView::GetId(const core::Guid& guid) const {
    return _services.Stores.GetId(guid, _drawingElement);
}

// The state is applied before the legend message goes out. Without a message manager only the
// state is applied.
void SorviPidView::ApplyState() {
    if (!_isInitiated) {
        return;
    }
    _state->ApplyState();
    if (core::MessageManager* messages = _services.Messages) {
        messages->Send(core::MessageType::SorviPidLegendSwitchTo, true);
    }
}

// The flag is passed on as it is: true shows the container's object and false hides it, while the
// view's own object is left alone.
void SorviPidView::DeActivateContainer(bool active) {
    if (ElementContainer != nullptr) {
        ElementContainer->sceneObject().SetActive(active);
    }
}

}  // namespace qzr::pid
