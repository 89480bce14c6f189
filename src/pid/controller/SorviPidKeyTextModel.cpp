/*
 * Converts the colour key of a sheet, its key texts and colour rectangles, into a plain model and
 * on to JSON and back. On the way out the model is filled from the sheet's element container and
 * written as separate position and colour objects that share their keys; on the way in those pairs
 * are joined again by key. Badly structured input throws inside the reading steps, and FromDict
 * turns that into a log entry, an error box and an empty result, while single entries with an
 * unusable key or a wrong count of numbers are skipped.
 */
#include "pid/controller/SorviPidKeyTextModel.h"

#include <stdexcept>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "math/text/NumberText.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidKeyItem.h"

namespace qzr::pid {

namespace {

using Json = core::OrderedJson;

// The order and length matter for reading back: ReadKeys takes exactly two numbers as x, y and
// exactly four as r, g, b, a.
Json Position(const math::types::Vector2& p) {
    return Json::array({p.x, p.y});
}
Json Colour(const math::types::Color& c) {
    return Json::array({c.r, c.g, c.b, c.a});
}

// The numbers of a member's entries: every non-empty element read as a number in any style, 0 where it
// does not read.
std::vector<std::pair<std::string, std::vector<float>>> Numbers(const Json& data, const char* member) {
    std::vector<std::pair<std::string, std::vector<float>>> entries;
    const auto it = data.find(member);
    // A member that is missing, empty or not an object counts as having no entries; it is not an
    // error.
    if (it == data.end() || !it->is_object() || it->empty()) {
        return entries;
    }
    for (const auto& [key, value] : it->items()) {
        if (!value.is_array()) {
            // Unlike a wrong count of numbers, a value that is no array ends the whole read.
            throw std::runtime_error("No valid data for element with id '" + key + "'");
        }
        std::vector<float> numbers;
        // Nulls and empty strings are dropped, not read as 0, so they shorten the list: [1, null,
        // "2.5", "x"] gives 1, 2.5, 0. A position [10, null] thus ends up with one number, and
        // ReadKeys skips it.
        for (const Json& element : value) {
            if (element.is_null()) {
                continue;
            }
            const std::string text = element.is_string() ? element.get<std::string>() : element.dump();
            if (text.empty()) {
                continue;
            }
            numbers.push_back(math::TryParseFloat(text, math::NumberStyles::Any).value_or(0.0F));
        }
        entries.emplace_back(key, std::move(numbers));
    }
    return entries;
}

// Pairs in a vector keep the order of the file, which a hash map would lose; uniqueness therefore
// has to be checked by a search before each insertion.
template <typename Key>
using Entries = std::vector<std::pair<Key, SorviPidKeyTextModel::Container>>;

// Positions create the keys and colours only fill them in. With positions {"A": [10, 20]} and
// colours {"A": [1, 0, 0, 1], "B": [0, 0, 0, 1]} the result is A alone, red at (10, 20). If either
// member has no entries, there are no keys at all.
template <typename Key, typename MakeKey>
Entries<Key> ReadKeys(const Json& data, const char* positions, const char* colours, MakeKey makeKey) {
    const auto p = Numbers(data, positions);
    const auto c = Numbers(data, colours);
    Entries<Key> keys;
    if (p.empty() || c.empty()) {
        return keys;
    }
    for (const auto& [text, numbers] : p) {
        const std::optional<Key> key = makeKey(text);
        if (!key || numbers.size() != 2) {
            continue;
        }
        // Different texts can give the same key, such as one GUID in upper and lower case; the
        // first position then stands.
        const bool known =
            std::any_of(keys.begin(), keys.end(), [&](const auto& e) { return e.first == *key; });
        if (!known) {
            // Starts with a colour of all zeros, which remains if no usable colour entry follows.
            keys.emplace_back(*key, std::make_shared<SorviPidKeyTextModel::PositionColorContainer>(
                                        SorviPidKeyTextModel::PositionColorContainer{
                                            {0, 0, 0, 0}, {numbers[0], numbers[1]}}));
        }
    }
    for (const auto& [text, numbers] : c) {
        const std::optional<Key> key = makeKey(text);
        if (!key || numbers.size() != 4) {
            continue;
        }
        // The containers are shared pointers, so the colour is written into the entry already in
        // the list. With several colours for one key the last one stands.
        for (auto& [k, container] : keys) {
            if (k == *key) {
                container->color = {numbers[0], numbers[1], numbers[2], numbers[3]};
            }
        }
    }
    return keys;
}

}  // namespace

// Takes a snapshot: colours and positions are copied into new containers, so later changes on the
// sheet do not reach the model. A null container throws here, and the caller has to handle it.
SorviPidKeyTextModel SorviPidKeyTextModel::CreateKeyTextModel(const std::string& viewName,
                                                              const SorviPidElementContainer* container) {
    if (container == nullptr) {
        throw std::runtime_error("No SorviPidElementContainer found!");
    }
    SorviPidKeyTextModel model;
    model.Name = viewName;
    const auto anchored = [](const SorviPidKeyItem& item) {
        return item.Rect() != nullptr ? item.Rect()->anchoredPosition() : math::types::Vector2{0, 0};
    };
    for (const SorviPidKeyTextItem* key : container->AllKeyItems()) {
        if (key == nullptr || key->TextField == nullptr) {
            continue;
        }
        const std::string text = key->TextField->text();
        // The text itself is the key, as it later becomes the member name in the JSON. Of two key
        // texts reading the same, the first in the container's order is kept.
        const bool known = std::any_of(model.KeyTexts.begin(), model.KeyTexts.end(),
                                       [&](const auto& e) { return e.first == text; });
        if (!known) {
            model.KeyTexts.emplace_back(text, std::make_shared<PositionColorContainer>(PositionColorContainer{
                                                  key->TextField->color(), anchored(*key)}));
        }
    }
    for (const SorviPidKeyItem* key : container->AllKeyColorRectItems()) {
        if (key == nullptr) {
            continue;
        }
        const auto* id = key->sceneObject().GetComponent<SorviPidIdContainer>();
        // Rectangles have no text to be known by, so the GUID in their id component serves as key;
        // one without a readable GUID is left out.
        const std::optional<core::Guid> guid =
            id != nullptr ? core::Guid::TryParse(id->TextIdentifier) : std::nullopt;
        if (!guid) {
            continue;
        }
        const bool known = std::any_of(model.KeyColorRects.begin(), model.KeyColorRects.end(),
                                       [&](const auto& e) { return e.first == *guid; });
        if (!known) {
            const math::types::Color colour =
                key->Graphic != nullptr ? key->Graphic->color() : math::types::Color{};
            model.KeyColorRects.emplace_back(*guid, std::make_shared<PositionColorContainer>(
                                                        PositionColorContainer{colour, anchored(*key)}));
        }
    }
    return model;
}

// Each entry is split over two objects under the same key: "Pump" at (10, 20) in red becomes
// "Pump": [10, 20] in KeyTextsPositions and "Pump": [1, 0, 0, 1] in KeyTextsColors. The member
// names must match those in Read.
core::OrderedJson SorviPidKeyTextModel::ToDict() const {
    Json dict = Json::object();
    dict["Name"] = Name ? Json(*Name) : Json(nullptr);
    Json textPositions = Json::object();
    Json textColours = Json::object();
    for (const auto& [text, c] : KeyTexts) {
        textPositions[text] = Position(c->position);
        textColours[text] = Colour(c->color);
    }
    Json rectPositions = Json::object();
    Json rectColours = Json::object();
    for (const auto& [guid, c] : KeyColorRects) {
        rectPositions[guid.ToString()] = Position(c->position);
        rectColours[guid.ToString()] = Colour(c->color);
    }
    dict["KeyTextsPositions"] = std::move(textPositions);
    dict["KeyTextsColors"] = std::move(textColours);
    dict["KeyColorRectsPositions"] = std::move(rectPositions);
    dict["KeyColorRectsColors"] = std::move(rectColours);
    return dict;
}

SorviPidKeyTextModel SorviPidKeyTextModel::Read(const core::OrderedJson& data) {
    if (data.is_null() || !data.is_object()) {
        throw std::runtime_error("No parseable data from file!");
    }
    SorviPidKeyTextModel model;
    // A name that is null or no string stays unset, so the null that ToDict writes for a missing
    // name reads back as missing.
    if (const auto it = data.find("Name"); it != data.end() && it->is_string()) {
        model.Name = it->get<std::string>();
    }
    // Any string is a valid text key, so here just the count of numbers can drop an entry; for the
    // rectangles below, an unreadable GUID does so too.
    model.KeyTexts =
        ReadKeys<std::string>(data, "KeyTextsPositions", "KeyTextsColors",
                              [](const std::string& t) { return std::optional<std::string>(t); });
    model.KeyColorRects = ReadKeys<core::Guid>(data, "KeyColorRectsPositions", "KeyColorRectsColors",
                                               [](const std::string& t) { return core::Guid::TryParse(t); });
    return model;
}

// An empty result means that the read failed and was reported; a model without keys is a
// successful read. The log entry is written even when there is no box service to show the error.
std::optional<SorviPidKeyTextModel> SorviPidKeyTextModel::FromDict(const core::OrderedJson& data,
                                                                   const ViewerServices& services) {
    try {
        return Read(data);
    } catch (const std::exception& error) {
        core::Logger().LogError(error.what());
        if (auto* boxes = services.Boxes()) {
            boxes->ShowError(services.LocalizeTerm(CantReadTerm) + ":\n" + error.what());
        }
        return std::nullopt;
    }
}

}  // namespace qzr::pid
