/*
 * Subscribes a coroutine to the application's quit, which looks up the plan manager at that moment
 * and hands on its unlocking routine.
 */
#include "tools/ui/IsolationPlanQuit.h"

#include "core/services/InstanceLocator.h"
#include "shell/ui/CloseMessageManager.h"
#include "tools/plans/IsolationPlanManager.h"

namespace qzr::tools {

void InstallIsolationPlanUnlockAtQuit() {
    // The static's initialiser runs once, so further calls add no subscription.
    static const int token =
        shell::CloseMessageManager::SubscribeBeforeApplicationQuit([]() -> core::Routine {
            if (auto* plans = core::InstanceLocator::Resolve<IsolationPlanManager>()) {
                core::Routine unlock = plans->OnBeforeApplicationQuit();
                co_yield std::move(unlock);
            }
        });
    static_cast<void>(token);
}

}  // namespace qzr::tools
