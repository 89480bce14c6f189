/*
 * Routes a link by what is loaded: with no model it becomes the controller's initial query, with a
 * matching or unnamed model it runs at once, and with another model it ends in the error callback.
 * CallScanned only completes the text and passes it to Call. IsLoginRedirect is a separate
 * question that Call does not ask, so a caller has to ask it first.
 */
#include "api/links/MobileDeeplinkHandler.h"

#include "api/commands/LogText.h"
#include "api/controller/ApiController.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/text/Format.h"
#include "platform/http/UriRedaction.h"
#include "shared/api/ApiCommandHelper.h"
#include "shared/uri/PathHelper.h"

namespace qzr::api {

MobileDeeplinkHandler::MobileDeeplinkHandler(ApiController& controller,
                                             std::function<void(const std::string&)> showError)
    : _controller(controller), _showError(std::move(showError)) {}

bool MobileDeeplinkHandler::IsLoginRedirect(std::string_view link) {
    const auto rest = shared::ApiCommandHelper::StripAPIProtocol(std::string(link));
    // A rest equal to the link means that no scheme was taken off, so a plain "auth" is no
    // redirect.
    if (!rest || *rest == link) {
        return false;
    }
    const std::string path = shared::ApiCommandHelper::ParseQuery(rest).Model.value_or("");
    std::string_view model = path;
    // Slashes on either side are ignored: "/auth" and "auth/" both count as "auth".
    while (!model.empty() && (model.front() == '/' || model.front() == '\\')) {
        model.remove_prefix(1);
    }
    while (!model.empty() && (model.back() == '/' || model.back() == '\\')) {
        model.remove_suffix(1);
    }
    return base::Ascii::EqualsIgnoreCase(model, "auth");
}

void MobileDeeplinkHandler::CallScanned(const std::string& text) {
    if (base::Ascii::StartsWithIgnoreCase(text, "qzrapi") || text.starts_with('?')) {
        Call(text);
    } else {
        // "Name=P-1" becomes "?Name=P-1", so that it is read as a condition and not as a model
        // path.
        Call("?" + text);
    }
}

void MobileDeeplinkHandler::Call(const std::string& link) {
    try {
        const std::optional<std::string> rest = shared::ApiCommandHelper::StripAPIProtocol(link);
        if (!rest) {
            return;
        }
        const shared::SplittedQuery split = shared::ApiCommandHelper::ParseQuery(rest);
        const std::string loaded = core::Globals::LoadedProjectPath;
        // Comes before the comparison of models, as there is nothing to compare with yet; the
        // whole rest is passed on, including any model it names.
        if (loaded.empty()) {
            _controller.SetInitialQuery(rest);
            return;
        }
        const std::string model(base::Ascii::Trim(split.Model.value_or("")));
        // A link without a model is meant for the loaded one.
        if (!model.empty() && !shared::PathHelper::ArePathsEqual(model, loaded, shared::PathType::Folder)) {
            if (_showError) {
                _showError(core::Format(
                    "Invalid Target for API-Call.{0}Current loaded Model: {1}{0}API-Call Target: "
                    "{2}{0}{0}Only one window can be a target of API-Calls.",
                    std::string("\n"), platform::RedactUri(loaded), platform::RedactUri(model)));
            }
            return;
        }
        _controller.ExecuteQueryString(split.Condition.value_or(""), CommandSource::Query, std::nullopt);
    } catch (const std::exception& error) {
        // Standard exceptions from parsing or running end here, so a bad link does not reach the
        // caller as an error.
        core::Logger().LogError("Deep link parsing problem: " + LogExcerpt(link));
        core::Logger().LogError(error.what());
    }
}

}  // namespace qzr::api
