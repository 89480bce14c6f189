/*
 * Gives picking one identity value for whatever a pick hit, usable for comparison, hashing and
 * text. The constructor used sets the type tag, and validity, equality, hash and text then switch
 * on that tag to choose the payload they read. Ids are held by value, while sketch items and scene
 * objects are references that can die, so these are resolved again on each call and a dead one
 * reads as null. Equality and hash must stay in step, as the std::hash specialisation relies on
 * both.
 */
#include "interaction/picking/ObjectInfo.h"

#include <functional>

#include "base/Errors.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::interaction {

namespace {

// Folds the upper 32 bits of the address into the lower ones, so both halves affect the hash:
// 0x100000010 becomes 0x10 ^ 0x1 = 0x11.
std::int32_t PointerHash(const void* pointer) {
    const auto value = reinterpret_cast<std::uintptr_t>(pointer);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value ^ (value >> 32U)));
}

std::string GuidText(const model::elements::ElementIdentifier& id,
                     const model::elements::MasterElementStorage* registry) {
    if (registry == nullptr) {
        return id.ToString();
    }
    return registry->GetUid(id).ToString();
}

}  // namespace

// Also copies the owning element's id into ElementId, though equality and hash of a part read
// PartIdentifier alone.
ObjectInfo::ObjectInfo(const model::streaming::PartIdentifier& partIdentifier)
    : ObjectType(ObjectType::MeshPart),
      ElementId(partIdentifier.ElementIdentifier),
      PartIdentifier(partIdentifier) {}

ObjectInfo::ObjectInfo(ISketchElement* sketchObject)
    : ObjectType(ObjectType::SketchObject), SketchObject(sketchObject) {
    // The token must be taken here, while the item can still be called; later it is what tells
    // whether the raw pointer may be used.
    if (sketchObject != nullptr) {
        _sketchLifetime = sketchObject->LifetimeToken();
    }
}

ObjectInfo::ObjectInfo(const model::elements::ElementIdentifier& elementId)
    : ObjectType(ObjectType::Element), ElementId(elementId) {}

ObjectInfo::ObjectInfo(engine::SceneObject* sceneObject)
    : ObjectType(ObjectType::GeneralSceneObject), SceneObject(sceneObject) {}

ISketchElement* ObjectInfo::LiveSketchObject() const {
    // Asks the token and never the item itself, which may already be destroyed.
    return SketchObject != nullptr && !_sketchLifetime.expired() ? SketchObject : nullptr;
}

bool ObjectInfo::IsValid() const {
    switch (ObjectType) {
        case ObjectType::SketchObject:
            return LiveSketchObject() != nullptr;
        case ObjectType::GeneralSceneObject:
            return SceneObject.Get() != nullptr;
        // Ids refer to nothing that can expire, so elements, parts and even the empty info count
        // as valid.
        default:
            return true;
    }
}

bool ObjectInfo::Equals(const ObjectInfo& other) const {
    // A part never equals its whole element, even when the element id is the same.
    if (ObjectType != other.ObjectType) {
        return false;
    }
    switch (ObjectType) {
        case ObjectType::Unknown:
            return true;
        case ObjectType::Element:
            return ElementId == other.ElementId;
        case ObjectType::MeshPart:
            return PartIdentifier == other.PartIdentifier;
        case ObjectType::SketchObject:
            // Two infos whose items are both gone compare equal, as null equals null.
            return LiveSketchObject() == other.LiveSketchObject();
        case ObjectType::GeneralSceneObject:
            return SceneObject.Get() == other.SceneObject.Get();
    }
    throw base::ArgumentOutOfRangeError("ObjectType");
}

std::int32_t ObjectInfo::GetHashCode() const {
    switch (ObjectType) {
        case ObjectType::Unknown:
            return 0;
        case ObjectType::Element:
            // The constants are 397 times the enum value (397, 794, 1191, 1588), so equal ids
            // under different tags hash apart.
            return ElementId.GetHashCode() ^ 397;
        case ObjectType::MeshPart:
            return PartIdentifier.GetHashCode() ^ 794;
        case ObjectType::SketchObject: {
            const ISketchElement* sketch = LiveSketchObject();
            // A dead item hashes to the bare constant, in line with Equals; the hash therefore
            // changes when the item dies.
            return sketch == nullptr ? 1191 : PointerHash(sketch) ^ 1191;
        }
        case ObjectType::GeneralSceneObject: {
            const engine::SceneObject* object = SceneObject.Get();
            return object == nullptr ? 1588 : PointerHash(object) ^ 1588;
        }
    }
    throw base::ArgumentOutOfRangeError("ObjectType");
}

std::string ObjectInfo::ToString(const model::elements::MasterElementStorage* elements) const {
    switch (ObjectType) {
        case ObjectType::Unknown:
            return "Unknown";
        case ObjectType::Element:
            return GuidText(ElementId, elements);
        case ObjectType::MeshPart:
            // Parts print the raw element id even when `elements` is given.
            return PartIdentifier.ElementIdentifier.ToString() + ":" + std::to_string(PartIdentifier.PartId);
        case ObjectType::SketchObject: {
            const ISketchElement* sketch = LiveSketchObject();
            return sketch == nullptr ? "null" : GuidText(sketch->ElementId(), elements);
        }
        case ObjectType::GeneralSceneObject: {
            const engine::SceneObject* object = SceneObject.Get();
            return object == nullptr ? "null" : object->name();
        }
    }
    throw base::ArgumentOutOfRangeError("ObjectType");
}

}  // namespace qzr::interaction
