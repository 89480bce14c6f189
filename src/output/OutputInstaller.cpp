#include "OutputInstaller.h"

namespace qzr::output {

OutputServices InstallOutput() {
    return {};
}

}  // namespace qzr::output
