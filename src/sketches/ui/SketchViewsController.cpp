#include "sketches/ui/SketchViewsController.h"

#include <cctype>

#include "core/json/OrderedJson.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/SelectionController.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/MenuCommands.h"
#include "shell/Texts.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchHandleDrawer.h"
#include "sketches/modifiers/SketchItemModifier.h"

namespace qzr::sketches {

using interaction::UIID;
using shell::TabViewType;

namespace {

constexpr const char* kSelectToDelete =
    "ControllerScripts/Sketches/SketchView/TXT_SelectSketchObjectToBeDeleted";

void Redraw() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

template <typename T>
void Send(core::MessageType type, const T& value) {
    if (auto* bus = core::InstanceLocator::Resolve<core::MessageManager>()) {
        bus->Send(type, value);
    }
}

void ShowError(const std::string& text) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

// One sketch's history as the menu's undo and redo buttons see it.
class SketchHistory final : public shell::UndoRedoManager {
public:
    explicit SketchHistory(std::weak_ptr<SketchView> view) : _view(std::move(view)) {}

    bool CanUndo() const override {
        const auto view = _view.lock();
        return view && view->UnReDoManager.CanUndo();
    }
    bool CanRedo() const override {
        const auto view = _view.lock();
        return view && view->UnReDoManager.CanRedo();
    }
    void Undo() override {
        if (const auto view = _view.lock()) {
            view->OnUndoButtonClick();
        }
    }
    void Redo() override {
        if (const auto view = _view.lock()) {
            view->OnRedoButtonClick();
        }
    }

private:
    std::weak_ptr<SketchView> _view;
};

}  // namespace

// Where the menu's sketch undo and redo buttons find the history of the sketch in front.
class SketchHistories final : public shell::ISketchUndoRedoHistories {
public:
    explicit SketchHistories(SketchViewsController& views) : _views(views) {}

    std::shared_ptr<shell::UndoRedoManager> Current() override { return Of(_views.Current()); }
    std::shared_ptr<shell::UndoRedoManager> OfTab(const shell::TabInfo& tab) override {
        if (tab.TabViewType != TabViewType::Sketch || !tab.Identifier) {
            return nullptr;
        }
        const auto view = _views.Get(*tab.Identifier);
        return Of(view.get());
    }

    void Forget(const SketchView* view) {
        std::erase_if(_adapters, [&](const auto& a) { return a.first == view; });
    }

private:
    std::shared_ptr<shell::UndoRedoManager> Of(SketchView* view) {
        if (view == nullptr) {
            return nullptr;
        }
        for (const auto& [owner, adapter] : _adapters) {
            if (owner == view) {
                return adapter;
            }
        }
        auto adapter = std::make_shared<SketchHistory>(_views.Get(view->Identifier));
        view->UnReDoManager.ButtonsChanged = [weak = std::weak_ptr<shell::UndoRedoManager>(adapter)] {
            if (auto buttons = weak.lock()) {
                buttons->ValidateButtons();
            }
        };
        _adapters.emplace_back(view, adapter);
        return adapter;
    }

    SketchViewsController& _views;
    std::vector<std::pair<const SketchView*, std::shared_ptr<shell::UndoRedoManager>>> _adapters;
};

// --- SketchView ------------------------------------------------------------------------------------

SketchView::SketchView(core::Guid identifier, std::string displayName, SketchViewsController* owner)
    : Identifier(identifier), DisplayName(std::move(displayName)), _owner(owner) {
    if (owner == nullptr) {
        return;
    }
    engine::SceneObject& parent = owner->sceneObject();
    _object = parent.ownerScene().CreateObject(DisplayName, &parent);
    _items = _object->AddComponent<items::SketchItemsController>();
    _items->setHost(&owner->Controller());
    if (edit::SketchCursorController* cursor = owner->Cursor()) {
        _environment = std::make_unique<edit::SketchViewEnvironment>(*cursor);
        _environment->Redraw = Redraw;
        _environment->Record = [this](items::SketchItem& item) { RecordChange(item); };
        _drawer =
            std::make_unique<modifiers::SketchHandleDrawer>(*_object, owner->Rendering(), *_environment);
        _environment->Drawer = _drawer.get();
    }
}

SketchView::~SketchView() {
    SelectionHandler.UnsubscribeSelection();
    _drawer.reset();
    if (_object != nullptr && !_object->isDestroyed()) {
        _object->ownerScene().Destroy(_object);
    }
}

void SketchView::Activate() {
    SelectionHandler.SubscribeSelection();
    if (auto* store = core::GuiStateHandler::Instance()) {
        store->Set(core::ConfigKey::FlightMode, std::string("orbit"));
    }
    if (_object != nullptr) {
        _object->SetActive(true);
    }
}

void SketchView::Deactivate() {
    SelectionHandler.UnsubscribeSelection();
    CleanView();
    if (_object != nullptr) {
        _object->SetActive(false);
    }
}

void SketchView::CleanView() {
    if (_owner != nullptr && _owner->Cursor() != nullptr && _owner->Cursor()->ShowMark) {
        _owner->Cursor()->ShowMark(false, {}, {});
    }
    DestroyHandles();
    for (items::SketchItem* item : SelectedSketchItems()) {
        SetSelected(*item, false);
    }
}

std::vector<items::SketchItem*> SketchView::SelectedSketchItems() const {
    std::vector<items::SketchItem*> selected;
    if (_items == nullptr) {
        return selected;
    }
    for (interaction::ISelectable* selectable : interaction::SelectionController::SelectedElements()) {
        items::SketchItem* item = items::PickedItem(selectable);
        if (item != nullptr && item->ItemsController() == _items && !item->Deleted()) {
            selected.push_back(item);
        }
    }
    // The selection keeps no order; the items' identities give one that does not change between calls.
    std::sort(selected.begin(), selected.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        return a->ElementId.Id() < b->ElementId.Id();
    });
    return selected;
}

