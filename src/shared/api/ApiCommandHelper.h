#pragma once

// The text of a command link ("qzrapi://C:/Models/PlantA?Name=P-101&CMD!Select"), taken apart.

#include <optional>
#include <string>
#include <string_view>

namespace qzr::shared {

struct SplittedQuery {
    std::optional<std::string> Model;
    std::optional<std::string> Condition;
};

class ApiCommandHelper {
public:
    // Removes the scheme "qzrapi://" or "qzrapi:" (any case) and repairs the model path that follows
    // it; text without the scheme comes back unchanged. None for none, blank text or a blank rest.
    static std::optional<std::string> StripAPIProtocol(const std::optional<std::string>& text);
    // Repairs the model path of a link, whose slashes browsers and mail programs like to mangle.
    static std::string FixInvalidPaths(std::string_view path);
    // Model and condition: the parts before and after the first "?"; without "?" the whole text and an
    // empty condition; none gives none for both.
    static SplittedQuery ParseQuery(const std::optional<std::string>& text);
};

}  // namespace qzr::shared
