#include "attributes/ui/AttributesPanelTexts.h"

#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"

namespace qzr::attributes::panel_text {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Localize(std::string_view term, std::string_view fallback) {
    const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
    std::string text = localizer ? localizer->Localize(term) : std::string();
    return text.empty() || text == term ? std::string(fallback) : text;
}

std::string WithFile(std::string_view term, std::string_view fallback, const std::string& path) {
    std::string text = Localize(term, fallback);
    if (const auto at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, path);
    }
    return text;
}

}  // namespace qzr::attributes::panel_text
