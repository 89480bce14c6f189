/*
 * Reads package trees from JSON text into folders and packages, and writes them back as text.
 * Reading has two stages: Reader collects each condition raw in a ConditionRangeData, then
 * LoaderHelper::ConvertConditions checks the whole list and builds the real conditions. Faults in
 * the text are added to a list of messages instead of being thrown, and a package whose conditions
 * cannot be decoded is left out while its siblings are still read, so a result can hold both
 * content and errors. Writing walks folders, packages and conditions recursively and leaves out
 * what the reader fills in by itself, such as the Base consolidation.
 */
#include "packages/PackageJson.h"

#include <algorithm>
#include <map>

#include "base/Errors.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/json/OrderedJson.h"

namespace qzr::packages {

namespace {

using Json = core::OrderedJson;

// Only the ends are trimmed: "  And Not " becomes "And Not" with its inner space kept, and a text
// of nothing but white space becomes empty.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from `b` as `a`
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   // Folds A to Z only and does not depend on the locale; the bytes of other
                   // characters must match exactly.
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Looks a text up in a table of names, ignoring case and surrounding white space: " like " finds
// "Like", but "Not  Like" with two inner spaces finds nothing. `value` is written only on a match,
// so the caller's default survives a failure.
template <typename Enum, std::size_t N>
bool ParseText(std::string_view text, const std::pair<Enum, const char*> (&table)[N], Enum& value) {
    const std::string trimmed = Trim(text);
    for (const auto& [candidate, name] : table) {
        if (EqualsIgnoreCase(trimmed, name)) {
            value = candidate;
            return true;
        }
    }
    return false;
}

// Replaces the first placeholder only; a text without one comes back unchanged.
std::string ReplaceIndex(std::string text, std::int32_t index) {
    const auto at = text.find("{0}");
    if (at != std::string::npos) {
        text.replace(at, 3, std::to_string(index));
    }
    return text;
}

std::string JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return "dictionary";
        case Json::value_t::array:
            return "array";
        case Json::value_t::string:
            return "string";
        // The parser stores 5, -5 and 2.5 as different kinds, which are all one kind to the reader
        // of a message.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "number";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::null:
            return "null";
        default:
            return "binary";
    }
}

bool Expect(const Json& value, Json::value_t kind, const char* name, std::vector<LoadingMessage>& errors) {
    if (value.type() == kind) {
        return true;
    }
    // The line is -1 because JSON content has no sheet row to point to.
    errors.push_back({-1, std::string("Expected a ") + name + " but got '" + JsonTypeName(value) + "'"});
    return false;
}

// One condition of a package file as read, before it is decoded: its type, consolidation, raw parameters and
// sub-conditions. It has no row of a sheet (-2).
class ConditionRangeData final : public IConditionData {
public:
    // Kept undecoded, since "Parameters" may stand before "Type" in the file and the expected
    // kinds follow from the type.
    std::vector<Json> Parameters;
    // The default stands for a missing "Consolidation" key, which is how the first condition of a
    // list is written.
    ConsolidationMode Consolidation = ConsolidationMode::Base;
    // Stays Unknown if the file gives no "Type"; ConvertConditions turns that into an error.
    packages::ConditionType Type = packages::ConditionType::Unknown;
    std::vector<std::unique_ptr<IConditionData>> Children;

    ConsolidationMode GetConsolidationMode() const override { return Consolidation; }
    packages::ConditionType ConditionType() const override { return Type; }
    std::int32_t RowIndex() const override { return -2; }
    std::int32_t ParametersCount() const override { return static_cast<std::int32_t>(Parameters.size()); }
    const std::vector<std::unique_ptr<IConditionData>>& ChildConditions() const override { return Children; }

