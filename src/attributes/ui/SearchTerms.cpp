#include "attributes/ui/SearchTerms.h"

#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"

namespace qzr::attributes {

QString SearchTerm(std::string_view termKey) {
    const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
    const std::string text = localizer != nullptr ? localizer->Localize(termKey) : std::string(termKey);
    return QString::fromStdString(text);
}

QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace qzr::attributes
