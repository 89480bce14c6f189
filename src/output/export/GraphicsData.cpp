/*
 * Builds the JSON dump from the inside out, moving each finished array into its parent.
 */
#include "output/export/GraphicsData.h"

#include <nlohmann/json.hpp>

namespace qzr::output {

std::string GraphicsData::ToJson() const {
    // Starting from an array and not from null makes an empty export read {"_objects":[]}.
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const GraphicObject& object : _objects) {
        nlohmann::ordered_json subObjects = nlohmann::ordered_json::array();
        for (const GraphicSubObject& sub : object._subObjects) {
            subObjects.push_back({{"_data", sub._data}});
        }
        objects.push_back({{"_subObjects", std::move(subObjects)}});
    }
    const nlohmann::ordered_json dump = {{"_objects", std::move(objects)}};
    return dump.dump();
}

}  // namespace qzr::output
