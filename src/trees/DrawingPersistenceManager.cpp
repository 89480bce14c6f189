/*
 * Turns a drawing into a project container and back. The content splits in two: a JSON text holds
 * the settings and a list of parts, while the bytes of each part lie beside it in the container's
 * file dependencies, joined by a file name. Save writes both halves and Load matches them again.
 * Load is lenient with settings, which keep their defaults when absent or of the wrong type, but
 * strict with parts, where one defect rejects the whole drawing.
 */
#include "trees/DrawingPersistenceManager.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/json/WholeNumber.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/ModelObject.h"

namespace qzr::trees {

namespace {

// A drawing is a few pages of pictures: more parts than this are no drawing.
constexpr std::size_t kMaxParts = 4096;

// Null means that the key is absent; otherwise the pointer leads into the map and no bytes are
// copied.
template <typename Map>
const std::vector<std::uint8_t>* Find(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

}  // namespace

ContainerPtr DrawingPersistenceManager::Save(const Drawing& drawing,
                                             std::optional<core::DateTime>& createdDate,
                                             core::Guid& version) {
    ContainerPtr container = MakeGroupContainer(drawing.Name, shared::FeatureTypes::Drawing, createdDate);
    // An empty version marks a drawing not saved before. The new one is written back through the
    // reference, so the caller has to keep it for the next save to carry the same version.
    if (version == core::Guid()) {
        version = core::Guid::NewGuid();
    }
    container->Info->Identifier = drawing.Identifier;
    container->Info->VersionIdentifier = version;
    core::OrderedJson parts = core::OrderedJson::array();
    // The counter runs on across all save types, which keeps file names unique even where two
    // types use the same key. An SVG part "All" and one PNG part "_top" become part0 with Type 1
    // and part1 with Type 3.
    std::size_t index = 0;
    for (const auto& [type, entries] : drawing.Content) {
        for (const auto& [key, bytes] : entries) {
            const std::string file = "part" + std::to_string(index++);
            parts.push_back({{"Type", static_cast<std::int32_t>(type)}, {"Key", key}, {"File", file}});
            container->FileDependencies.insert_or_assign(file, bytes);
        }
    }
    core::OrderedJson objects = core::OrderedJson::array();
    for (const core::Guid& object : drawing.Objects) {
        objects.push_back(object.ToString());
    }
    const core::OrderedJson content = {{"Name", drawing.Name},
                                       {"Identifier", drawing.Identifier.ToString()},
                                       {"PageWidth", drawing.PageWidth},
                                       {"PageHeight", drawing.PageHeight},
                                       {"TemplateName", drawing.TemplateName},
                                       {"UseWholeModel", drawing.UseWholeModel},
                                       {"UseSingleObjects", drawing.UseSingleObjects},
                                       {"UseColors", drawing.UseColors},
                                       {"Bearing", drawing.Bearing},
                                       {"LastUpdate", drawing.LastUpdate},
                                       {"Objects", objects},
                                       {"Parts", parts}};
    container->Content = content.dump();
    return container;
}

Drawing DrawingPersistenceManager::Load(const shared::SerializationContainer& container) {
    // Info is tested first because everything after this line reads through it without asking
    // again.
    if (!container.Info || container.Info->FeatureType != shared::FeatureTypes::Drawing) {
        throw base::FormatError("The container holds no drawing");
    }
    // Name and identifier start from the container's info and are replaced below only when the
    // content holds usable values of its own.
    Drawing drawing(container.Info->Name);
    drawing.Identifier = container.Info->Identifier;
    // Absent content counts as an empty object and gives a drawing without parts. With exceptions
    // switched off, broken JSON yields a discarded value, which is no object and so fails the next
    // test with an error naming the drawing.
    const core::OrderedJson content =
        core::OrderedJson::parse(container.Content.value_or("{}"), nullptr, false);
    if (!content.is_object()) {
        throw base::FormatError("The drawing " + drawing.Name + " has no readable content");
    }
    if (const auto name = content.find("Name"); name != content.end() && name->is_string()) {
        drawing.Name = name->get<std::string>();
    }
    if (const auto id = content.find("Identifier"); id != content.end() && id->is_string()) {
        // A text that is no GUID leaves the identifier from the info in place.
        if (const auto guid = core::Guid::TryParse(id->get<std::string>())) {
            drawing.Identifier = *guid;
        }
    }
    for (const char* side : {"PageWidth", "PageHeight"}) {
        const auto value = content.find(side);
        // is_number accepts whole numbers as well as fractions, so a width stored as 1190 is read
        // like 1190.0.
        if (value != content.end() && value->is_number()) {
            (std::string_view(side) == "PageWidth" ? drawing.PageWidth : drawing.PageHeight) =
                value->get<double>();
        }
    }
    // Both helpers leave the target untouched when the key is absent or holds another type, so the
    // defaults of Drawing survive.
    const auto text = [&content](const char* key, std::string& into) {
        if (const auto value = content.find(key); value != content.end() && value->is_string()) {
            into = value->get<std::string>();
        }
    };
    const auto flag = [&content](const char* key, bool& into) {
        if (const auto value = content.find(key); value != content.end() && value->is_boolean()) {
            into = value->get<bool>();
        }
    };
    text("TemplateName", drawing.TemplateName);
    text("LastUpdate", drawing.LastUpdate);
    flag("UseWholeModel", drawing.UseWholeModel);
    flag("UseSingleObjects", drawing.UseSingleObjects);
    flag("UseColors", drawing.UseColors);
    if (const auto bearing = content.find("Bearing"); bearing != content.end() && bearing->is_number()) {
        drawing.Bearing = bearing->get<double>();
    }
    if (const auto objects = content.find("Objects"); objects != content.end() && objects->is_array()) {
        for (const auto& object : *objects) {
            // Entries that are not strings or not GUIDs are skipped one by one; the others keep
            // their order.
            if (const auto guid =
                    object.is_string() ? core::Guid::TryParse(object.get<std::string>()) : std::nullopt) {
                drawing.Objects.push_back(*guid);
            }
        }
    }
    const auto parts = content.find("Parts");
    if (parts == content.end()) {
        return drawing;
    }
    // The count is tested before any bytes are copied: 4096 parts pass, 4097 are refused.
    if (!parts->is_array() || parts->size() > kMaxParts) {
        throw base::FormatError("The parts of the drawing " + drawing.Name + " cannot be read");
    }
    for (const auto& part : *parts) {
        // The order of the tests matters: each contains comes before its lookup, because the
        // lookup on a constant JSON object requires the key to exist.
        if (!part.is_object() || !part.contains("Type") || !part["Type"].is_number_integer() ||
            !part.contains("Key") || !part["Key"].is_string() || !part.contains("File") ||
            !part["File"].is_string()) {
            throw base::FormatError("A part of the drawing " + drawing.Name + " cannot be read");
        }
        const auto whole = core::WholeInt32(part["Type"]);
        // The cast to DrawingSaveType further down would take any number. This range covers
        // exactly its values, Pdf 0 to Png 3, so a Type of 4 is refused here; a new save type must
        // raise the upper bound too.
        if (!whole || *whole < 0 || *whole > 3) {
            throw base::FormatError("A part of the drawing " + drawing.Name + " has the unknown type " +
                                    part["Type"].dump());
        }
        const std::int32_t type = *whole;
        const std::string file = part["File"].get<std::string>();
        const auto* bytes = Find(container.FileDependencies, file);
        if (bytes == nullptr) {
            throw base::FormatError("The drawing " + drawing.Name + " misses its part " + file);
        }
        // The bytes are copied, so the drawing does not depend on the container afterwards. If two
        // parts share type and key, the later one replaces the earlier.
        drawing.Content[static_cast<DrawingSaveType>(type)].insert_or_assign(part["Key"].get<std::string>(),
                                                                             *bytes);
    }
    return drawing;
}

}  // namespace qzr::trees