    bool GetParameter(std::int32_t index, std::string& text,
                      std::vector<LoadingMessage>& errors) const override {
        // Cleared before the checks, so after a failure the caller holds an empty text and no
        // leftover.
        text.clear();
        const Json* value = At(index, errors);
        if (value == nullptr) {
            return false;
        }
        if (!value->is_string()) {
            // Messages count parameters from 1, so index 0 is reported as "Parameter 1".
            errors.push_back({-1, ReplaceIndex("Parameter {0} must be a string", index + 1)});
            return false;
        }
        text = value->get<std::string>();
        return true;
    }
    bool GetParameter(std::int32_t index, double& number,
                      std::vector<LoadingMessage>& errors) const override {
        number = 0.0;
        const Json* value = At(index, errors);
        if (value == nullptr) {
            return false;
        }
        // Whole numbers are accepted as well as fractions, so 10 and 2.5 both pass, while the
        // string "10" is refused.
        if (!value->is_number()) {
            errors.push_back({-1, ReplaceIndex("Parameter {0} must be a number", index + 1)});
            return false;
        }
        number = value->get<double>();
        return true;
    }

private:
    const Json* At(std::int32_t index, std::vector<LoadingMessage>& errors) const {
        // The range is tested before the element is read. A JSON null in range counts as missing,
        // with the same message as an index outside the list.
        if (index < 0 || index >= ParametersCount() ||
            Parameters[static_cast<std::size_t>(index)].is_null()) {
            errors.push_back({-1, ReplaceIndex("Parameter {0} must have a value", index + 1)});
            return nullptr;
        }
        return &Parameters[static_cast<std::size_t>(index)];
    }
};

// Walks the parsed document from folders to packages to conditions. It holds a reference to the
// caller's error list, which has to outlive it.
class Reader {
public:
    Reader(std::vector<LoadingMessage>& errors, bool acceptsPackagesWithoutConditions)
        : _errors(errors), _acceptsPackagesWithoutConditions(acceptsPackagesWithoutConditions) {}

    void ReadFolder(const Json& value, PackageFolder& folder) {
        if (!Expect(value, Json::value_t::object, "dictionary", _errors)) {
            return;
        }
        for (const auto& [name, member] : value.items()) {
            if (name == "Packages") {
                if (!Expect(member, Json::value_t::object, "dictionary", _errors)) {
                    // Skips just this member; the other members of the folder are still read.
                    continue;
                }
                for (const auto& [packageName, package] : member.items()) {
                    ReadPackage(packageName, package, folder);
                }
            } else if (name == "SubFolders") {
                if (!Expect(member, Json::value_t::object, "dictionary", _errors)) {
                    continue;
                }
                for (const auto& [folderName, sub] : member.items()) {
                    // The child joins its parent before it is read, so a subfolder whose value
                    // turns out not to be a dictionary still appears, empty.
                    PackageFolder& child = PackageFolder::Create(folderName, folder);
                    ReadFolder(sub, child);
                }
            } else {
                // An unknown key does not stop the folder, whereas in a package or a condition it
                // ends the reading of that item. The tags F1, P1 and C1 show at which of these
                // levels the key was met.
                _errors.push_back({-1, "Unknown dictionary key (F1) '" + name + "'"});
            }
        }
    }

private:
    void ReadPackage(const std::string& name, const Json& value, PackageFolder& folder) {
        if (!Expect(value, Json::value_t::object, "dictionary", _errors)) {
            return;
        }
        // An empty optional means that the key was absent, an empty list means that it held [].
        // Only the list gets as far as the setting checked below.
        std::optional<std::vector<std::unique_ptr<IConditionData>>> conditions;
        for (const auto& [key, member] : value.items()) {
            if (key != "Conditions") {
                _errors.push_back({-1, "Unknown dictionary key (P1) '" + key + "'"});
                return;
            }
            conditions = ReadConditionArray(member);
            if (!conditions) {
                return;
            }
        }
        if (!conditions) {
            return;
        }
        if (conditions->empty() && !_acceptsPackagesWithoutConditions) {
            _errors.push_back({-1, "Package '" + name + "' needs at least one condition."});
            return;
        }
        // Decoded in full before the package is created, so a fault in any condition leaves no
        // half-filled package in the folder.
        std::optional<ConditionList> decoded = LoaderHelper::ConvertConditions(*conditions, _errors);
        if (!decoded) {
            return;
        }
        PackageDefinition& package = PackageDefinition::Create(name, folder);
        for (auto& condition : *decoded) {
            package.AddCondition(std::move(condition));
        }
    }

    // One bad element rejects the whole array. The conditions are combined in sequence, and
    // leaving one out would change what the package finds. An empty array is valid here and gives
    // an empty list; nullopt is kept for faults.
    std::optional<std::vector<std::unique_ptr<IConditionData>>> ReadConditionArray(const Json& value) {
        if (!Expect(value, Json::value_t::array, "array", _errors)) {
            return std::nullopt;
        }
        std::vector<std::unique_ptr<IConditionData>> list;
        for (const Json& element : value) {
            auto condition = ReadCondition(element);
            if (condition == nullptr) {
                return std::nullopt;
            }
            list.push_back(std::move(condition));
        }
        return list;
    }

