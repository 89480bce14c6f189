/*
 * Turns animation configurations and definitions into JSON inside containers with metadata, and
 * reads them back with an error for malformed or oversized content. When saving, a configuration
 * writes its time stamps and sketch links as its own content and nests the animation lists in a
 * second container under AnimationContainerName. When reading, the feature type is checked first,
 * then the limits on the raw text, then the members; names, GUIDs and creation dates come from the
 * metadata, not from the JSON. A configuration of major version 1 or lower has its lists spread
 * over several nested definitions, which are merged into the same form in memory.
 */
#include "tools/animation/AnimationFiles.h"

#include <array>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "core/json/JsonSerializerSettings.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "math/text/NumberText.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::tools::animation {

namespace {

using Json = core::OrderedJson;

// Pairs enumeration members with their names in the file. One table serves both writing and
// reading, so changing a name also makes files with the former name unreadable.
template <class E, std::size_t N>
struct EnumNames {
    std::array<std::pair<E, const char*>, N> entries;

    // A value without an entry throws, so a member added to an enumeration but not to its table
    // stops the writing.
    const char* Name(E value) const {
        for (const auto& [member, name] : entries) {
            if (member == value) {
                return name;
            }
        }
        throw base::ArgumentOutOfRangeError("The value " + std::to_string(static_cast<int>(value)) +
                                            " has no member name.");
    }
    // The exact member name or the member's number.
    E Parse(const std::string& text, const char* what) const {
        // Names are compared exactly, letter case included, before a number is tried. For
        // CalcMode, "Spline" and "3" both give Spline, while "spline" and "4" end in the error.
        for (const auto& [member, name] : entries) {
            if (text == name) {
                return member;
            }
        }
        if (const auto number = math::TryParseInt32(text)) {
            for (const auto& [member, name] : entries) {
                if (static_cast<int>(member) == *number) {
                    return member;
                }
            }
        }
        throw base::FormatError(std::string("Requested value '") + text + "' was not found in " + what + ".");
    }
};

// AnimationType starts at 1, so the text "0" matches no member and is refused.
constexpr EnumNames<AnimationType, 5> TypeNames{{{{AnimationType::Animate, "Animate"},
                                                  {AnimationType::Set, "Set"},
                                                  {AnimationType::AnimateMotion, "AnimateMotion"},
                                                  {AnimationType::AnimateColor, "AnimateColor"},
                                                  {AnimationType::AnimateVisibility, "AnimateVisibility"}}}};
constexpr EnumNames<CalcMode, 4> CalcModeNames{{{{CalcMode::Linear, "Linear"},
                                                 {CalcMode::Discrete, "Discrete"},
                                                 {CalcMode::Paced, "Paced"},
                                                 {CalcMode::Spline, "Spline"}}}};
constexpr EnumNames<Fill, 2> FillNames{{{{Fill::Remove, "Remove"}, {Fill::Freeze, "Freeze"}}}};
constexpr EnumNames<Restart, 3> RestartNames{
    {{{Restart::Always, "Always"}, {Restart::Never, "Never"}, {Restart::WhenNotActive, "WhenNotActive"}}}};
constexpr EnumNames<Accumulate, 2> AccumulateNames{{{{Accumulate::None, "None"}, {Accumulate::Sum, "Sum"}}}};
constexpr EnumNames<Additive, 2> AdditiveNames{{{{Additive::Replace, "Replace"}, {Additive::Sum, "Sum"}}}};

// Being noreturn, it lets the readers below use a value right after the check that calls it,
// without a further branch.
[[noreturn]] void Malformed(const std::string& what) {
    throw base::FormatError("The animation file is malformed: " + what + ".");
}

// An absent member and a JSON null are treated alike. The pointer refers into object, so it holds
// only while that object lives unchanged.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The fallback stands in for an absent or null member only; an empty text that is present is
// returned as it is.
std::string Text(const Json& object, const char* name, std::string fallback = {}) {
    const Json* value = Member(object, name);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_string()) {
        Malformed(std::string("the member ") + name + " is no text");
    }
    return value->get<std::string>();
}

