#pragma once

// The texts the attributes panel's sources share.

#include <QString>

#include <string>
#include <string_view>

namespace qzr::attributes::panel_text {

QString Q(const std::string& text);
// The text of `term` in the user's language; `fallback` while there is none.
std::string Localize(std::string_view term, std::string_view fallback);
// The text of `term` with `path` in place of "{0}".
std::string WithFile(std::string_view term, std::string_view fallback, const std::string& path);

}  // namespace qzr::attributes::panel_text
