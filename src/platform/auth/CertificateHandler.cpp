#include "platform/auth/CertificateHandler.h"

#include <atomic>

#include "core/logging/IDebugLogger.h"

namespace qzr::platform {

namespace {

std::atomic<bool> gInitialized{false};

}  // namespace

void CertificateHandler::Initialize() {
    if (gInitialized.exchange(true)) {
        return;
    }
    core::Logger().Log("CertificateHandler initialized");
}

bool CertificateHandler::IsInitialized() {
    return gInitialized;
}

}  // namespace qzr::platform