// Enumerations are names; a number stands for its member too.
std::string EnumText(const Json& object, const char* name) {
    // An integer becomes its digits so that EnumNames::Parse can match it: 1 under "Fill" turns
    // into "1" and then into Freeze. A number such as 1.5 falls through to Text and is refused
    // there.
    const Json* value = Member(object, name);
    if (value != nullptr && value->is_number_integer()) {
        return std::to_string(value->get<std::int64_t>());
    }
    return Text(object, name);
}

// Only absence gives the fallback. An unknown name throws, so a misspelt setting is not silently
// replaced by the default.
template <class E, std::size_t N>
E EnumMember(const Json& object, const char* name, const EnumNames<E, N>& names, E fallback) {
    if (Member(object, name) == nullptr) {
        return fallback;
    }
    return names.Parse(EnumText(object, name), name);
}

core::TimeSpan Span(const std::string& text, const char* what) {
    const auto span = core::TimeSpan::TryParse(text);
    if (!span) {
        Malformed(std::string(what) + " \"" + text + "\" is no time span");
    }
    return *span;
}

const Json& Object(const Json& object, const char* name) {
    // Static because a reference to it is returned; callers can loop over an absent member as over
    // an object without entries. Otherwise the returned reference points into the caller's JSON.
    static const Json empty = Json::object();
    const Json* value = Member(object, name);
    if (value == nullptr) {
        return empty;
    }
    if (!value->is_object()) {
        Malformed(std::string("the member ") + name + " is no object");
    }
    return *value;
}

// What one animation holds at most: far beyond what the editor makes, and a parse of that costs a few
// hundred megabytes at most. A text is also refused before it is parsed when it holds more values than
// it could for its length, so that the parse stays in proportion to the file.
constexpr std::int64_t MaxJsonValues = 4'000'000;
// The JSON written below nests four levels deep, for example root, Animations, the list of a key
// and an element. A depth of exactly 32 is still accepted.
constexpr std::int32_t MaxJsonDepth = 32;
constexpr std::size_t MaxAnimatedKeys = 100'000;
// Counted across the keys of one definition, so many short lists are bounded as well as a single
// long one.
constexpr std::size_t MaxElements = 200'000;

Json Parsed(const std::string& text) {
    // Depth and value count are taken from the raw text, so a text refused by either is not built
    // into a tree first.
    if (core::JsonNestingDepth(text) > MaxJsonDepth) {
        Malformed("the content is nested deeper than " + std::to_string(MaxJsonDepth) + " levels");
    }
    if (const auto values = core::JsonValueCount(text); values > MaxJsonValues) {
        throw base::FormatError("The animation file holds " + std::to_string(values) +
                                " values; an animation holds at most " + std::to_string(MaxJsonValues) + ".");
    }
    try {
        Json json = Json::parse(text);
        if (!json.is_object()) {
            Malformed("the content is no object");
        }
        return json;
    } catch (const Json::exception& error) {
        // Parser errors become FormatError, so that callers need not know the JSON library. The
        // error that Malformed raises inside the try block is already of that type.
        throw base::FormatError(std::string("The animation file is malformed: ") + error.what());
    }
}

// Writes the common fields and then those of the element's class, found by dynamic_cast; an
// AnimateVisibility has no further ones. ReadElement looks for the same member names, so a rename
// has to be made in both.
Json ElementJson(const AnimateBase& element) {
    Json json = Json::object();
    json["Type"] = TypeNames.Name(element.Type);
    json["AttributeName"] = element.AttributeName;
    json["TargetElement"] = element.TargetElement;
    json["End"] = element.End.ToString("c");
    json["Restart"] = RestartNames.Name(element.Restart);
    json["RepeatCount"] = element.RepeatCount;
    json["RepeatDur"] = element.RepeatDur;
    json["Fill"] = FillNames.Name(element.Fill);
    json["Values"] = element.Values;
    json["KeyTimes"] = element.KeyTimes;
    json["Begin"] = element.Begin();
    json["Dur"] = element.Dur();
    if (const auto* interpolated = dynamic_cast<const InterpolatedAnimate*>(&element)) {
        json["Additive"] = AdditiveNames.Name(interpolated->Additive);
        json["Accumulate"] = AccumulateNames.Name(interpolated->Accumulate);
        json["CalcMode"] = CalcModeNames.Name(interpolated->CalcMode);
        json["KeySplines"] = interpolated->KeySplines;
        json["From"] = interpolated->From;
        json["To"] = interpolated->To;
        json["By"] = interpolated->By;
        if (const auto* motion = dynamic_cast<const AnimateMotion*>(&element)) {
            json["Path"] = motion->Path;
            json["Origin"] = motion->Origin;
        }
    } else if (const auto* set = dynamic_cast<const Set*>(&element)) {
        json["AttributeType"] = set->AttributeType;
        json["To"] = set->To;
    }
    return json;
}