    // Gives null at the first fault, after adding its message. Keys may come in any order, and the
    // number and kinds of the parameters are not looked at here, since that takes the decoded
    // type.
    std::unique_ptr<IConditionData> ReadCondition(const Json& value) {
        if (!Expect(value, Json::value_t::object, "dictionary", _errors)) {
            return nullptr;
        }
        auto data = std::make_unique<ConditionRangeData>();
        for (const auto& [key, member] : value.items()) {
            if (key == "SubConditions") {
                // This recursion runs as deep as the text nests, which Read limits beforehand.
                auto children = ReadConditionArray(member);
                if (!children) {
                    return nullptr;
                }
                data->Children = std::move(*children);
            } else if (key == "Type") {
                if (!Expect(member, Json::value_t::string, "string", _errors)) {
                    return nullptr;
                }
                const auto text = member.get<std::string>();
                if (!LoaderHelper::TryParseConditionType(text, data->Type)) {
                    _errors.push_back({-1, "Unknown condition type '" + text + "'"});
                    return nullptr;
                }
            } else if (key == "Parameters") {
                if (!Expect(member, Json::value_t::array, "array", _errors)) {
                    return nullptr;
                }
                // The values are copied, so the raw condition does not depend on the parsed
                // document.
                data->Parameters.assign(member.begin(), member.end());
            } else if (key == "Consolidation") {
                if (!Expect(member, Json::value_t::string, "string", _errors)) {
                    return nullptr;
                }
                const auto text = member.get<std::string>();
                if (!LoaderHelper::TryParseConsolidationMode(text, data->Consolidation)) {
                    _errors.push_back({-1, "Unknown consolidation command '" + text});
                    return nullptr;
                }
            } else {
                _errors.push_back({-1, "Unknown dictionary key (C1) '" + key + "'"});
                return nullptr;
            }
        }
        return data;
    }

    std::vector<LoadingMessage>& _errors;
    bool _acceptsPackagesWithoutConditions;
};

void Read(std::string_view text, PackageFolder& folder, std::vector<LoadingMessage>& errors,
          bool acceptsPackagesWithoutConditions) {
    // The depth is measured on the text before it is parsed, because the folders and
    // sub-conditions are read recursively and each level of nesting takes stack space.
    if (text.empty() || core::JsonNestingDepth(text) > JsonLoader::MaxDepth) {
        errors.push_back({-1, "Not a valid JSON file"});
        return;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next,
    // and a null callback means that nothing is filtered.
    Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        errors.push_back({-1, "Not a valid JSON file"});
        return;
    }
    Reader(errors, acceptsPackagesWithoutConditions).ReadFolder(document, folder);
}

// Names are member names: a second node of the same name in one folder is written under a name made
// unique, so that it is not lost.
std::string UniqueName(const std::string& name, const Json& members) {
    if (!members.contains(name)) {
        return name;
    }
    // Numbering starts at 2 and skips names already taken: three packages named "Pump" become
    // "Pump", "Pump (2)" and "Pump (3)". The loop ends because the members are finite in number.
    for (int n = 2;; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (!members.contains(candidate)) {
            return candidate;
        }
    }
}

// Declared ahead because conditions and lists of conditions write each other.
Json WriteCondition(const IPackageCondition& condition);

Json WriteConditions(const ConditionList& conditions) {
    // Starts as an array, so that an empty list is written as [] and not as null.
    Json array = Json::array();
    for (const auto& condition : conditions) {
        array.push_back(WriteCondition(*condition));
    }
    return array;
}

Json WriteCondition(const IPackageCondition& condition) {
    Json object = Json::object();
    // Held in a local because `head` refers into it until the end of the function.
    const auto rows = condition.AllConditonRows();
    const ConditionRow& head = rows.front();
    // The first row describes the condition itself: its type is in cell 1 and its parameters start
    // at cell 2. The row must have at least those two cells.
    object["Type"] = *head[1].Text;
    // Base is written by leaving the key out, and the reader takes a missing key as Base again.
    if (condition.GetConsolidationMode() != ConsolidationMode::Base) {
        object["Consolidation"] = ToText(condition.GetConsolidationMode());
    }
    // A condition without parameters gets no "Parameters" key. It reads back with a count of zero,
    // the number a group requires.
    if (head.size() > 2) {
        Json parameters = Json::array();
        for (std::size_t i = 2; i < head.size(); ++i) {
            // The kind is kept, since reading refuses a number given as a string and a string
            // given as a number.
            if (head[i].IsNumber()) {
                parameters.push_back(head[i].Number);
            } else {
                parameters.push_back(*head[i].Text);
            }
        }
        object["Parameters"] = std::move(parameters);
    }
    // The pointer is null for a condition that cannot have sub-conditions, and the key is then
    // left out.
    if (const ConditionList* sub = condition.SubConditions()) {
        object["SubConditions"] = WriteConditions(*sub);
    }
    return object;
}

