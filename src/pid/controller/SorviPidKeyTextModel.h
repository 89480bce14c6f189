#pragma once

// A snapshot of a sheet's colour key: the key texts by their text and the colour rectangles by their
// identifier, each with its colour and position, and its dictionary form for storage:
// "Name", "KeyTextsPositions" / "KeyTextsColors" (text → [x, y] / [r, g, b, a]) and
// "KeyColorRectsPositions" / "KeyColorRectsColors" (identifier → the same).

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "pid/view/ViewerServices.h"

namespace qzr::pid {

class SorviPidElementContainer;

class SorviPidKeyTextModel {
public:
    struct PositionColorContainer {
        math::types::Color color;
        math::types::Vector2 position;
    };
    using Container = std::shared_ptr<PositionColorContainer>;
    static constexpr const char* CantReadTerm = "ControllerScripts/SorviPid/TXT_CantReadDataFromConfigFile";

    std::optional<std::string> Name;
    // In the order the keys were found.
    std::vector<std::pair<std::string, Container>> KeyTexts;
    std::vector<std::pair<core::Guid, Container>> KeyColorRects;

    // The keys of the sheet's element container; a runtime error without one.
    static SorviPidKeyTextModel CreateKeyTextModel(const std::string& viewName,
                                                   const SorviPidElementContainer* container);
    core::OrderedJson ToDict() const;
    // None after an error box that tells why the data could not be read.
    static std::optional<SorviPidKeyTextModel> FromDict(const core::OrderedJson& data,
                                                        const ViewerServices& services);
    // The same containers in new dictionaries.
    SorviPidKeyTextModel Clone() const { return *this; }

    // The reading itself: a runtime error naming what is wrong.
    static SorviPidKeyTextModel Read(const core::OrderedJson& data);
};

}  // namespace qzr::pid
