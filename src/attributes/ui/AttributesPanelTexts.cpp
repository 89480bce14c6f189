/*
 * Converts UTF-8 strings for Qt and looks up localized texts, with WithFile building on Localize.
 */
#include "attributes/ui/AttributesPanelTexts.h"

#include "attributes/keys_and_sets/AttributeTerms.h"

namespace qzr::attributes::panel_text {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Localize(std::string_view term, std::string_view fallback) {
    return LocalizedTerm(term, fallback);
}

std::string WithFile(std::string_view term, std::string_view fallback, const std::string& path) {
    std::string text = Localize(term, fallback);
    // Only the first "{0}" is filled; a text without one is returned unchanged.
    if (const auto at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, path);
    }
    return text;
}

}  // namespace qzr::attributes::panel_text