Json WritePackage(const PackageDefinition& package) {
    Json object = Json::object();
    object["Conditions"] = WriteConditions(package.Conditions);
    return object;
}

Json WriteFolder(const PackageFolder& folder) {
    Json object = Json::object();
    Json packages = Json::object();
    for (const PackageDefinition* package : folder.PackageDefinitions()) {
        // A package without conditions is not written; the reader would refuse it unless its
        // setting accepts such packages.
        if (package->IsSerialisable() && !package->Conditions.empty()) {
            packages[UniqueName(package->Name(), packages)] = WritePackage(*package);
        }
    }
    if (!packages.empty()) {
        object["Packages"] = std::move(packages);
    }
    Json folders = Json::object();
    for (const PackageFolder* child : folder.ChildFolders()) {
        // Subfolders are written even when empty, as {}, so the folder structure survives saving
        // and loading.
        folders[UniqueName(child->Name(), folders)] = WriteFolder(*child);
    }
    if (!folders.empty()) {
        object["SubFolders"] = std::move(folders);
    }
    return object;
}

}  // namespace

std::string LoadingResult::ErrorsToString(std::int32_t count) const {
    std::string text;
    // A negative count means all messages; otherwise the smaller number wins. With 5 errors, -1
    // gives 5, 3 gives 3 and 9 gives 5.
    const std::size_t n =
        count < 0 ? Errors.size() : std::min(Errors.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < n; ++i) {
        text += Errors[i].ToString();
    }
    return text;
}

// Unknown is not in the table, so it is never the result of a successful parse.
bool LoaderHelper::TryParseConditionType(std::string_view text, ConditionType& type) {
    static const std::pair<ConditionType, const char*> table[] = {
        {ConditionType::Attribute, "Attribute"},
        {ConditionType::Volume, "Volume"},
        {ConditionType::Group, "Group"},
        {ConditionType::SorviVolume, "SorviVolume"}};
    return ParseText(text, table, type);
}

// Base has no text of its own and therefore arises only from a missing key.
bool LoaderHelper::TryParseConsolidationMode(std::string_view text, ConsolidationMode& mode) {
    static const std::pair<ConsolidationMode, const char*> table[] = {{ConsolidationMode::And, "And"},
                                                                      {ConsolidationMode::AndNot, "And Not"},
                                                                      {ConsolidationMode::Or, "Or"}};
    return ParseText(text, table, mode);
}

bool LoaderHelper::TryParseAttributeConditionComparison(std::string_view text,
                                                        AttributeConditionComparison& comparison) {
    static const std::pair<AttributeConditionComparison, const char*> table[] = {
        {AttributeConditionComparison::Equals, "=="},
        {AttributeConditionComparison::NotEquals, "!="},
        {AttributeConditionComparison::Like, "Like"},
        {AttributeConditionComparison::NotLike, "Not Like"}};
    return ParseText(text, table, comparison);
}

bool LoaderHelper::TryParseVolumeConditionMode(std::string_view text, VolumeConditionMode& mode) {
    static const std::pair<VolumeConditionMode, const char*> table[] = {
        {VolumeConditionMode::Includes, "Includes"},
        {VolumeConditionMode::NotIncludes, "Not Includes"},
        {VolumeConditionMode::Overlaps, "Overlaps"},
        {VolumeConditionMode::NotOverlaps, "Not Overlaps"}};
    return ParseText(text, table, mode);
}

// An empty list and nullopt differ: a group takes no parameters, while for an unknown type nothing
// can be said. A volume takes seven, the mode and then six coordinates.
std::optional<std::vector<ParameterType>> LoaderHelper::GetConditionParameterTypes(ConditionType type) {
    using P = ParameterType;
    switch (type) {
        case ConditionType::Attribute:
            return std::vector<P>{P::String, P::String, P::String};
        case ConditionType::Volume:
            return std::vector<P>{P::String,         P::FloatingNumber, P::FloatingNumber, P::FloatingNumber,
                                  P::FloatingNumber, P::FloatingNumber, P::FloatingNumber};
        case ConditionType::Group:
            return std::vector<P>{};
        case ConditionType::SorviVolume:
            return std::vector<P>{P::FloatingNumber};
        case ConditionType::Unknown:
            break;
    }
    return std::nullopt;
}