void SketchView::SetSelected(items::SketchItem& item, bool selected) {
    interaction::SelectionController::SetSelection(
        &items::MakePickable(item),
        selected ? interaction::SelectOperation::Add : interaction::SelectOperation::Remove);
}

items::SketchSelectionContainer* SketchView::CreateSelectionContainer() {
    if (_object == nullptr) {
        return nullptr;
    }
    items::SketchItemKit kit(_owner->Rendering(), _items);
    items::SketchSelectionContainer* container = kit.CreateSelectionContainer(_object);
    container->sceneObject().setName("SketchSelectionContainer");
    container->ItemsLocked = false;
    items::MakePickable(*container);
    return container;
}

void SketchView::DestroyHandles() {
    if (_drawer) {
        _drawer->DestroyHandles();
    }
}

void SketchView::CreateHandles(items::SketchItem& target) {
    if (!_drawer || _owner == nullptr) {
        return;
    }
    _drawer->DrawHandles(target, _owner->Controller().EditMode(),
                         modifiers::CreateModifierTarget(target, _environment.get()));
    Redraw();
}

void SketchView::ClearCurrentPositioner() {
    if (_owner != nullptr && _owner->Cursor() != nullptr) {
        _owner->Cursor()->CurrentPositioner = nullptr;
    }
}

void SketchView::RecordChange(items::SketchItem& item) {
    if (!ItemState) {
        return;
    }
    std::optional<SketchState> state = ItemState(item);
    if (!state) {
        return;
    }
    UnReDoManager.SaveChanges(
        {Entry{std::nullopt, std::make_shared<const SketchState>(std::move(*state)), item.ElementId}}, {},
        false);
}

shell::TabInfo SketchView::GetTabInfo() const {
    return shell::TabInfo(TabViewType::Sketch, Identifier, DisplayName);
}

void SketchView::DeleteCurrentSelection() {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowMessage(shell::Localize(kSelectToDelete), "", {});
    }
}

std::optional<std::string> SketchView::CheckRestore(
    const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) const {
    if (Items == nullptr) {
        return entries.empty() && deleted.empty()
                   ? std::nullopt
                   : std::optional<std::string>("The sketch \"" + DisplayName + "\" cannot build its items.");
    }
    return Items->CheckRestore(entries, deleted);
}

std::vector<undo::ElementIdentifier> SketchView::Restore(
    const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) {
    return Items == nullptr ? std::vector<undo::ElementIdentifier>{} : Items->Restore(entries, deleted);
}

void SketchView::UnRedo(bool undo) {
    interaction::SelectionController::ClearSelection();
    const undo::UnRedoResult result = undo ? UnReDoManager.Undo() : UnReDoManager.Redo();
    if (result.Error) {
        ShowError((undo ? "Undo failed: " : "Redo failed: ") + *result.Error);
    }
}

// --- SketchViewsController -------------------------------------------------------------------------

SketchViewsController::SketchViewsController(interaction::RaycastManager* raycasts,
                                             interaction::IMainCameraInterface* camera,
                                             std::function<items::SketchRenderServices()> rendering)
    : _raycasts(raycasts), _camera(camera), _rendering(std::move(rendering)) {}

SketchViewsController::~SketchViewsController() = default;

std::shared_ptr<SketchView> SketchViewsController::Get(const core::Guid& identifier) const {
    for (const auto& view : _views) {
        if (view->Identifier == identifier) {
            return view;
        }
    }
    return nullptr;
}

