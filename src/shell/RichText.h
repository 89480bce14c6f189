#pragma once

#include <string>
#include <string_view>

namespace qzr::shell {

// The program's labels colour parts of their text with tags "<color=#RRGGBB>" ... "</color>". As HTML
// for a rich-text widget: everything else is escaped, so values shown in a label (attribute values,
// file names, server messages) can never become markup of their own.
std::string RichTextToHtml(std::string_view text);

}  // namespace qzr::shell
