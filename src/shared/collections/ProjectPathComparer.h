#pragma once

#include <cstddef>
#include <string_view>

namespace qzr::shared {

// Project locations compared as folders: "C:\Models\A" and "file:///C:/Models/A/" are one project.
class ProjectPathComparer {
public:
    bool Equals(std::string_view x, std::string_view y) const;
    // Of the upper-case absolute folder form, so that locations equal above hash alike.
    std::size_t GetHashCode(std::string_view path) const;

    bool operator()(std::string_view x, std::string_view y) const { return Equals(x, y); }
    std::size_t operator()(std::string_view path) const { return GetHashCode(path); }
};

}  // namespace qzr::shared
