/*
 * Turns a scene object on and off as the tab bar reports changes, and remembers whether it was on
 * when its tabs were last left. Start subscribes and takes the initial state, which OnTabChanged
 * then carries forward. OnDestroy ends the subscription.
 */
#include "shell/ui/TabDependentActiveSetter.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::shell {

bool TabDependentActiveSetter::IsActiveIn(TabViewType kind) const {
    return std::find(ActiveIn.begin(), ActiveIn.end(), kind) != ActiveIn.end();
}

void TabDependentActiveSetter::Start() {
    TabButtonController* tabs = _tabs ? _tabs() : nullptr;
    if (tabs == nullptr) {
        return;
    }
    _token = tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs& e) { OnTabChanged(e); });
    _subscribed = tabs;
    _active = std::any_of(ActiveIn.begin(), ActiveIn.end(),
                          [tabs](TabViewType kind) { return tabs->IsActiveTab(kind); });
    _previouslyActive = sceneObject().activeInHierarchy();
}

void TabDependentActiveSetter::OnTabChanged(const TabChangedEventArgs& e) {
    // Sampled only when one of the object's own tabs is being left. On other tabs this class has
    // switched it off, and storing that would keep it hidden for good.
    if (_active) {
        _previouslyActive = sceneObject().activeInHierarchy();
    }
    _active = e.NewValue != nullptr && IsActiveIn(e.NewValue->ViewType());
    sceneObject().SetActive(_previouslyActive && _active);
}

void TabDependentActiveSetter::OnDestroy() {
    // Only while the bar subscribed to is still the window's: one gone took the subscription along.
    if (_subscribed != nullptr && _tabs && _tabs() == _subscribed) {
        _subscribed->OnTabChanged.Unsubscribe(_token);
    }
    _subscribed = nullptr;
}

}  // namespace qzr::shell
