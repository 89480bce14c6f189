/*
 * Turns the JSON bytes of a template list into DrawingTemplate values in file order.
 * ReadDrawingTemplates checks the outer shape first, then takes each entry apart through three
 * small readers that put a default in place of an absent or wrongly typed key. Strictness depends
 * on the level: an entry that is no object or has an unusable page name ends the whole read with
 * base::FormatError, while an area that is no object is passed over and a bad area value becomes
 * its default.
 */
#include "output/drawings/DrawingTemplate.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/Errors.h"

namespace qzr::output::drawings {

namespace {

// A number written as a string, such as "50", counts as absent and gives 0.0, so callers can
// compare and clamp the result without testing for NaN or infinity.
double Number(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() && std::isfinite(found->get<double>())
               ? found->get<double>()
               : 0.0;
}

bool Flag(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// A missing key and an empty text look the same to the caller; for BorderFile both are then
// refused by IsPlainName.
std::string Text(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A file name of the template folder: no folders, no way out of it.
bool IsPlainName(const std::string& name) {
    // Both slashes are refused on every platform, and the colon rules out drive prefixes such as
    // "C:a.svg". Dots inside a name are fine: "a..b.svg" passes, since only the whole names "."
    // and ".." are excluded.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find(':') == std::string::npos;
}

}  // namespace

std::vector<DrawingTemplate> ReadDrawingTemplates(std::span<const std::uint8_t> file) {
    // The last argument turns parse exceptions off: a syntax error gives a discarded value, which
    // the next test reports as the same FormatError as a wrong shape.
    const nlohmann::json json = nlohmann::json::parse(file.begin(), file.end(), nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        throw base::FormatError("The drawing template file is no list of templates");
    }
    if (json.size() > MaxDrawingTemplates) {
        throw base::FormatError("The drawing template file lists more than " +
                                std::to_string(MaxDrawingTemplates) + " templates");
    }
    std::vector<DrawingTemplate> templates;
    for (const nlohmann::json& entry : json) {
        if (!entry.is_object()) {
            throw base::FormatError("An entry of the drawing template file is no template");
        }
        DrawingTemplate result;
        result.Name = Text(entry, "Name");
        result.BorderFile = Text(entry, "BorderFile");
        if (!IsPlainName(result.BorderFile)) {
            throw base::FormatError("The drawing template " + result.Name +
                                    " names no page of its folder: \"" + result.BorderFile + "\"");
        }
        const auto areas = entry.find("DrawingAreas");
        if (areas != entry.end() && areas->is_array()) {
            if (areas->size() > MaxDrawingAreas) {
                throw base::FormatError("The drawing template " + result.Name + " has more than " +
                                        std::to_string(MaxDrawingAreas) + " areas");
            }
            for (const nlohmann::json& a : *areas) {
                // A skipped element still counted towards MaxDrawingAreas above.
                if (!a.is_object()) {
                    continue;
                }
                DrawingArea area;
                area.Left = Number(a, "Left");
                area.Top = Number(a, "Top");
                // Negative sizes and scales become 0, the value a missing key gives too.
                area.Width = std::max(Number(a, "Width"), 0.0);
                area.Height = std::max(Number(a, "Height"), 0.0);
                area.PrintScale = std::max(Number(a, "PrintScale"), 0.0);
                area.Fit = Flag(a, "Fit");
                area.UseCommonScale = Flag(a, "UseCommonScale");
                const double direction = Number(a, "ViewDirection");
                // The range is tested before the cast because converting a double that does not
                // fit an int is undefined. 4 passes; 99, -1 and 2.5 fall back to FromNorth.
                area.ViewDirection = direction >= 0 && direction <= 13 && direction == std::floor(direction)
                                         ? static_cast<ViewDirection>(static_cast<int>(direction))
                                         : ViewDirection::FromNorth;
                area.IgnoreBearing = Flag(a, "IgnoreBearing");
                area.CompassRoseLeft = Number(a, "CompassRoseLeft");
                area.CompassRoseTop = Number(a, "CompassRoseTop");
                area.CompassRoseWidth = Number(a, "CompassRoseWidth");
                area.CompassRoseHeight = Number(a, "CompassRoseHeight");
                result.DrawingAreas.push_back(area);
            }
        }
        templates.push_back(std::move(result));
    }
    return templates;
}

}  // namespace qzr::output::drawings
