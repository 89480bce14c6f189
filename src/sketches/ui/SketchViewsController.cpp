#include "sketches/ui/SketchViewsController.h"

#include <cctype>

#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/MenuCommands.h"
#include "shell/Texts.h"
#include "shell/UndoRedoHistory.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::sketches {

using interaction::UIID;
using shell::TabViewType;

namespace {

constexpr const char* kSelectToDelete =
    "ControllerScripts/Sketches/SketchView/TXT_SelectSketchObjectToBeDeleted";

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

SketchView::SketchView(core::Guid identifier, std::string displayName, interaction::Selection* selection)
    : Identifier(identifier), DisplayName(std::move(displayName)), _selection(selection) {}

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
    if (interaction::Selection* selection = _selection.Get()) {
        selection->ClearSelection();
    }
    const undo::UnRedoResult result = undo ? UnReDoManager.Undo() : UnReDoManager.Redo();
    if (result.Error) {
        ShowError((undo ? "Undo failed: " : "Redo failed: ") + *result.Error);
    }
}

// --- SketchViewsController -------------------------------------------------------------------------

SketchViewsController::SketchViewsController(interaction::Selection* selection) : _selection(selection) {}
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
    auto view = std::make_shared<SketchView>(
        core::Guid::NewGuid(), "Sketch (" + std::to_string(_newCounter) + ")", _selection.Get());
    ++_newCounter;
    _views.push_back(view);
    if (auto* tabs = shell::TabButtonController::Instance()) {
        tabs->AddTab(view->GetTabInfo(), true, false);
    }
    return *view;
}

void SketchViewsController::ClearSelection() {
    if (interaction::Selection* selection = _selection.Get()) {
        selection->ClearSelection();
    }
}

void SketchViewsController::Start() {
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
        _controller.OnSketchMode(false);
    }
    _current = shown;
    if (_current) {
        _controller.OnSketchMode(true);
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
        _controller.OnSketchMode(false);
        _current.reset();
    }
    _histories->Forget(view.get());
    std::erase(_views, view);
}

void SketchViewsController::OnDestroy() {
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

void InstallSketchViews(engine::EngineView& view, interaction::Selection& selection) {
    auto created = std::make_shared<bool>(false);
    QObject::connect(
        &view, &engine::EngineView::frameFinished, &view,
        [created, selection = interaction::SelectionHandle(&selection)] {
            if (!*created && core::InstanceLocator::Resolve<interaction::HotkeyController>() != nullptr) {
                *created = true;
                engine::SceneObject::Create("SketchViewsController")
                    ->AddComponent<SketchViewsController>(selection.Get());
            }
        });
}

}  // namespace qzr::sketches
