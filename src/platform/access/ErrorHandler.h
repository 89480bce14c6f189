#pragma once

#include <cstdint>
#include <string_view>

namespace qzr::platform {

class RequestPath;
struct RequestServices;

// The one user-visible report of a failed request.
class ErrorHandler {
public:
    static constexpr std::string_view TermKey =
        "ControllerScripts/ObjectImporterAndExporter/TXT_ErrorWhileDownloadingFile";
    static constexpr double FadeSeconds = 15.0;
    // Logs "{0}: [{1}] {2} - {3}" (localised lead text, address, code, message) as an error and shows it
    // in the status bar, unless the path turns status errors off. The address is shown without user info
    // or secret query values. The localisation and the status bar are the services' (none when null).
    static void Handle(const RequestServices* services, const RequestPath& path, std::string_view uri,
                       std::string_view errorMessage, std::int64_t responseCode);
};

}  // namespace qzr::platform
