/*
 * Puts a P&ID tab bar on the shell's tab controller and announces it in the instance locator under
 * three interfaces. InstallPidTabBar only creates a scene object with a component; that component
 * looks for the controller on each Update, does the whole setup in the first one that finds it,
 * and then destroys its own scene object. Code that runs between the call and that Update cannot
 * yet resolve the new bar.
 */
#include "app/ui/PidTabBarInstaller.h"

#include <memory>

#include "app/ui/ThreeDViewTabs.h"
#include "attributes/ui/AttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/ui/ShellPidTabBar.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::app {

namespace {

// The tab controller takes its place when the shell's components start, in the first frame.
class Installer final : public engine::Component {
protected:
    void Update() override {
        // Static because the component goes away after the setup while the locator still holds
        // pointers to this bar; a second installation finds the previous bar here.
        static std::unique_ptr<pid::ShellPidTabBar> bar;
        if (shell::TabButtonController* tabs = shell::TabButtonController::Instance()) {
            // The assignment below destroys the previous bar, so its three registrations must go
            // first or the locator would keep pointers to a dead object.
            if (bar) {
                core::InstanceLocator::UnregisterInstance<pid::IPdfTabBar>(bar.get());
                core::InstanceLocator::UnregisterInstance<pid::ISorviPidTabBar>(bar.get());
                core::InstanceLocator::UnregisterInstance<attributes::IThreeDTabSwitcher>(bar.get());
            }
            bar = std::make_unique<pid::ShellPidTabBar>(*tabs);
            FollowTabsInThreeDView(*tabs);
            core::InstanceLocator::RegisterInstance<pid::ISorviPidTabBar>(bar.get(), true);
            core::InstanceLocator::RegisterInstance<pid::IPdfTabBar>(bar.get(), true);
            core::InstanceLocator::RegisterInstance<attributes::IThreeDTabSwitcher>(bar.get(), true);
            // The links of PDF pages open in the desktop's programs for them.
            if (core::InstanceLocator::Resolve<attributes::IUrlOpener>() == nullptr) {
                // Passes a lookup, not the service itself, so the browser service is not resolved
                // at this point.
                core::InstanceLocator::RegisterInstance<attributes::IUrlOpener>(
                    std::make_shared<attributes::QtUrlOpener>(
                        [] { return core::InstanceLocator::Resolve<platform::IBrowserClientServices>(); }),
                    true);
                core::InstanceLocator::MarkLongLived<attributes::IUrlOpener>();
            }
            if (core::InstanceLocator::Resolve<pid::ISorviPidMessageBoxes>() == nullptr) {
                core::InstanceLocator::RegisterInstance<pid::ISorviPidMessageBoxes>(
                    std::make_shared<pid::ShellPidMessageBoxes>(
                        [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); }),
                    true);
                core::InstanceLocator::MarkLongLived<pid::ISorviPidMessageBoxes>();
            }
            // Ends the polling; otherwise each further Update would build and register the bar
            // anew.
            engine::Destroy(&sceneObject());
        }
    }
};

}  // namespace

void InstallPidTabBar() {
    engine::SceneObject::Create("SorviPidTabBar")->AddComponent<Installer>();
}

}  // namespace qzr::app
