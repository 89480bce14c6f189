/*
 * Translates avatar kinds to and from their names and prefab paths, and gives avatars their
 * identity. One table holds the built-in kinds, and the three lookups search it from the front, so
 * a new kind needs just one row here. Custom is not in the table: its name is handled apart and it
 * has no prefab path. An avatar is identified by its scene object and kind, and equality and hash
 * must keep using the same two.
 */
#include "tools/walking/Avatar.h"

#include <array>
#include <functional>
#include <utility>

namespace qzr::tools {

namespace {

// Both texts are views of string literals, which live as long as the program, so the lookups can
// return them without copying.
struct Kind {
    CharacterType Type;
    std::string_view Name;
    std::string_view Prefab;
};

// The prefab of the street sweeper writes "StreetSweeper", its kind "Streetsweeper".
constexpr std::array<Kind, 18> kKinds{{
    {CharacterType::Worker, "Worker", "Prefabs/Avatar/WorkerPrefab"},
    {CharacterType::Worker2, "Worker2", "Prefabs/Avatar/Worker2Prefab"},
    {CharacterType::Streetsweeper, "Streetsweeper", "Prefabs/Avatar/StreetSweeperPrefab"},
    {CharacterType::Bulldozer, "Bulldozer", "Prefabs/Avatar/BulldozerPrefab"},
    {CharacterType::Forklift, "Forklift", "Prefabs/Avatar/ForkliftPrefab"},
    {CharacterType::Forklift2, "Forklift2", "Prefabs/Avatar/Forklift2Prefab"},
    {CharacterType::Steamroller, "Steamroller", "Prefabs/Avatar/SteamrollerPrefab"},
    {CharacterType::ConcreteMixer, "ConcreteMixer", "Prefabs/Avatar/ConcreteMixerPrefab"},
    {CharacterType::Truck1, "Truck1", "Prefabs/Avatar/Truck1Prefab"},
    {CharacterType::Truck2, "Truck2", "Prefabs/Avatar/Truck2Prefab"},
    {CharacterType::Truck3, "Truck3", "Prefabs/Avatar/Truck3Prefab"},
    {CharacterType::Crane, "Crane", "Prefabs/Avatar/CranePrefab"},
    {CharacterType::Crane2, "Crane2", "Prefabs/Avatar/Crane2Prefab"},
    {CharacterType::Container, "Container", "Prefabs/Avatar/ContainerPrefab"},
    {CharacterType::Container2, "Container2", "Prefabs/Avatar/Container2Prefab"},
    {CharacterType::Container3, "Container3", "Prefabs/Avatar/Container3Prefab"},
    {CharacterType::Container4, "Container4", "Prefabs/Avatar/Container4Prefab"},
    {CharacterType::Container5, "Container5", "Prefabs/Avatar/Container5Prefab"},
}};

}  // namespace

std::string_view AnimationModeName(AnimationMode mode) {
    // Any mode other than walk reads as "idle".
    return mode == AnimationMode::walk ? "walk" : "idle";
}

std::optional<std::string_view> CharacterPrefab(CharacterType type) {
    for (const Kind& kind : kKinds) {
        if (kind.Type == type) {
            return kind.Prefab;
        }
    }
    // Reached for Custom and for values outside the table; callers have to handle the empty
    // result.
    return std::nullopt;
}

// The match is exact, including case: "Streetsweeper" is found, "StreetSweeper" is not.
std::optional<CharacterType> ParseCharacterType(std::string_view name) {
    for (const Kind& kind : kKinds) {
        if (kind.Name == name) {
            return kind.Type;
        }
    }
    if (name == "Custom") {
        return CharacterType::Custom;
    }
    return std::nullopt;
}

std::string CharacterTypeName(CharacterType type) {
    for (const Kind& kind : kKinds) {
        if (kind.Type == type) {
            return std::string(kind.Name);
        }
    }
    // A value without a row is written as its number, which ParseCharacterType does not read back.
    return type == CharacterType::Custom ? "Custom" : std::to_string(static_cast<std::int32_t>(type));
}

Avatar::Avatar(engine::SceneObject* avatarObject, CharacterType characterType)
    : _avatarObject(avatarObject), _objectIdentity(avatarObject), _characterType(characterType) {}

Avatar::Avatar(engine::SceneObject* avatarObject, std::optional<std::string> customName,
               std::optional<std::string> customPath)
    : _avatarObject(avatarObject),
      _objectIdentity(avatarObject),
      _characterType(CharacterType::Custom),
      _customName(std::move(customName)),
      _customPath(std::move(customPath)) {}

bool Avatar::operator==(const Avatar& other) const {
    // The custom name and path are left out, so two custom avatars on the same object are equal
    // even when these differ.
    return _objectIdentity == other._objectIdentity && _characterType == other._characterType;
}

std::size_t Avatar::Hash() const {
    // The object's address is hashed without touching the object. The kind is multiplied by 9
    // before mixing, so a kind of value 2 adds the bits of 18.
    return std::hash<const void*>()(_objectIdentity) ^
           (static_cast<std::size_t>(static_cast<std::int32_t>(_characterType)) * 9U);
}

}  // namespace qzr::tools
