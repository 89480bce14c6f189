#include "shell/ui/TabDependentActiveSetter.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::shell {

bool TabDependentActiveSetter::IsActiveIn(TabViewType kind) const {
    return std::find(ActiveIn.begin(), ActiveIn.end(), kind) != ActiveIn.end();
}

void TabDependentActiveSetter::Start() {
    TabButtonController* tabs = TabButtonController::Instance();
    if (tabs == nullptr) {
        return;
    }
    _token = tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs& e) { OnTabChanged(e); });
    _subscribed = true;
    _active = std::any_of(ActiveIn.begin(), ActiveIn.end(),
                          [tabs](TabViewType kind) { return tabs->IsActiveTab(kind); });
    _previouslyActive = sceneObject().activeInHierarchy();
}

void TabDependentActiveSetter::OnTabChanged(const TabChangedEventArgs& e) {
    if (_active) {
        _previouslyActive = sceneObject().activeInHierarchy();
    }
    _active = e.NewValue != nullptr && IsActiveIn(e.NewValue->ViewType());
    sceneObject().SetActive(_previouslyActive && _active);
}

void TabDependentActiveSetter::OnDestroy() {
    if (_subscribed) {
        if (TabButtonController* tabs = TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_token);
        }
        _subscribed = false;
    }
}

}  // namespace qzr::shell