std::unique_ptr<AnimateBase> ReadElement(const Json& json) {
    if (!json.is_object() || Member(json, "Type") == nullptr) {
        std::string text = json.dump();
        // The entry is quoted in the message, cut to 200 bytes so that a large one does not flood
        // it.
        if (text.size() > 200) {
            text = text.substr(0, 200) + "...";
        }
        throw base::FormatError("Error deserializing json - Type property missing in object: " + text);
    }
    // The type decides the class and with it which of the casts below succeeds, so it has to be
    // read before the other fields.
    auto element = AnimationJsonBindingDescriptor::Create(EnumText(json, "Type"));
    element->AttributeName = Text(json, "AttributeName");
    element->TargetElement = Text(json, "TargetElement");
    element->End = Member(json, "End") == nullptr ? core::TimeSpan::Zero : Span(Text(json, "End"), "End");
    element->Restart = EnumMember(json, "Restart", RestartNames, Restart::Always);
    element->RepeatCount = Text(json, "RepeatCount");
    element->RepeatDur = Text(json, "RepeatDur");
    element->Fill = EnumMember(json, "Fill", FillNames, Fill::Remove);
    element->Values = Text(json, "Values");
    element->KeyTimes = Text(json, "KeyTimes");
    // These two have no default. A text that is present but does not read as a time passes this
    // check, since the setters accept it.
    if (Member(json, "Begin") == nullptr || Member(json, "Dur") == nullptr) {
        Malformed("an element has no Begin or no Dur");
    }
    // The setters classify the texts and fill the cached seconds. "00:01:30" in a file therefore
    // becomes "90s" and is written that way at the next save.
    element->SetBeginText(Text(json, "Begin"));
    element->SetDurText(Text(json, "Dur"));
    if (auto* interpolated = dynamic_cast<InterpolatedAnimate*>(element.get())) {
        interpolated->Additive = EnumMember(json, "Additive", AdditiveNames, Additive::Replace);
        interpolated->Accumulate = EnumMember(json, "Accumulate", AccumulateNames, Accumulate::None);
        interpolated->CalcMode = EnumMember(json, "CalcMode", CalcModeNames, CalcMode::Linear);
        interpolated->KeySplines = Text(json, "KeySplines");
        interpolated->From = Text(json, "From");
        interpolated->To = Text(json, "To");
        interpolated->By = Text(json, "By");
    } else if (auto* set = dynamic_cast<Set*>(element.get())) {
        set->AttributeType = Text(json, "AttributeType");
        set->To = Text(json, "To");
    }
    return element;
}

std::shared_ptr<shared::SerializationContainer> NewContainer(std::string content, const std::string& name,
                                                             shared::FeatureTypes type,
                                                             const core::Guid& identifier,
                                                             const core::Guid& version,
                                                             const std::optional<core::DateTime>& created) {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    // Without a date of its own the animation takes what GenerateInfo put there; one that was read
    // from a file keeps its creation date when saved again.
    if (created) {
        info.CreatedDate = *created;
    }
    info.Name = name;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.FeatureType = type;
    info.Identifier = identifier;
    info.VersionIdentifier = version;
    container->Info = info;
    container->Content = std::move(content);
    return container;
}

