#pragma once

// The raw dump of a DGN export beside its file (".qzrobj"): every exported object as the command strings
// of its shapes, colour shapes included, in order.

#include <string>
#include <vector>

namespace qzr::output {

// One shape of an object: its command strings.
struct GraphicSubObject {
    std::vector<std::string> _data;
};

// One exported object: its shapes in order.
struct GraphicObject {
    std::vector<GraphicSubObject> _subObjects;
};

struct GraphicsData {
    std::vector<GraphicObject> _objects;

    // The compact JSON form: {"_objects":[{"_subObjects":[{"_data":[...]}, ...]}, ...]}.
    std::string ToJson() const;
};

}  // namespace qzr::output
