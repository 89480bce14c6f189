/*
 * Creates the component on its own scene object, hands it the window's services and then binds the
 * menu command to it. The command captures the reference and asks it for the component at each
 * call, so it does nothing once the component is gone.
 */
#include "pid/ui/OpenPairedPid.h"

#include "engine/scene/SceneObject.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/SorviPidOpenPairedPID.h"
#include "pid/ui/PidWindowServices.h"
#include "shell/CommandTable.h"

namespace qzr::pid {

engine::Ref<SorviPidOpenPairedPID> InstallOpenPairedPid(const PidWindowServices& services,
                                                        shell::CommandTable& commands) {
    engine::Ref<SorviPidOpenPairedPID> pairs =
        engine::SceneObject::Create("SorviPidOpenPairedPID")->AddComponent<SorviPidOpenPairedPID>();
    pairs->SetServices({services.Viewer, services.Sheets, services.Executor});
    commands.Set(interaction::UIID::SorviPidJumpToOpenPair, [pairs] {
        if (SorviPidOpenPairedPID* open = pairs.Get()) {
            open->LoadCounterPairSorviPid();
        }
    });
    return pairs;
}

}  // namespace qzr::pid
