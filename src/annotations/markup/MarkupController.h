#pragma once

// Editing and showing one markup: the controller owns the drawing container laid over the view of the
// markup's target, the vector renderer that draws into it, the input catcher that turns pointer input over
// it into draw-handler calls, and the edit state (the working copy of the drawing, the preview, the draw
// mode and the style). The target handler, a service, holds the one active controller, shows the markup
// panel for it and closes it when the user changes or closes a tab.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "annotations/markup/DrawHandlers.h"
#include "annotations/markup/Markup.h"
#include "annotations/markup/Style.h"
#include "annotations/markup/VectorRenderer.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::engine {
class FontLibrary;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::annotations {

enum class MarkupMode : std::int32_t {
    None = 0,
    Line = 1,
    FreeHand = 2,
    Rectangle = 3,
    Oval = 4,
    Text = 5,
    Erase = 6,
    OrthogonalLine = 7,
    Move = 8,
};

class IInputHandler {
public:
    virtual ~IInputHandler() = default;
    virtual void HandleBeginDrag(const PointerEventData& event) = 0;
    virtual void HandleDrag(const PointerEventData& event) = 0;
    virtual void HandleEndDrag(const PointerEventData& event) = 0;
    virtual void HandlePointerDown(const PointerEventData& event) = 0;
    virtual void HandlePointerUp(const PointerEventData& event) = 0;
    virtual void HandlePointerClick(const PointerEventData& event) = 0;
};

// The pointer input of the drawing container. While CatchInput is on, the pointer over the container goes
// to the markup, not to the view below; only the left button draws.
class InputCatcher {
public:
    bool CatchInput() const { return _catchInput; }
    void SetCatchInput(bool value) { _catchInput = value; }
    IInputHandler* Handler = nullptr;

    void PointerDown(const PointerEventData& event);
    void PointerUp(const PointerEventData& event);
    void PointerClick(const PointerEventData& event);
    void BeginDrag(const PointerEventData& event);
    void Drag(const PointerEventData& event);
    void EndDrag(const PointerEventData& event);

private:
    bool _catchInput = false;
};

class MarkupController final : public engine::Component, public IInputHandler {
public:
    // The markups' texts take their faces from `fonts`, which outlive the controller.
    explicit MarkupController(engine::FontLibrary& fonts);
    ~MarkupController() override;

    core::Event<MarkupMode> OnActiveModeChanged;
    core::Event<const Style&> OnActiveStyleChanged;

    // Closes the open markup and opens `value` (null: only closes); `successCallback(true)` when done.
    void ForceChangeActiveMarkup(MarkupPtr value, std::function<void(bool)> successCallback);
    void SetMarkupDrawMode(MarkupMode mode);

    MarkupMode ActiveMode() const { return _drawMode; }
    const Style& ActiveStyle() const { return _activeStyle; }
    void SetActiveStyle(const Style& style);
    const MarkupPtr& ActiveMarkup() const { return _activeMarkup; }
    engine::SceneObject* MarkupContainer() const { return _markupContainer.Get(); }
    VectorRenderer* Renderer() const { return _renderer.get(); }
    const RenderCommandList& GetActiveCommands() const { return _activeCommands; }
    ::qzr::annotations::InputCatcher& InputCatcher() { return _inputCatcher; }
    // Whether the container is shown over its view.
    bool IsActive() const { return _active; }
    void SetActive(bool value);

    void Apply();
    void Undo();
    void Redo();
    void Clear();
    void LoadSnapshot(const RenderCommandList& renderCommands);
    void ClearActiveCommands();

    void HandleBeginDrag(const PointerEventData&) override {}
    void HandleDrag(const PointerEventData& event) override;
    void HandleEndDrag(const PointerEventData&) override {}
    void HandlePointerDown(const PointerEventData& event) override;
    void HandlePointerUp(const PointerEventData& event) override;
    void HandlePointerClick(const PointerEventData&) override {}

    // Takes the handler's preview and changes over now (the per-frame call does it too).
    void TakeOverHandlerResults();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void TakeOverPreview();
    void TakeOverChanges();
    void ClearPreview();

    engine::FontLibrary& _fonts;
    std::unique_ptr<VectorRenderer> _renderer;
    ::qzr::annotations::InputCatcher _inputCatcher;
    MarkupMode _drawMode = MarkupMode::None;
    MarkupPtr _activeMarkup;
    engine::Ref<engine::SceneObject> _markupContainer;
    std::unique_ptr<IDrawHandler> _activeDrawHandler;
    std::int32_t _activePointerId = 0;
    RenderCommandList _activeCommands;
    RenderCommandList _previewDrawCommands;
    RenderCommandList _hiddenDrawCommands;
    Style _activeStyle;
    bool _active = false;
    // Changes from one opening of a markup are dropped when another opening begins.
    std::shared_ptr<int> _openGeneration = std::make_shared<int>(0);
};

class MarkupTargetHandler final : public engine::Component {
public:
    // The markup panel is shown through `guiState` (none: nowhere); the controllers it makes take their
    // texts' faces from `fonts`, which outlive the handler.
    MarkupTargetHandler(core::GuiStateHandler* guiState, engine::FontLibrary& fonts);
    ~MarkupTargetHandler() override;

    core::Event<MarkupController*> OnActiveMarkupControllerChanged;
    // Raised with every change of the active controller of whichever handler there is (a new model brings
    // a new handler); the window's panel follows this one.
    static core::Event<MarkupController*>& AnyActiveMarkupControllerChanged();

    MarkupController* ActiveMarkupController() const { return _activeMarkupController.Get(); }
    void SetActiveMarkupController(MarkupController* value);
    bool AllowMarkupPanel() const { return _allowMarkupPanel; }
    void SetAllowMarkupPanel(bool value);

    MarkupController* CreateController();
    // The target of the tab in front, or null for a tab that takes no markups; it is given the target
    // environment.
    TargetPtr CreateActiveTarget() const;
    // What the targets this handler makes reach of the program (the markup installer's).
    void SetTargetEnvironment(TargetEnvironmentPtr environment) {
        _targetEnvironment = std::move(environment);
    }

    // The kind of tab in front and, for a sheet, its path; set by the markup installer.
    struct ActiveTab {
        bool IsSorviPid = false;
        std::string SorviPidPath;
        // A PDF drawing or document tab: its kind and its entry's path; a screenshot or photo tab: its kind
        // and its picture's identifier.
        std::optional<TargetType> PageType;
        std::string PagePath;
        std::optional<core::Guid> PageIdentifier;
    };
    void SetActiveTabProvider(std::function<std::optional<ActiveTab>()> provider);
    // Called by the tab bar whenever a tab changes or closes.
    void OnTabChangedOrClosed();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RefreshPanelVisibility();

    core::GuiStateHandler* _guiState;
    engine::FontLibrary& _fonts;
    engine::Ref<MarkupController> _activeMarkupController;
    bool _allowMarkupPanel = false;
    std::function<std::optional<ActiveTab>()> _tabProvider;
    TargetEnvironmentPtr _targetEnvironment;
};

}  // namespace qzr::annotations
