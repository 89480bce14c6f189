/*
 * Converts localised terms and plain strings to QString, reading their bytes as UTF-8, for labels
 * and rich text.
 */
#include "attributes/ui/SearchTerms.h"

#include "attributes/keys_and_sets/AttributeTerms.h"

namespace qzr::attributes {

QString SearchTerm(std::string_view termKey) {
    return QString::fromStdString(LocalizedTerm(termKey));
}

QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace qzr::attributes
