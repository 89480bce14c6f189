#include "RemoteInstaller.h"

namespace qzr::remote {

RemoteServices InstallRemote() {
    return {};
}

}  // namespace qzr::remote
