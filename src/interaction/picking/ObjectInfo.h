#pragma once

// What a pick hit: a model element, one part of one, a sketch item or another scene object.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/messages/Lifetime.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "model/ids/ElementIdentifier.h"
#include "model/ids/PartIdentifier.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::interaction {

enum class ObjectType : std::int32_t {
    Unknown = 0,
    Element = 1,
    MeshPart = 2,
    SketchObject = 3,
    GeneralSceneObject = 4,
};

// An item of a 3D sketch as picking sees it. The sketch items live above this library and implement it.
class ISketchElement {
public:
    virtual ~ISketchElement() = default;
    virtual model::elements::ElementIdentifier ElementId() const = 0;
    // The scene object that draws the item; null once it is destroyed.
    virtual engine::SceneObject* SketchSceneObject() const = 0;
    // Expires when the item goes away.
    virtual core::OwnerToken LifetimeToken() const = 0;
};

struct ObjectInfo {
    interaction::ObjectType ObjectType = interaction::ObjectType::Unknown;
    ISketchElement* SketchObject = nullptr;
    engine::Ref<engine::SceneObject> SceneObject;
    model::elements::ElementIdentifier ElementId;
    model::streaming::PartIdentifier PartIdentifier;

    ObjectInfo() = default;
    explicit ObjectInfo(const model::streaming::PartIdentifier& partIdentifier);
    explicit ObjectInfo(ISketchElement* sketchObject);
    explicit ObjectInfo(const model::elements::ElementIdentifier& elementId);
    explicit ObjectInfo(engine::SceneObject* sceneObject);

    // The sketch item while it lives, else null.
    ISketchElement* LiveSketchObject() const;
    // False for a sketch item or a scene object that is gone (or was never given).
    bool IsValid() const;
    // By type: the element, the part, or the referenced object. An empty info (Unknown) has no object
    // and equals only another empty info.
    bool Equals(const ObjectInfo& other) const;
    std::int32_t GetHashCode() const;
    // An element's GUID in `elements` (its identifier without them); "element:part"; "null" or the sketch
    // item's GUID; "null" or the object's name; "Unknown" for an empty info.
    std::string ToString(const model::elements::MasterElementStorage* elements) const;

    friend bool operator==(const ObjectInfo& a, const ObjectInfo& b) { return a.Equals(b); }

private:
    core::OwnerToken _sketchLifetime;
};

}  // namespace qzr::interaction

template <>
struct std::hash<qzr::interaction::ObjectInfo> {
    std::size_t operator()(const qzr::interaction::ObjectInfo& info) const noexcept {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(info.GetHashCode()));
    }
};
