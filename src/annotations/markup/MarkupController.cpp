/*
 * Carries left-button pointer input into edits of one open markup and keeps one controller in
 * charge at a time. Events pass from the input catcher to the controller, which feeds the current
 * draw handler and then drains two queues from it: preview changes, which touch the renderer and
 * the preview lists, and real changes, which also alter the working commands and leave an undo
 * snapshot. The working commands reach the markup when Apply runs, so closing without it drops
 * them. Opening a markup completes in a callback of its target, guarded by a generation counter.
 * The target handler replaces a controller in a fixed order: apply, hide, close, destroy, then
 * announce the next.
 */
#include "annotations/markup/MarkupController.h"

#include <algorithm>

#include "annotations/markup/Targets.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/RenderController.h"

namespace qzr::annotations {

namespace {

bool IsLeft(const PointerEventData& event) {
    return event.button == 0;
}

void Forget(RenderCommandList& list, const RenderCommandPtr& command) {
    std::erase(list, command);
}

bool Holds(const RenderCommandList& list, const RenderCommandPtr& command) {
    return std::find(list.begin(), list.end(), command) != list.end();
}

}  // namespace

// ---- The input catcher ------------------------------------------------------------------------------

void InputCatcher::PointerDown(const PointerEventData& event) {
    // Handler is null before the controller's Awake and after its OnDestroy, and catching is off
    // while there is no draw handler, so events in those states stop here.
    if (Handler != nullptr && _catchInput && IsLeft(event)) {
        Handler->HandlePointerDown(event);
    }
}

void InputCatcher::PointerUp(const PointerEventData& event) {
    if (Handler != nullptr && _catchInput && IsLeft(event)) {
        Handler->HandlePointerUp(event);
    }
}

void InputCatcher::PointerClick(const PointerEventData& event) {
    if (Handler != nullptr && _catchInput && IsLeft(event)) {
        Handler->HandlePointerClick(event);
    }
}

// The controller ignores this event and EndDrag: its strokes begin on press and end on release, so
// a tap without movement still reaches the draw handler.
void InputCatcher::BeginDrag(const PointerEventData& event) {
    if (Handler != nullptr && _catchInput && IsLeft(event)) {
        Handler->HandleBeginDrag(event);
    }
}

void InputCatcher::Drag(const PointerEventData& event) {
    if (Handler != nullptr && _catchInput && IsLeft(event)) {
        Handler->HandleDrag(event);
    }
}

void InputCatcher::EndDrag(const PointerEventData& event) {
    if (Handler != nullptr && _catchInput && IsLeft(event)) {
        Handler->HandleEndDrag(event);
    }
}

// ---- The controller ---------------------------------------------------------------------------------

MarkupController::MarkupController(engine::FontLibrary& fonts)
    : _fonts(fonts), _activeStyle(PresetHandler::Presets().front()) {}

MarkupController::~MarkupController() = default;

void MarkupController::Awake() {
    engine::SceneObject* container = engine::SceneObject::Create("MarkupContainer", &sceneObject());
    _markupContainer = engine::Ref<engine::SceneObject>(container);
    _renderer = std::make_unique<VectorRenderer>(*container, _fonts);
    _inputCatcher.Handler = this;
    SetActive(false);
}

void MarkupController::OnDestroy() {
    // Closing comes first, while renderer and container still exist, so the target hears of it and
    // an opening still on its way is cancelled by the raised generation.
    ForceChangeActiveMarkup(nullptr, [](bool) {});
    _inputCatcher.Handler = nullptr;
    _renderer.reset();
    if (engine::SceneObject* container = _markupContainer.Get()) {
        engine::Destroy(container);
    }
    _markupContainer = nullptr;
}

void MarkupController::SetActive(bool value) {
    _active = value;
    engine::SceneObject* container = _markupContainer.Get();
    if (container == nullptr) {
        return;
    }
    // Showing lays the container over the target's view; hiding takes it back under this object,
    // so it no longer hangs on that view. With no markup open it stays where it is.
    if (value && _activeMarkup && _activeMarkup->Target()) {
        _activeMarkup->Target()->MoveContainer(*container);
        if (_renderer) {
            _renderer->Redraw();
        }
    } else if (!value) {
        container->SetParent(&sceneObject(), false);
    }
    container->SetActive(value);
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

void MarkupController::SetActiveStyle(const Style& style) {
    _activeStyle = style;
    OnActiveStyleChanged(_activeStyle);
}

void MarkupController::ForceChangeActiveMarkup(MarkupPtr value, std::function<void(bool)> successCallback) {
    // The mode goes to None before the commands are cleared, because ClearActiveCommands sets the
    // current mode again and would otherwise build a new draw handler for the markup being closed.
    SetMarkupDrawMode(MarkupMode::None);
    ClearActiveCommands();
    // Each call takes a new number. On a fresh controller, opening A takes 1; if B is opened
    // before A's view is shown, B takes 2, and A's late callback finds 2 instead of 1 and returns
    // without reporting to its successCallback.
    const int generation = ++*_openGeneration;
    if (_activeMarkup) {
        if (_activeMarkup->Target()) {
            _activeMarkup->Target()->HandleMarkupClosed();
        }
        _activeMarkup = nullptr;
        if (_renderer) {
            _renderer->SetActiveTarget(nullptr);
        }
    }
    if (!value) {
        if (successCallback) {
            successCallback(true);
        }
        return;
    }
    const TargetPtr target = value->Target();
    std::weak_ptr<int> alive = _openGeneration;
    target->ChangeTarget([this, alive, generation, value, successCallback] {
        // The counter belongs to the controller, so a failed lock means that the controller is
        // gone. Nothing may use the captured `this` before this test.
        const auto current = alive.lock();
        if (!current || *current != generation) {
            return;  // this controller is gone, or another markup was opened meanwhile
        }
        _activeMarkup = value;
        if (engine::SceneObject* container = _markupContainer.Get()) {
            value->Target()->MoveContainer(*container);
        }
        // Must come before CreateSnapshot below: the working list is filled from that snapshot, so
        // commands upgraded later would not reach the screen.
        value->UpgradeVersion();
        value->Target()->HandleMarkupOpening();
        if (_renderer) {
            _renderer->SetActiveTarget(value->Target());
        }
        LoadSnapshot(value->CreateSnapshot());
        if (successCallback) {
            successCallback(true);
        }
    });
}

// Undoes what the preview did to the renderer: drawn previews go and hidden commands show again.
// The working commands were not touched by the preview, so the drawing is back as it was.
void MarkupController::ClearPreview() {
    if (_renderer) {
        for (const RenderCommandPtr& command : _previewDrawCommands) {
            _renderer->RemoveCommand(command);
        }
        for (const RenderCommandPtr& command : _hiddenDrawCommands) {
            _renderer->SetCommandVisibility(command, true);
        }
    }
    _previewDrawCommands.clear();
    _hiddenDrawCommands.clear();
}

// Drops the old handler even when the mode stays the same, so a stroke in progress is abandoned
// and the tool starts afresh. Without an open markup, any mode becomes None. The event is raised
// just when the resulting mode differs from the last one.
void MarkupController::SetMarkupDrawMode(MarkupMode mode) {
    try {
        if (_activeDrawHandler) {
            ClearPreview();
            _activeDrawHandler.reset();
        }
        if (mode == MarkupMode::None || !_activeMarkup) {
            mode = MarkupMode::None;
        } else {
            switch (mode) {
                case MarkupMode::Line:
                    _activeDrawHandler = std::make_unique<LineDrawHandler>(*this);
                    break;
                case MarkupMode::FreeHand:
                    _activeDrawHandler = std::make_unique<FreeHandDrawHandler>(*this);
                    break;
                case MarkupMode::Rectangle:
                    _activeDrawHandler = std::make_unique<RectangleDrawHandler>(*this);
                    break;
                case MarkupMode::Oval:
                    _activeDrawHandler = std::make_unique<OvalDrawHandler>(*this);
                    break;
                case MarkupMode::Text:
                    _activeDrawHandler = std::make_unique<TextDrawHandler>(*this);
                    break;
                case MarkupMode::Erase:
                    _activeDrawHandler = std::make_unique<EraserDrawHandler>(*this);
                    break;
                case MarkupMode::OrthogonalLine:
                    _activeDrawHandler = std::make_unique<OrthogonalLineDrawHandler>(*this);
                    break;
                case MarkupMode::Move:
                    _activeDrawHandler = std::make_unique<MoveDrawHandler>(*this);
                    break;
                default:
                    throw base::ArgumentOutOfRangeError("mode");
            }
        }
    } catch (const std::exception& e) {
        // An unknown mode value or a handler that fails to construct ends here: the controller
        // falls back to None and stops catching input, and the caller sees no exception.
        core::Logger().LogError(e.what());
        _activeDrawHandler.reset();
        mode = MarkupMode::None;
    }
    const bool changed = mode != _drawMode;
    _drawMode = mode;
    _inputCatcher.SetCatchInput(_activeDrawHandler != nullptr);
    if (changed) {
        OnActiveModeChanged(_drawMode);
    }
}

void MarkupController::HandlePointerDown(const PointerEventData& event) {
    if (!_activeMarkup || !_activeDrawHandler) {
        return;
    }
    _activeDrawHandler->HandleBeginDraw(event);
    // The pointer that pressed is remembered, and drags or releases with another id are ignored,
    // so a second finger cannot end the stroke.
    _activePointerId = event.pointerId;
    TakeOverHandlerResults();
}

void MarkupController::HandleDrag(const PointerEventData& event) {
    if (!_activeMarkup || !_activeDrawHandler || event.pointerId != _activePointerId) {
        return;
    }
    _activeDrawHandler->HandleDraw(event);
    TakeOverHandlerResults();
}

void MarkupController::HandlePointerUp(const PointerEventData& event) {
    if (!_activeMarkup || !_activeDrawHandler || event.pointerId != _activePointerId) {
        return;
    }
    _activeDrawHandler->HandleEndDraw(event);
    TakeOverHandlerResults();
}

void MarkupController::TakeOverHandlerResults() {
    if (_activeDrawHandler) {
        TakeOverPreview();
        TakeOverChanges();
    }
}

void MarkupController::TakeOverPreview() {
    RenderCommandPtr command;
    HandlerPreviewModificationType type{};
    while (_activeDrawHandler && _activeDrawHandler->TryGetNextPreviewChange(command, type)) {
        switch (type) {
            case HandlerPreviewModificationType::Create:
                _previewDrawCommands.push_back(command);
                _renderer->AddCommand(command);
                break;
            case HandlerPreviewModificationType::Remove:
                // Listed once even if the handler asks twice. The command stays among the working
                // commands and is just not drawn until ClearPreview shows it again.
                if (!Holds(_hiddenDrawCommands, command)) {
                    _hiddenDrawCommands.push_back(command);
                }
                _renderer->SetCommandVisibility(command, false);
                break;
            case HandlerPreviewModificationType::Clear:
                ClearPreview();
                break;
            default:
                throw base::ArgumentOutOfRangeError("changeType");
        }
    }
}

void MarkupController::TakeOverChanges() {
    RenderCommandPtr command;
    RenderCommandPtr reference;
    HandlerModificationType type{};
    bool savepoint = false;
    while (_activeDrawHandler && _activeDrawHandler->TryGetNextChange(command, reference, type)) {
        // The snapshot is taken before the first change of this drain. All changes handed over
        // together thus make one undo step, and a drain without changes makes none.
        if (!savepoint) {
            _activeMarkup->UndoStorage().AddSnapshot(_activeCommands);
            savepoint = true;
        }
        switch (type) {
            case HandlerModificationType::Create:
                // The new command goes right before its reference. With [a, b, c], pieces b1 and
                // b2 created against b give [a, b1, b2, b, c], and removing b leaves them in its
                // place. The handler must therefore report the pieces before the removal; once b
                // is gone they would land at the end, on top.
                if (reference && Holds(_activeCommands, reference)) {
                    _renderer->AddCommand(command, reference);
                    _activeCommands.insert(
                        std::find(_activeCommands.begin(), _activeCommands.end(), reference), command);
                } else {
                    _renderer->AddCommand(command);
                    _activeCommands.push_back(command);
                }
                break;
            case HandlerModificationType::Remove:
                _renderer->RemoveCommand(command);
                Forget(_activeCommands, command);
                // Also taken from the hidden list, so that a later ClearPreview does not try to
                // show a command the renderer has already removed.
                Forget(_hiddenDrawCommands, command);
                break;
            default:
                throw base::ArgumentOutOfRangeError("changeType");
        }
    }
}

void MarkupController::Update() {
    if (!_activeMarkup) {
        return;
    }
    if (_activeMarkup->Target()) {
        _activeMarkup->Target()->HandleUpdate();
    }
    // Some results arrive outside pointer events, such as a text whose edit window is closed
    // later; this per-frame call picks them up.
    TakeOverHandlerResults();
}

void MarkupController::LoadSnapshot(const RenderCommandList& renderCommands) {
    // Empties the working list first, so the argument must not be that list itself: Undo, Redo and
    // opening pass separate lists.
    ClearActiveCommands();
    for (const RenderCommandPtr& command : renderCommands) {
        _activeCommands.push_back(command);
        if (_renderer) {
            _renderer->AddCommand(command);
        }
    }
}

void MarkupController::ClearActiveCommands() {
    if (_renderer) {
        _renderer->RemoveAllCommands();
    }
    _activeCommands.clear();
    _previewDrawCommands.clear();
    _hiddenDrawCommands.clear();
    // Setting the same mode again rebuilds the draw handler, which may still refer to the removed
    // commands. The preview lists are emptied before, so ClearPreview finds nothing to restore.
    SetMarkupDrawMode(_drawMode);
}

void MarkupController::Undo() {
    if (!_activeMarkup) {
        return;
    }
    // The current commands are handed in so that the storage can give them back on Redo. An empty
    // result means there is no step, and the drawing stays.
    if (std::optional<RenderCommandList> previous = _activeMarkup->UndoStorage().Undo(_activeCommands)) {
        LoadSnapshot(*previous);
    }
}

void MarkupController::Redo() {
    if (!_activeMarkup) {
        return;
    }
    if (std::optional<RenderCommandList> next = _activeMarkup->UndoStorage().Redo(_activeCommands)) {
        LoadSnapshot(*next);
    }
}

void MarkupController::Clear() {
    if (_activeMarkup) {
        _activeMarkup->UndoStorage().AddSnapshot(_activeCommands);
    }
    ClearActiveCommands();
}

void MarkupController::Apply() {
    if (!_activeMarkup) {
        return;
    }
    const RenderCommandList edited = _activeCommands;
    const RenderCommandList stored = _activeMarkup->CreateSnapshot();
    // Sizes are compared first, which also keeps the index into `stored` in range. Order counts:
    // the same commands in another order are a change.
    bool changed = edited.size() != stored.size();
    for (std::size_t i = 0; !changed && i < edited.size(); ++i) {
        changed = !RenderCommandEqualityComparer().Equals(edited[i].get(), stored[i].get());
    }
    if (changed) {
        _activeMarkup->UpdateScreenshot();
    }
    if (_activeMarkup->Target()) {
        _activeMarkup->Target()->HandleMarkupApplying(changed);
    }
    _activeMarkup->SetCommands(edited);
}

// ---- The target handler -----------------------------------------------------------------------------

MarkupTargetHandler::MarkupTargetHandler(core::GuiStateHandler* guiState, engine::FontLibrary& fonts)
    : _guiState(guiState), _fonts(fonts) {}

MarkupTargetHandler::~MarkupTargetHandler() {}

core::Event<MarkupController*>& MarkupTargetHandler::AnyActiveMarkupControllerChanged() {
    static core::Event<MarkupController*> event;
    return event;
}

void MarkupTargetHandler::Awake() {
    core::InstanceLocator::RegisterInstance<MarkupTargetHandler>(this, true);
}

void MarkupTargetHandler::OnDestroy() {
    // The scene goes: the open markup is closed (its target lets the view go), nothing is moved.
    if (MarkupController* controller = _activeMarkupController.Get()) {
        // Apply is not called on this way out, unlike in SetActiveMarkupController, so edits not
        // yet applied are not stored in the markup.
        controller->ForceChangeActiveMarkup(nullptr, [](bool) {});
    }
    _activeMarkupController = nullptr;
    AnyActiveMarkupControllerChanged()(nullptr);
    core::InstanceLocator::UnregisterInstance<MarkupTargetHandler>(this);
}

void MarkupTargetHandler::SetActiveTabProvider(std::function<std::optional<ActiveTab>()> provider) {
    _tabProvider = std::move(provider);
}

void MarkupTargetHandler::OnTabChangedOrClosed() {
    SetActiveMarkupController(nullptr);
}

MarkupController* MarkupTargetHandler::CreateController() {
    return sceneObject().AddComponent<MarkupController>(_fonts);
}

TargetPtr MarkupTargetHandler::CreateActiveTarget() const {
    // Without a provider, a default tab is used, which is neither sheet nor page and so ends in a
    // 3D target. A provider that returns nothing gives no target.
    const std::optional<ActiveTab> tab = _tabProvider ? _tabProvider() : ActiveTab{};
    if (!tab) {
        return nullptr;
    }
    if (tab->IsSorviPid) {
        if (tab->SorviPidPath.empty()) {
            throw base::ArgumentError("Drawing element can not be null!");
        }
        return Targets::SorviPid::Create(_targetEnvironment, tab->SorviPidPath);
    }
    if (tab->PageType) {
        // A page tab needs its entry and its shown view; without them it has no target.
        return Targets::PdfBase::Create(_targetEnvironment, *tab->PageType, tab->PagePath,
                                        tab->PageIdentifier);
    }
    return Targets::ThreeD::Create(_targetEnvironment);
}

void MarkupTargetHandler::SetActiveMarkupController(MarkupController* value) {
    MarkupController* previous = _activeMarkupController.Get();
    if (previous == value) {
        return;
    }
    if (previous != nullptr) {
        // Apply needs the markup still open, so it precedes the closing. Hiding takes the
        // container off the view before the target is told of the close.
        previous->Apply();
        previous->SetActive(false);
        // Closed at once, so that a markup reopened in a new controller keeps its view.
        previous->ForceChangeActiveMarkup(nullptr, [](bool) {});
        engine::Destroy(previous);
    }
    // Set before the panel is refreshed and the events are raised, so listeners that ask for the
    // active controller get the new one.
    _activeMarkupController = engine::Ref<MarkupController>(value);
    RefreshPanelVisibility();
    if (value != nullptr) {
        value->SetActive(true);
    }
    OnActiveMarkupControllerChanged(value);
    AnyActiveMarkupControllerChanged()(value);
}

void MarkupTargetHandler::SetAllowMarkupPanel(bool value) {
    if (value == _allowMarkupPanel) {
        return;
    }
    _allowMarkupPanel = value;
    RefreshPanelVisibility();
}

void MarkupTargetHandler::RefreshPanelVisibility() {
    if (core::GuiStateHandler* state = _guiState) {
        state->Set(core::ConfigKey::ShowMarkupPanel,
                   core::Value(_activeMarkupController.Get() != nullptr && _allowMarkupPanel));
    }
}

}  // namespace qzr::annotations