// Has to agree with ConvertConditions, which converts the child conditions of these two types and
// disregards those of the others.
bool LoaderHelper::IsConditionTypeWithSubConditions(ConditionType type) {
    return type == ConditionType::Group || type == ConditionType::SorviVolume;
}

// Spelled as in the table of TryParseConditionType, so messages name a type the way a file does.
const char* LoaderHelper::ConditionTypeName(ConditionType type) {
    switch (type) {
        case ConditionType::Attribute:
            return "Attribute";
        case ConditionType::Volume:
            return "Volume";
        case ConditionType::Group:
            return "Group";
        case ConditionType::SorviVolume:
            return "SorviVolume";
        case ConditionType::Unknown:
            break;
    }
    return "Unknown";
}

bool LoaderHelper::CheckParametersCount(const IConditionData& data, std::vector<LoadingMessage>& errors) {
    const auto types = GetConditionParameterTypes(data.ConditionType());
    if (!types) {
        // An unknown type passes here, so that it is reported as such and not as a wrong count.
        return true;
    }
    const auto required = static_cast<std::int32_t>(types->size());
    if (data.ParametersCount() == required) {
        return true;
    }
    // A volume with only six parameters gives "Condition 'Volume' must have 7 parameters. Found
    // 6".
    errors.push_back({data.RowIndex() + 1, std::string("Condition '") +
                                               ConditionTypeName(data.ConditionType()) + "' must have " +
                                               std::to_string(required) + " parameters. Found " +
                                               std::to_string(data.ParametersCount())});
    return false;
}

// Decodes one level of conditions and calls itself for the sub-conditions. The first nullopt ends
// the whole list, up through all enclosing levels. An empty input gives an empty list, and it is
// for the caller to accept or refuse it.
std::optional<ConditionList> LoaderHelper::ConvertConditions(
    const std::vector<std::unique_ptr<IConditionData>>& data, std::vector<LoadingMessage>& errors) {
    ConditionList list;
    bool first = true;
    for (const auto& entry : data) {
        const IConditionData& c = *entry;
        // For conditions read from JSON this is -2 + 1 = -1, the same line that the reader gives
        // to its own messages.
        const std::int32_t line = c.RowIndex() + 1;
        const ConsolidationMode mode = c.GetConsolidationMode();
        // The first condition has no earlier result to combine with, so it must be Base. Each
        // later one needs And, And Not or Or to say how it joins. The rule starts afresh within
        // every list of sub-conditions.
        if (first && mode != ConsolidationMode::Base) {
            errors.push_back({line,
                              "The first condition of a package or sub condition must have an empty "
                              "consolidation command"});
            return std::nullopt;
        }
        if (!first && mode == ConsolidationMode::Base) {
            errors.push_back({line,
                              "The second and following conditions of package or sub condition must have a "
                              "consolidation mode"});
            return std::nullopt;
        }
        first = false;
        // Checked before the switch, so the parameter indexes used in the cases lie within the
        // list. Unknown skips the check and gets its own message below.
        if (c.ConditionType() != ConditionType::Unknown && !CheckParametersCount(c, errors)) {
            return std::nullopt;
        }
        switch (c.ConditionType()) {
            case ConditionType::Attribute: {
                std::string comparisonText;
                // The comparison stands in the middle: in ["Type","==","Vessel"] index 0 is the
                // name, 1 the comparison and 2 the value.
                if (!c.GetParameter(1, comparisonText, errors)) {
                    return std::nullopt;
                }
                AttributeConditionComparison comparison{};
                if (!TryParseAttributeConditionComparison(comparisonText, comparison)) {
                    errors.push_back(
                        {line, "Unknown attribute condition comparision '" + comparisonText + "'"});
                    return std::nullopt;
                }
                std::string name;
                std::string value;
                c.GetParameter(0, name, errors);
                c.GetParameter(2, value, errors);
                list.push_back(std::make_unique<AttributeCondition>(mode, comparison, name, value));
                break;
            }
            case ConditionType::Volume: {
                std::string modeText;
                if (!c.GetParameter(0, modeText, errors)) {
                    return std::nullopt;
                }
                VolumeConditionMode volumeMode{};
                if (!TryParseVolumeConditionMode(modeText, volumeMode)) {
                    errors.push_back({line, "Unknown volume condition mode '" + modeText + "'"});
                    return std::nullopt;
                }
                double v[6] = {};
                for (int i = 0; i < 6; ++i) {
                    // Shifted by one because parameter 0 is the mode. ["Includes",0,0,0,10,10,5]
                    // gives the minimum (0, 0, 0) and the maximum (10, 10, 5).
                    c.GetParameter(i + 1, v[i], errors);
                }
                math::BoundsD box;
                box.SetMinMax(math::Vector3D(v[0], v[1], v[2]), math::Vector3D(v[3], v[4], v[5]));
                list.push_back(std::make_unique<VolumeCondition>(mode, volumeMode, box));
                break;
            }
            case ConditionType::Group: {
                auto sub = ConvertConditions(c.ChildConditions(), errors);
                if (!sub) {
                    return std::nullopt;
                }
                // The recursive call accepts an empty list, so the demand for at least one
                // sub-condition is made here.
                if (sub->empty()) {
                    errors.push_back({line, "A group condition needs at least one subcondition"});
                    return std::nullopt;
                }
                list.push_back(std::make_unique<GroupCondition>(mode, std::move(*sub)));
                break;
            }
            case ConditionType::SorviVolume: {
                // The sub-conditions are converted before the radius is read, so their faults are
                // reported first.
                auto sub = ConvertConditions(c.ChildConditions(), errors);
                if (!sub) {
                    return std::nullopt;
                }
                if (sub->empty()) {
                    errors.push_back({line, "An sorvi volume condition needs at least one subcondition"});
                    return std::nullopt;
                }
                double radius = 0.0;
                c.GetParameter(0, radius, errors);
                list.push_back(std::make_unique<SorviVolumeCondition>(mode, radius, std::move(*sub)));
                break;
            }
            case ConditionType::Unknown:
            default:
                // A condition without a "Type" key ends up here.
                errors.push_back({line, "Unhandled condition type 'Unknown'"});
                return std::nullopt;
        }
    }
    return list;
}

