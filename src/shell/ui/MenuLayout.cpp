#include "shell/ui/MenuLayout.h"

#include <QBoxLayout>
#include <QScrollBar>

#include <algorithm>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ProjectInfoRepository.h"
#include "shell/MenuItemManager.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

void MenuScrollPositionResetter::Start() {
    if (TabButtonController* tabs = TabButtonController::Instance()) {
        _token = tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs&) {
            if (_view) {
                _view->verticalScrollBar()->setValue(_view->verticalScrollBar()->minimum());
            }
        });
        _subscribed = true;
    }
}

void MenuScrollPositionResetter::OnDestroy() {
    if (_subscribed) {
        if (TabButtonController* tabs = TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_token);
        }
        _subscribed = false;
    }
}

void MenuObjectSwitcher::Start() {
    std::reverse(ObjectsToMove.begin(), ObjectsToMove.end());
    if (!ObjectsToMove.empty() && ObjectsToMove.front()) {
        _defaultParent = ObjectsToMove.front()->parentWidget();
    }
    _started = true;
    FollowBus();
}

void MenuObjectSwitcher::Update() {
    FollowBus();
}

void MenuObjectSwitcher::FollowBus() {
    auto* bus = core::InstanceLocator::Resolve<core::MessageManager>();
    if (bus == _bus || !_started) {
        return;
    }
    _bus = bus;
    if (bus == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < targetParents.size(); ++i) {
        bus->Register<bool>(
            targetParents[i].MenuType, lifetimeToken(),
            [this, i](const bool& on, const core::MessageInfo&) { OnChange(targetParents[i], on); });
    }
}

void MenuObjectSwitcher::Place(QWidget* object, QWidget* parent, const MessageTypeToParent& rule) {
    auto* layout = qobject_cast<QBoxLayout*>(parent->layout());
    if (layout == nullptr) {
        object->setParent(parent);
        return;
    }
    layout->removeWidget(object);
    if (rule.SetAsFirstSibling) {
        layout->insertWidget(0, object);
    } else if (rule.SetAsLastSibling || rule.AtIndex == 0) {
        layout->addWidget(object);
    } else {
        layout->insertWidget(std::min(rule.AtIndex, layout->count()), object);
    }
}

void MenuObjectSwitcher::OnChange(const MessageTypeToParent& target, bool setActive) {
    if (!isActiveAndEnabled() || !target.ObjectParent) {
        return;
    }
    auto* tabs = qobject_cast<QTabWidget*>(target.ObjectParent.data());
    for (const QPointer<QWidget>& object : ObjectsToMove) {
        if (!object) {
            continue;
        }
        if (setActive) {
            if (tabs != nullptr) {
                tabs->addTab(object, object->objectName());
            } else {
                Place(object, target.ObjectParent, target);
            }
        } else if (_defaultParent) {
            if (tabs != nullptr) {
                const int index = tabs->indexOf(object);
                if (index >= 0) {
                    tabs->removeTab(index);
                }
            }
            Place(object, _defaultParent, target);
            object->show();
        }
    }
}

void MenuToggleTabChangeListener::Start() {
    if (TabButtonController* tabs = TabButtonController::Instance()) {
        _tabToken = tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs&) { CloseToggle(); });
        _tabSubscribed = true;
    }
    core::InitializationObserver::Observe<MenuItemManager>(
        [this](MenuItemManager* manager) {
            _manager = manager;
            _menuToken = manager->OnMenuItemVisibilityChange.Subscribe(
                [this, alive = lifetimeToken()](const MenuItemActivationData&) {
                    if (!alive.expired()) {
                        CloseToggle();
                    }
                });
        },
        lifetimeToken());
}

void MenuToggleTabChangeListener::CloseToggle() {
    if (_toggle != nullptr && _toggle->IsOn()) {
        _toggle->SetIsOn(false);
    }
}

void MenuToggleTabChangeListener::OnDestroy() {
    if (_tabSubscribed) {
        if (TabButtonController* tabs = TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_tabToken);
        }
        _tabSubscribed = false;
    }
    if (_manager != nullptr && core::InstanceLocator::Resolve<MenuItemManager>() == _manager) {
        _manager->OnMenuItemVisibilityChange.Unsubscribe(_menuToken);
    }
    _manager = nullptr;
}

void DownloadableActiveSetter::Start() {
    const auto* repository = core::InstanceLocator::Resolve<model::ProjectInfoRepository>();
    if (repository != nullptr && repository->ProjectInfo()) {
        sceneObject().SetActive(repository->ProjectInfo()->AllowDownload != Inverted);
    }
}

}  // namespace qzr::shell
