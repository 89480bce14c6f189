#pragma once

// The saved form of an animation: a configuration container (feature type AnimationConfiguration,
// extension qzrac) whose content holds the named time stamps and the sketches the animation depends on,
// and which nests the definition container "Animations" (feature type AnimationDefinition) with the
// elements grouped by animated key. Both contents are indented JSON with enumerations by member name.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/ids/Guid.h"
#include "core/time/DateTime.h"
#include "core/time/TimeSpan.h"
#include "shared/collections/StringComparer.h"
#include "tools/animation/Animates.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::tools::animation {

enum class AnimationTargetType : std::int32_t { Undefined = 0, Sketch = 1, Object = 2 };

// The container version written; older major versions are read in their old layout.
inline constexpr int FileVersionMajor = 2;
inline constexpr int FileVersionMinor = 0;

// Animated properties by key (a sketch item's name or a 3D object's GUID text); keys ignore case.
using AnimationMap = core::OrderedMap<std::string, Animates, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

class AnimationDefinition {
public:
    explicit AnimationDefinition(std::string name = {});

    std::string Name;
    core::Guid Identifier;
    core::Guid Version;
    // The creation date read; a write gives it again, or the time of the write when there is none.
    std::optional<core::DateTime> CreatedDate;
    AnimationMap Animations;

    // A new version identifier on every write.
    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // Fails on a missing container ("container"), another feature type ("wrong feature type: <name>") and
    // content that is no definition.
    static AnimationDefinition Parse(const shared::SerializationContainer* container);

    std::string ToJson() const;
    static void ReadJson(const std::string& text, AnimationDefinition& definition);
};

struct SketchDependency {
    std::string Source;
    core::Guid SketchIdentifier;
    // The animation key of each animated sketch item, by the item's GUID.
    core::OrderedMap<core::Guid, std::string> Configuration;

    // The source without ".qzrsk".
    std::string SketchName() const;
};

class AnimationConfiguration {
public:
    static constexpr const char* AnimationContainerName = "Animations";

    // Empty, with fresh identifiers and an empty definition named "Animations".
    AnimationConfiguration();

    AnimationDefinition ResolvedAnimations;
    // Named time stamps; names are case-sensitive, kept in the order they were made.
    core::OrderedMap<std::string, core::TimeSpan> Timestamps;
    std::vector<SketchDependency> Sketches;
    std::string Name;
    core::Guid Identifier;
    core::Guid Version;
    // As the definition's.
    std::optional<core::DateTime> CreatedDate;

    AnimationTargetType GetAnimationTargetType() const;

    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // Takes the nested "Animations" container out of `container`. Fails on a missing container, another
    // feature type, a version-2 container without "Animations" ("Can't parse animation container: <name>")
    // and malformed content or elements.
    static AnimationConfiguration Parse(shared::SerializationContainer* container);

    std::string ToJson() const;
};

// Which element class a type name makes; AnimateMotion has none, so a file holding one is refused.
class AnimationJsonBindingDescriptor {
public:
    // The type's member name (case-sensitive) or its number. An unknown name is a FormatError, a type
    // without binding the ArgumentError "Abstract types do not have a binding: <name>".
    static std::unique_ptr<AnimateBase> Create(const std::string& typeText);
    // Logs "Descriptor binding missing for types: AnimateMotion;".
    static void CheckError();
};

std::string ToString(AnimationType value);

}  // namespace qzr::tools::animation