// Both Parse functions pass through here first. A null container is accepted and answered with an
// error, so the get() of an empty pointer may be handed in. The returned reference points into the
// container, which must outlive its use.
const shared::Metadata& CheckedInfo(const shared::SerializationContainer* container,
                                    shared::FeatureTypes type) {
    if (container == nullptr) {
        throw base::ArgumentNullError("container");
    }
    if (!container->Info) {
        throw base::ArgumentError("The animation container has no metadata.");
    }
    if (container->Info->FeatureType != type) {
        throw base::ArgumentError("wrong feature type: " + shared::ToString(container->Info->FeatureType));
    }
    return *container->Info;
}

}  // namespace

std::string ToString(AnimationType value) {
    return TypeNames.Name(value);
}

std::unique_ptr<AnimateBase> AnimationJsonBindingDescriptor::Create(const std::string& typeText) {
    // Names and numbers both work: "Set" and "2" each create a Set.
    switch (TypeNames.Parse(typeText, "AnimationType")) {
        case AnimationType::Set:
            return std::make_unique<Set>();
        case AnimationType::Animate:
            return std::make_unique<Animate>();
        case AnimationType::AnimateColor:
            return std::make_unique<AnimateColor>();
        case AnimationType::AnimateVisibility:
            return std::make_unique<AnimateVisibility>();
        // AnimateMotion is a known name without a binding, so it gets this message and not the one
        // for an unknown value.
        case AnimationType::AnimateMotion:
        default:
            throw base::ArgumentError("Abstract types do not have a binding: " +
                                      std::string(TypeNames.Name(AnimationType::AnimateMotion)));
    }
}

void AnimationJsonBindingDescriptor::CheckError() {
    // The text is fixed: it names the type that Create refuses and has to be kept in step with
    // that switch by hand.
    core::Logger().LogError("Descriptor binding missing for types: AnimateMotion;");
}

// The fresh GUIDs serve a new definition; Parse replaces both with those of the metadata.
AnimationDefinition::AnimationDefinition(std::string name)
    : Name(std::move(name)), Identifier(core::Guid::NewGuid()), Version(core::Guid::NewGuid()) {}

std::string AnimationDefinition::ToJson() const {
    Json animations = Json::object();
    for (const auto& [key, list] : Animations) {
        Json elements = Json::array();
        for (const auto& element : list.Elements()) {
            elements.push_back(ElementJson(*element));
        }
        animations[key] = std::move(elements);
    }
    Json json = Json::object();
    json["Animations"] = std::move(animations);
    return json.dump(2);
}

// Fills definition key by key, so after an error it may already hold some of the lists. Parse
// passes a local object, which is dropped when the error leaves it.
void AnimationDefinition::ReadJson(const std::string& text, AnimationDefinition& definition) {
    const Json json = Parsed(text);
    const Json& animations = Object(json, "Animations");
    if (animations.size() > MaxAnimatedKeys) {
        throw base::FormatError("The animation file animates " + std::to_string(animations.size()) +
                                " keys; an animation animates at most " + std::to_string(MaxAnimatedKeys) +
                                ".");
    }
    std::size_t elementCount = 0;
    for (const auto& [key, elements] : animations.items()) {
        if (!elements.is_array()) {
            Malformed("the elements of \"" + key + "\" are no list");
        }
        // Counted before the elements are built. With 150,000 elements under one key and 60,000
        // under the next, the total of 210,000 stops the reading before the second list is made.
        elementCount += elements.size();
        if (elementCount > MaxElements) {
            throw base::FormatError("The animation file holds more than " + std::to_string(MaxElements) +
                                    " animation elements; an animation holds at most that many.");
        }
        Animates list;
        for (const auto& element : elements) {
            list.Append(ReadElement(element));
        }
        // A key repeated in other letter case keeps the last list, as a case-blind dictionary does.
        definition.Animations[key] = std::move(list);
    }
}

// Each call gives the container a new version GUID, while Identifier and CreatedDate carry over:
// two saves share their identity but differ in version.
std::shared_ptr<shared::SerializationContainer> AnimationDefinition::ToContainer() const {
    return NewContainer(ToJson(), Name, shared::FeatureTypes::AnimationDefinition, Identifier,
                        core::Guid::NewGuid(), CreatedDate);
}

