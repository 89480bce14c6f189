/*
 * Connects a bus message, a tab and a view made from a template. The message leads to OnOpenView,
 * which subscribes to the tab events, makes the view if there is none, and opens or selects the
 * tab. From then on the tab events drive the rest: OnTabChanged shows or hides canvas and view,
 * and OnTabClosed destroys the view, so that the next message makes a new one. Tabs are matched by
 * name against tabButtonKey.
 */
#include "shell/ui/GenericTabButtonController.h"

#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::shell {

GenericTabButtonController::GenericTabButtonController(std::string key, core::MessageType type,
                                                       TabViewType kind, QWidget* mainCanvas,
                                                       std::string viewTemplate)
    : tabButtonKey(std::move(key)),
      messageType(type),
      tabViewType(kind),
      MainCanvas(mainCanvas),
      ViewTemplate(std::move(viewTemplate)) {
    SetCanvasActive(false);
}

GenericTabButtonController::~GenericTabButtonController() {
    Unsubscribe();
}

// The view can be destroyed from outside, for instance with its parent object, so _view counts
// only while its lifetime token is alive.
engine::SceneObject* GenericTabButtonController::ViewInstance() const {
    return _view != nullptr && !_viewAlive.expired() ? _view : nullptr;
}

engine::SceneObject* GenericTabButtonController::GetView(const std::string& name) const {
    return name == tabButtonKey ? ViewInstance() : nullptr;
}

void GenericTabButtonController::Start() {
    if (auto* messages = core::InstanceLocator::Resolve<core::MessageManager>()) {
        // The bool in the message is ignored: false opens the view just as true does.
        _message = messages->Register<bool>(messageType, lifetimeToken(),
                                            [this](const bool&, const core::MessageInfo&) { OnOpenView(); });
    }
    SetCanvasActive(false);
}

engine::SceneObject* GenericTabButtonController::CreateView() {
    return engine::Templates::Instantiate(ViewTemplate, &sceneObject());
}

void GenericTabButtonController::OnOpenView() {
    TabButtonController* tabs = TabButtonController::Instance();
    // Done on opening rather than in Start, and tried again at the next opening if no
    // TabButtonController exists yet. It precedes the tab calls below so that changes they raise
    // already reach OnTabChanged.
    if (!_initialized && tabs != nullptr) {
        _changedToken =
            tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs& e) { OnTabChanged(e); });
        _closedToken = tabs->OnTabClosed.Subscribe([this](const TabClosedEventArgs& e) { OnTabClosed(e); });
        _initialized = true;
    }
    // The view has to exist before the tab is selected, because OnTabChanged finds it through
    // GetView and hides the canvas when it gets null.
    if (ViewInstance() == nullptr) {
        _view = CreateView();
        _viewAlive = _view != nullptr ? _view->lifetimeToken() : core::OwnerToken{};
    }
    if (tabs != nullptr) {
        const TabInfo tab(tabViewType, tabButtonKey);
        if (tabs->IsTabOpen(tab)) {
            tabs->SwitchTo(tab);
        } else {
            tabs->AddTab(tab, true, false);
        }
    }
    if (TabOpened) {
        TabOpened();
    }
}

void GenericTabButtonController::OnTabChanged(const TabChangedEventArgs& e) {
    engine::SceneObject* newView = e.NewValue != nullptr ? GetView(e.NewValue->TabName()) : nullptr;
    engine::SceneObject* oldView = e.OldValue != nullptr ? GetView(e.OldValue->TabName()) : nullptr;
    // A switch between two tabs of other controllers gives null twice: the canvas stays hidden and
    // TabChanged is not called.
    SetCanvasActive(newView != nullptr);
    if (oldView != nullptr) {
        oldView->SetActive(false);
        if (TabChanged) {
            TabChanged();
        }
    }
    if (newView != nullptr) {
        newView->SetActive(true);
        if (TabChanged) {
            TabChanged();
        }
    }
}

void GenericTabButtonController::OnTabClosed(const TabClosedEventArgs& e) {
    if (e.Tab == nullptr || e.Tab->TabName() != tabButtonKey) {
        return;
    }
    // TabClosed is called only if a view was there to destroy. Clearing _view at once makes
    // GetView return null even if the object itself goes later.
    if (engine::SceneObject* view = ViewInstance()) {
        engine::Destroy(view);
        _view = nullptr;
        if (TabClosed) {
            TabClosed();
        }
    }
}

void GenericTabButtonController::SetCanvasActive(bool active) {
    // Records the requested state even when the canvas has been deleted and MainCanvas is null.
    _isActive = active;
    if (MainCanvas) {
        MainCanvas->setVisible(active);
        MainCanvas->setEnabled(active);
    }
}

void GenericTabButtonController::Unsubscribe() {
    // Both OnDestroy and the destructor come here; the flag makes the second call do nothing. The
    // handlers capture this, so they must not stay subscribed after the controller is gone.
    if (_initialized) {
        if (TabButtonController* tabs = TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_changedToken);
            tabs->OnTabClosed.Unsubscribe(_closedToken);
        }
        _initialized = false;
    }
}

void GenericTabButtonController::OnDestroy() {
    Unsubscribe();
    if (auto* messages = core::InstanceLocator::Resolve<core::MessageManager>()) {
        messages->Unregister(_message);
    }
}

}  // namespace qzr::shell
