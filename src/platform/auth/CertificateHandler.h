#pragma once

namespace qzr::platform {

// The process-wide check of server certificates for the program's HTTPS connections. The HTTP transport
// verifies every peer's chain against the system's trusted roots and the host name against the
// certificate, and refuses the connection otherwise; Initialize records that the login relies on it.
class CertificateHandler {
public:
    static void Initialize();
    static bool IsInitialized();
};

}  // namespace qzr::platform
