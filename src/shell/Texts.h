#pragma once

#include <string>
#include <string_view>

#include "core/messages/Event.h"

namespace qzr::shell {

// The text of a term key ("UIScripts/MessageBox/MessageBoxManager/TXT_Error") in the current language,
// from the localisation service in the service locator; the key itself while there is none.
std::string Localize(std::string_view termKey);

// Raised when the language changed and every text must be localised again.
core::Event<>& OnLocalizeTexts();

}  // namespace qzr::shell
