#pragma once

// The walk mode's scale figures as values: their kinds with the template of each built-in kind, the
// animation a figure plays, and `Avatar`, one placed figure (its scene object and kind, and for an imported
// object its name and file).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "shell/IAvatarController.h"

namespace qzr::tools {

using CharacterType = shell::AvatarCharacterType;

// The name of a value is the name of the animation clip a figure plays.
enum class AnimationMode : std::int32_t { idle = 0, walk = 1 };
std::string_view AnimationModeName(AnimationMode mode);

// The resource key of a built-in kind's template; none for Custom and for values no kind has.
std::optional<std::string_view> CharacterPrefab(CharacterType type);
// "Worker", "Streetsweeper", ... "Custom"; none for a name no kind has (case matters).
std::optional<CharacterType> ParseCharacterType(std::string_view name);
std::string CharacterTypeName(CharacterType type);

class Avatar {
public:
    Avatar(engine::SceneObject* avatarObject, CharacterType characterType);
    // An imported object: its kind is Custom.
    Avatar(engine::SceneObject* avatarObject, std::optional<std::string> customName,
           std::optional<std::string> customPath);

    engine::SceneObject* AvatarObject() const { return _avatarObject.Get(); }
    CharacterType Type() const { return _characterType; }
    const std::optional<std::string>& CustomName() const { return _customName; }
    const std::optional<std::string>& CustomPath() const { return _customPath; }

    // The same scene object and the same kind; the name and the file are not compared.
    bool operator==(const Avatar& other) const;
    std::size_t Hash() const;

private:
    engine::Ref<engine::SceneObject> _avatarObject;
    // Kept for the hash, which must not change when the object goes.
    const engine::SceneObject* _objectIdentity = nullptr;
    CharacterType _characterType;
    std::optional<std::string> _customName;
    std::optional<std::string> _customPath;
};

}  // namespace qzr::tools
