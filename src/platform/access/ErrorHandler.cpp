#include "platform/access/ErrorHandler.h"

#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestPath.h"
#include "platform/access/RequestServices.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

void ErrorHandler::Handle(const RequestServices* services, const RequestPath& path, std::string_view uri,
                          std::string_view errorMessage, std::int64_t responseCode) {
    if (!path.ShowErrorInStatus) {
        return;
    }
    const ITermLocalizer* localizer = services != nullptr ? services->FindLocalizer() : nullptr;
    const std::string lead = localizer ? localizer->Localize(TermKey) : std::string(TermKey);
    const std::string text =
        core::Format("{0}: [{1}] {2} - {3}", lead, RedactUri(uri), responseCode, std::string(errorMessage));
    core::Logger().LogError(text);
    if (IStatusBar* statusBar = services != nullptr ? services->FindStatusBar() : nullptr) {
        statusBar->ShowError(text, FadeSeconds);
    }
}

}  // namespace qzr::platform
