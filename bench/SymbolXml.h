#pragma once

// The node texts of a symbol's tree as the symbol interpreter reads them: a length parameter and a group.

#include <string>

namespace qzr::benchsupport {

inline std::string Param(const std::string& name, const std::string& value) {
    return "<node Name=\"" + name + "\" Type=\"Parameter\" Value=\"" + value +
           "\" Quantity=\"length\" Visible=\"-1\"/>";
}

inline std::string Group(const std::string& name, const std::string& type, const std::string& children,
                         const std::string& value = "") {
    return "<node Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" Visible=\"-1\">" +
           children + "</node>";
}

}  // namespace qzr::benchsupport