AnimationDefinition AnimationDefinition::Parse(const shared::SerializationContainer* container) {
    const auto& info = CheckedInfo(container, shared::FeatureTypes::AnimationDefinition);
    AnimationDefinition definition(info.Name);
    // A container without content counts as an empty object and gives a definition without lists.
    ReadJson(container->Content.value_or("{}"), definition);
    definition.Version = info.VersionIdentifier;
    definition.Identifier = info.Identifier;
    definition.CreatedDate = info.CreatedDate;
    return definition;
}

// Cuts out each ".qzrsk" found, also in the middle of the text: "Base.qzrsk" gives "Base". The 6
// is the length of that extension and has to change with it.
std::string SketchDependency::SketchName() const {
    std::string name = Source;
    for (auto at = name.find(".qzrsk"); at != std::string::npos; at = name.find(".qzrsk", at)) {
        name.erase(at, 6);
    }
    return name;
}

AnimationConfiguration::AnimationConfiguration()
    : ResolvedAnimations(AnimationContainerName),
      Identifier(core::Guid::NewGuid()),
      Version(core::Guid::NewGuid()) {}

AnimationTargetType AnimationConfiguration::GetAnimationTargetType() const {
    // Having no animated key outweighs the sketches: sketches without animations are still
    // Undefined. A key with an empty list counts as animated.
    if (ResolvedAnimations.Animations.empty()) {
        return AnimationTargetType::Undefined;
    }
    return Sketches.empty() ? AnimationTargetType::Object : AnimationTargetType::Sketch;
}

// The animation lists are left out of this text because ToContainer nests them in a container of
// their own.
std::string AnimationConfiguration::ToJson() const {
    Json timestamps = Json::object();
    for (const auto& [name, time] : Timestamps) {
        timestamps[name] = time.ToString("c");
    }
    Json sketches = Json::array();
    for (const auto& sketch : Sketches) {
        Json configuration = Json::object();
        for (const auto& [item, key] : sketch.Configuration) {
            configuration[item.ToString()] = key;
        }
        Json json = Json::object();
        json["Source"] = sketch.Source;
        json["SketchIdentifier"] = sketch.SketchIdentifier.ToString();
        json["Configuration"] = std::move(configuration);
        sketches.push_back(std::move(json));
    }
    Json json = Json::object();
    json["Timestamps"] = std::move(timestamps);
    json["Sketches"] = std::move(sketches);
    return json.dump(2);
}

std::shared_ptr<shared::SerializationContainer> AnimationConfiguration::ToContainer() const {
    auto container = NewContainer(ToJson(), Name, shared::FeatureTypes::AnimationConfiguration, Identifier,
                                  Version, CreatedDate);
    // Only the animations are nested here. The container of a sketch, which Parse looks up under
    // the sketch's Source, is not added.
    container->Dependencies[AnimationContainerName] = ResolvedAnimations.ToContainer();
    return container;
}

