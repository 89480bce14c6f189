#include "shell/Texts.h"

#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"

namespace qzr::shell {

std::string Localize(std::string_view termKey) {
    if (const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>()) {
        return localizer->Localize(termKey);
    }
    return std::string(termKey);
}

core::Event<>& OnLocalizeTexts() {
    static core::Event<> event;
    return event;
}

}  // namespace qzr::shell
