#pragma once

#include <string>
#include <string_view>

#include "core/messages/Event.h"

namespace qzr::shell {

// The text of a term key ("UIScripts/MessageBox/MessageBoxManager/TXT_Error") in the current language,
// never the key itself (see TranslationManager::Text). Code with a fixed key reads it through the
// accessors of ScriptLocalization instead.
std::string Localize(std::string_view termKey);

// Raised when the language changed and every text must be localised again (the table's language-changed
// notification).
core::Event<>& OnLocalizeTexts();

}  // namespace qzr::shell
