#pragma once

// The file extensions of stand-alone saved-file containers, by feature type. Types that are only ever
// nested in other containers have none.

#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/containers/FeatureTypes.h"

namespace qzr::shared {

class ContainerFileTypes {
public:
    // The table with every registered extension.
    ContainerFileTypes();

    // The application-wide table, made once and never replaced.
    static const ContainerFileTypes& Shared();

    // The extension without the dot; a type without one is a base::KeyNotFoundError.
    const std::string& operator[](FeatureTypes featureType) const;

    // Whether the extension (one leading "." allowed) is that of the feature type, ignoring case.
    bool IsMatch(std::string_view extension, FeatureTypes featureType) const;

private:
    std::unordered_map<FeatureTypes, std::string> _extensions;
};

}  // namespace qzr::shared