SketchView& SketchViewsController::CreateView() {
    auto view = std::make_shared<SketchView>(core::Guid::NewGuid(),
                                             "Sketch (" + std::to_string(_newCounter) + ")", this);
    if (view->SceneObject() != nullptr) {
        // Shown once its tab is in front.
        view->SceneObject()->SetActive(false);
    }
    ++_newCounter;
    _views.push_back(view);
    if (auto* tabs = shell::TabButtonController::Instance()) {
        tabs->AddTab(view->GetTabInfo(), true, false);
    }
    return *view;
}

void SketchViewsController::ClearSelection() {
    interaction::SelectionController::ClearSelection();
}

void SketchViewsController::SetCursorRaycasterEnabled(bool /*enabled*/) {
    // The cursor takes no clicks from the model's selection: a click selects whatever the cursor shows.
}

void SketchViewsController::SetCursorEnabled(bool enabled) {
    if (_cursor == nullptr) {
        return;
    }
    _cursor->setEnabled(enabled);
    if (!enabled && _cursor->ShowMark) {
        _cursor->ShowMark(false, {}, {});
    }
}

void SketchViewsController::SetViewsVisible(bool visible) {
    if (_current && _current->SceneObject() != nullptr) {
        _current->SceneObject()->SetActive(visible);
    }
}

void SketchViewsController::HandleSketchSelection() {
    if (_current) {
        _current->SelectionHandler.HandleSketchSelection();
    }
}

void SketchViewsController::RequestResponsiveUpdate() {
    Redraw();
}

void SketchViewsController::SendCreateTypeChanged(edit::CreateType type) {
    if (_cursor != nullptr) {
        _cursor->SetCreateType(type);
    }
    Send(core::MessageType::SketchModeCreateType, static_cast<std::int32_t>(type));
}

void SketchViewsController::SendEditModeChanged(edit::SketchEditMode mode) {
    Send(core::MessageType::SketchEditModeChange, static_cast<std::int32_t>(mode));
}

bool SketchViewsController::IsSelected(const items::SketchItem& item) const {
    const auto* target = item.GetComponent<items::SketchItemPickTarget>();
    return target != nullptr && interaction::SelectionController::SelectedElements().contains(
                                    const_cast<items::SketchItemPickTarget*>(target));
}

void SketchViewsController::SelectExclusively(items::SketchItem& item) {
    interaction::SelectionController::SetSelection(&items::MakePickable(item),
                                                   interaction::SelectOperation::Exclusive);
}

void SketchViewsController::ItemSelectionChanged(items::SketchItem* /*item*/) {
    Redraw();
}

void SketchViewsController::DestroyHandles() {
    if (_current) {
        _current->DestroyHandles();
    }
}

void SketchViewsController::Start() {
    _cursor = sceneObject().AddComponent<edit::SketchCursorController>(_raycasts, _camera);
    _cursor->Redraw = Redraw;
    _cursor->EndCreateMode = [this] { _controller.DeactivateCreateMode(); };
    _cursor->setEnabled(false);
    _selectionChanges = interaction::SelectionController::SubscribeElementSelectionChanged(
        [this](const interaction::ElementSelectionChangedEventArgs&) {
            if (_current) {
                _current->SelectionHandler.OnSelectionChanged();
            }
        });
    core::InstanceLocator::RegisterInstance<SketchViewsController>(this, true);
    shell::MenuCommands::Set(UIID::OpenSketchMode, [this] { CreateView(); });
    shell::MenuCommands::Set(UIID::Delete, [this] {
        if (_current) {
            _current->DeleteCurrentSelection();
        }
    });
    _histories = std::make_shared<SketchHistories>(*this);
    shell::RegisterUndoRedoHistories<shell::ISketchUndoRedoHistories>(_histories, UIID::SketchUndo,
                                                                      UIID::SketchRedo);
    RegisterHotkeys();
}

