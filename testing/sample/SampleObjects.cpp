/*
 * Finds attribute values by name, and counts once, in the constructor, how often each pair of name
 * and value occurs, so that Shared needs one lookup instead of a scan of the plant.
 */
#include "testing/sample/SampleObjects.h"

namespace qzr::testing {

std::string SampleObjectSource::ValueOf(std::size_t object, const std::string& key) const {
    for (std::size_t attribute = 0; attribute < AttributeCount(object); ++attribute) {
        if (Key(object, attribute) == key) {
            return Value(object, attribute);
        }
    }
    return {};
}

PlantObjects::PlantObjects(const SamplePlant& plant) : _plant(plant) {
    for (const auto& object : plant.Objects) {
        for (const auto& attribute : object.Attributes) {
            ++_uses[UseKey(attribute)];
        }
    }
}

bool PlantObjects::Shared(std::size_t object, std::size_t attribute) const {
    return _uses.at(UseKey(_plant.Objects[object].Attributes[attribute])) > 1;
}

std::string PlantObjects::UseKey(const SampleAttribute& attribute) {
    // The line break separates the parts: "ab" with "c" differs from "a" with "bc".
    return attribute.Key + '\n' + attribute.Value;
}

}  // namespace qzr::testing