// The container is not const because reading the current layout takes the animation container out
// of it. A second call on the same container then finds no animations and throws.
AnimationConfiguration AnimationConfiguration::Parse(shared::SerializationContainer* container) {
    const auto& info = CheckedInfo(container, shared::FeatureTypes::AnimationConfiguration);
    AnimationConfiguration configuration;
    // Kept in a named variable because Object and Member hand out references into it, which the
    // loops below still use.
    const Json json = Parsed(container->Content.value_or("{}"));
    for (const auto& [name, time] : Object(json, "Timestamps").items()) {
        if (!time.is_string()) {
            Malformed("the time stamp \"" + name + "\" is no text");
        }
        configuration.Timestamps[name] = Span(time.get<std::string>(), "a time stamp");
    }
    if (const Json* sketches = Member(json, "Sketches")) {
        if (!sketches->is_array()) {
            Malformed("the member Sketches is no list");
        }
        for (const auto& entry : *sketches) {
            if (!entry.is_object()) {
                Malformed("a sketch dependency is no object");
            }
            SketchDependency sketch;
            sketch.Source = Text(entry, "Source");
            // An absent identifier falls back to the text of a default GUID and so passes the
            // check; a text that is present has to be a GUID.
            const auto identifier =
                core::Guid::TryParse(Text(entry, "SketchIdentifier", core::Guid().ToString()));
            if (!identifier) {
                Malformed("a sketch identifier is no GUID");
            }
            sketch.SketchIdentifier = *identifier;
            for (const auto& [item, key] : Object(entry, "Configuration").items()) {
                const auto guid = core::Guid::TryParse(item);
                if (!guid || !key.is_string()) {
                    Malformed("the sketch item \"" + item + "\" is no GUID with a key");
                }
                sketch.Configuration[*guid] = key.get<std::string>();
            }
            configuration.Sketches.push_back(std::move(sketch));
        }
    }
    // Replaces the GUIDs made by the constructor, so that saving again keeps the identity read
    // here.
    configuration.Name = info.Name;
    configuration.Identifier = info.Identifier;
    configuration.Version = info.VersionIdentifier;
    configuration.CreatedDate = info.CreatedDate;
    for (auto& sketch : configuration.Sketches) {
        // The sketch's own container, if it is there with metadata, overrides the identifier from
        // the JSON. If it is not, the stored identifier stays and no error is raised.
        const auto nested = container->Dependencies.find(sketch.Source);
        if (nested != container->Dependencies.end() && nested->second && nested->second->Info) {
            sketch.SketchIdentifier = nested->second->Info->Identifier;
        }
    }
    if (info.MajorVersion <= 1) {
        // The old layout: one definition per animated key, its lists keyed by attribute name.
        for (const auto& [name, nested] : container->Dependencies) {
            // Other dependencies, such as the sketches looked up above, share this map and are
            // passed over.
            if (!nested || !nested->Info ||
                nested->Info->FeatureType != shared::FeatureTypes::AnimationDefinition) {
                continue;
            }
            const AnimationDefinition old = AnimationDefinition::Parse(nested.get());
            std::string target;
            // The target is found backwards: the first item of the first sketch whose key equals
            // the name of the dependency. Without a match the text of a default GUID stands in;
            // without sketches the element keeps its own TargetElement.
            if (!configuration.Sketches.empty()) {
                target = core::Guid().ToString();
                for (const auto& [item, key] : configuration.Sketches.front().Configuration) {
                    if (key == name) {
                        target = item.ToString();
                        break;
                    }
                }
            }
            // The attributes of one key are gathered in one list: two elements under "Width" and
            // one under "Height" become three, each naming its attribute itself.
            Animates merged;
            for (const auto& [attribute, list] : old.Animations) {
                for (const auto& element : list.Elements()) {
                    // The element belongs to old, which is const, so a clone is changed and handed
                    // to the merged list.
                    auto copy = element->Clone();
                    copy->AttributeName = attribute;
                    if (!configuration.Sketches.empty()) {
                        copy->TargetElement = target;
                    }
                    merged.Add(std::move(copy));
                }
            }
            configuration.ResolvedAnimations.Animations[name] = std::move(merged);
        }
        return configuration;
    }
    const auto nested = container->Dependencies.find(AnimationContainerName);
    // Even a configuration that animates nothing needs this entry; ToContainer writes it in that
    // case too.
    if (nested == container->Dependencies.end()) {
        throw base::ArgumentError("Can't parse animation container: " + info.Name);
    }
    // Tested before Parse so that the error names the cause of the refusal. A null entry skips
    // this test and is refused by CheckedInfo.
    if (nested->second && nested->second->RefusedArchive) {
        throw base::FormatError("The animation file is refused: " + nested->second->RefusedCause + ".");
    }
    configuration.ResolvedAnimations = AnimationDefinition::Parse(nested->second.get());
    // Must come after Parse, as erasing may destroy the nested container that Parse reads. The
    // iterator nested is invalid from here on.
    container->Dependencies.erase(AnimationContainerName);
    return configuration;
}

}  // namespace qzr::tools::animation