void SketchViewsController::RegisterHotkeys() {
    auto* hotkeys = core::InstanceLocator::Resolve<interaction::HotkeyController>();
    if (hotkeys == nullptr) {
        return;
    }
    const std::vector<TabViewType> inSketches{TabViewType::Sketch};
    for (const edit::SketchHotkey& key : edit::SketchHotkeys()) {
        const auto code = static_cast<engine::KeyCode>(
            key.Key == edit::kDeleteKey ? 127 : std::tolower(static_cast<unsigned char>(key.Key)));
        switch (key.Action) {
            case edit::SketchHotkeyAction::Move:
            case edit::SketchHotkeyAction::Scale:
            case edit::SketchHotkeyAction::Rotate: {
                const auto mode = key.Action == edit::SketchHotkeyAction::Move ? edit::SketchEditMode::Move
                                  : key.Action == edit::SketchHotkeyAction::Scale
                                      ? edit::SketchEditMode::Scale
                                      : edit::SketchEditMode::Rotate;
                _hotkeys.push_back(hotkeys->Register(
                    [this, mode] { _controller.OnUserChangedEditMode(mode); }, code, inSketches, key.Ctrl));
                break;
            }
            case edit::SketchHotkeyAction::Delete:
                _hotkeys.push_back(hotkeys->Register(UIID::Delete, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Undo:
                _hotkeys.push_back(hotkeys->Register(UIID::SketchUndo, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Redo:
                _hotkeys.push_back(hotkeys->Register(UIID::SketchRedo, code, inSketches, key.Ctrl));
                break;
            case edit::SketchHotkeyAction::Copy:
            case edit::SketchHotkeyAction::Paste:
                // Nothing can be copied while the program builds no item kinds.
                break;
        }
    }
}

void SketchViewsController::Update() {
    if (_current && _current->HandleDrawer() != nullptr && _cursor != nullptr) {
        if (const engine::Camera* camera = _cursor->SceneCamera()) {
            _current->HandleDrawer()->UpdateBackFaceCulling(camera->transform().position());
        }
    }
    if (_subscribed) {
        return;
    }
    if (auto* tabs = shell::TabButtonController::Instance()) {
        _changedToken =
            tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) { OnTabChanged(e); });
        _closedToken =
            tabs->OnTabClosed.Subscribe([this](const shell::TabClosedEventArgs& e) { OnTabClosed(e); });
        _subscribed = true;
    }
}

void SketchViewsController::OnTabChanged(const shell::TabChangedEventArgs& e) {
    std::shared_ptr<SketchView> shown;
    if (e.NewValue != nullptr && e.NewValue->TabIdentifier.TabViewType == TabViewType::Sketch &&
        e.NewValue->TabIdentifier.Identifier) {
        shown = Get(*e.NewValue->TabIdentifier.Identifier);
    }
    if (shown == _current) {
        return;
    }
    if (_current) {
        _current->Deactivate();
        _controller.OnSketchMode(false);
    }
    _current = shown;
    if (_current) {
        _controller.OnSketchMode(true);
        _current->Activate();
    }
    shell::MenuCommands::OnCommandsChanged().Invoke(UIID::SketchUndo);
    shell::MenuCommands::OnCommandsChanged().Invoke(UIID::SketchRedo);
}

void SketchViewsController::OnTabClosed(const shell::TabClosedEventArgs& e) {
    if (e.Tab == nullptr || e.Tab->TabIdentifier.TabViewType != TabViewType::Sketch ||
        !e.Tab->TabIdentifier.Identifier) {
        return;
    }
    const auto view = Get(*e.Tab->TabIdentifier.Identifier);
    if (!view) {
        return;
    }
    if (view == _current) {
        _current->Deactivate();
        _controller.OnSketchMode(false);
        _current.reset();
    }
    _histories->Forget(view.get());
    std::erase(_views, view);
}

void SketchViewsController::OnDestroy() {
    _selectionChanges.Reset();
    _current.reset();
    _views.clear();
    if (auto* hotkeys = core::InstanceLocator::Resolve<interaction::HotkeyController>()) {
        for (const auto& hotkey : _hotkeys) {
            hotkeys->DeRegister(hotkey);
        }
    }
    _hotkeys.clear();
    if (_subscribed) {
        if (auto* tabs = shell::TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_changedToken);
            tabs->OnTabClosed.Unsubscribe(_closedToken);
        }
    }
    if (_histories) {
        shell::UnregisterUndoRedoHistories<shell::ISketchUndoRedoHistories>(
            _histories.get(), UIID::SketchUndo, UIID::SketchRedo);
    }
    shell::MenuCommands::Remove(UIID::OpenSketchMode);
    shell::MenuCommands::Remove(UIID::Delete);
    core::InstanceLocator::UnregisterInstance<SketchViewsController>(this);
}

void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering) {
    auto created = std::make_shared<bool>(false);
    QObject::connect(
        &view, &engine::EngineView::frameFinished, &view,
        [created, camera, rendering = std::move(rendering)] {
            if (!*created && core::InstanceLocator::Resolve<interaction::HotkeyController>() != nullptr) {
                *created = true;
                engine::SceneObject::Create("SketchViewsController")
                    ->AddComponent<SketchViewsController>(
                        core::InstanceLocator::Resolve<interaction::RaycastManager>(), camera, rendering);
            }
        });
}

}  // namespace qzr::sketches
