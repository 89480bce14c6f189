/*
 * Maps feature types to file extensions in a table that the constructor fills and the other
 * methods only read; lookup by type throws for an unregistered type, whereas matching just answers
 * no.
 */
#include "shared/containers/ContainerFileTypes.h"

#include "base/Errors.h"
#include "core/text/Utf8.h"

namespace qzr::shared {

ContainerFileTypes::ContainerFileTypes()
    : _extensions{
          {FeatureTypes::Files, "qzrf"},
          {FeatureTypes::SorvipidSketch, "qzrip"},
          {FeatureTypes::MarkupContainer, "qzrmk"},
          {FeatureTypes::Sketch, "qzrsk"},
          {FeatureTypes::Spraying, "qzrsp"},
          {FeatureTypes::AnimationConfiguration, "qzrac"},
          {FeatureTypes::AnimationDefinition, "qzrad"},
          {FeatureTypes::Orm, "orm"},
          {FeatureTypes::TwoDToThreeD, "qzrtt"},
      } {}

// The instance is made on the first call, which C++ guarantees to happen once even with several
// threads.
const ContainerFileTypes& ContainerFileTypes::Shared() {
    static const ContainerFileTypes instance;
    return instance;
}

// The reference points into the table and is valid as long as the table lives.
const std::string& ContainerFileTypes::operator[](FeatureTypes featureType) const {
    const auto it = _extensions.find(featureType);
    if (it == _extensions.end()) {
        throw base::KeyNotFoundError("The given key '" + ToString(featureType) +
                                     "' was not present in the dictionary.");
    }
    return it->second;
}

bool ContainerFileTypes::IsMatch(std::string_view extension, FeatureTypes featureType) const {
    const auto it = _extensions.find(featureType);
    if (it == _extensions.end()) {
        return false;
    }
    // Only one dot goes: ".ORM" matches Orm, "..orm" does not.
    if (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    return core::Utf8::EqualsIgnoreCase(extension, it->second);
}

}  // namespace qzr::shared