LoadingResult JsonLoader::ParseRawJson(std::string_view jsonText) {
    LoadingResult result;
    result.OwnedRoot = std::make_unique<PackageFolder>("Packages");
    // RootFolder points at the heap object that OwnedRoot holds, so it stays valid when the result
    // is moved, but not beyond the life of the result that owns it.
    result.RootFolder = result.OwnedRoot.get();
    Read(jsonText, *result.RootFolder, result.Errors, AcceptsPackagesWithoutConditions);
    return result;
}

// Reads into a folder the caller owns. OwnedRoot stays empty, so `parent` must live as long as
// RootFolder is used. What was read before or beside a fault stays in `parent`, so the errors need
// checking even if packages were added.
LoadingResult JsonLoader::PackageFromJson(std::string_view jsonText, PackageFolder& parent) {
    LoadingResult result;
    result.RootFolder = &parent;
    Read(jsonText, parent, result.Errors, AcceptsPackagesWithoutConditions);
    return result;
}

std::string JsonSaver::CreateJsonString(const IPackageDefinition* rootItem) {
    Json document;
    // A null item fails both casts and reaches the exception below, where the message uses an
    // empty name for it.
    if (const auto* folder = dynamic_cast<const PackageFolder*>(rootItem)) {
        // Only the folder's contents are written; its own name does not appear in the text.
        document = WriteFolder(*folder);
    } else if (const auto* package = dynamic_cast<const PackageDefinition*>(rootItem)) {
        // A single package is wrapped in a "Packages" member, so the text has the form of a folder
        // and can be read by the same reader. Unlike in a folder, it is written even if it has no
        // conditions.
        Json packages = Json::object();
        packages[package->Name()] = WritePackage(*package);
        document = Json::object();
        document["Packages"] = std::move(packages);
    } else {
        throw base::ArgumentError("Argument [" + (rootItem != nullptr ? rootItem->Name() : std::string()) +
                                  "] is invalid");
    }
    // An indent of -1 gives compact text on one line, and characters beyond ASCII are written as
    // they are. Bytes that are not valid UTF-8 become the replacement character; the default
    // handler would throw on them and the save would fail.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace qzr::packages
