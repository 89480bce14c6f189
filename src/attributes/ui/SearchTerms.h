#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qzr::attributes {

// A localised text by term key; the key itself while no localisation service is registered.
QString SearchTerm(std::string_view termKey);

// The text as plain characters inside rich text.
QString Escaped(const std::string& text);

}  // namespace qzr::attributes
