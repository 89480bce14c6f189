/*
 * Forwards term lookups to TranslationManager and holds the single event that announces a language
 * change.
 */
#include "shell/Texts.h"

#include "shell/localization/TranslationManager.h"

namespace qzr::shell {

std::string Localize(std::string_view termKey) {
    return TranslationManager::Text(termKey);
}

core::Event<>& OnLocalizeTexts() {
    static core::Event<> event;
    return event;
}

}  // namespace qzr::shell
