#pragma once

// The element storages of the user's own objects in the 3D scene: items of 3D sketches, sprayed surfaces
// and points of interest. The owning feature registers an object when it creates or loads it and gets
// its element identifier; the storage keeps the GUID and a reference to the live object per element and
// answers the registry by asking that object. Records are never removed; a record whose object is gone
// answers as for a missing object. Every storage guards its records with its own recursive
// reader-writer lock.

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Generator.h"
#include "core/ids/Guid.h"
#include "core/messages/Lifetime.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "model/elements/ISceneObjectElementStorage.h"
#include "model/elements/RecursiveSharedMutex.h"

namespace qzr::model::elements {

// What a storage needs of a registered object; the features above the model implement these.
class ISceneElement {
public:
    virtual ~ISceneElement() = default;
    // Expires when the object goes away.
    virtual core::OwnerToken LifetimeToken() const = 0;
    virtual math::types::Bounds Bounds() const = 0;
};

class ISketchItemElement : public ISceneElement {
public:
    // Exists and is not deactivated.
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool value) = 0;
    // Absent when the item has no colour of its own.
    virtual std::optional<math::types::Color> Color() const = 0;
    // A user change that keeps the item's opacity; none removes the item's colour.
    virtual void ChangeColor(const std::optional<math::types::Color>& color) = 0;
};

// The sketch view that holds an item; only compared.
class ISketchViewElement {
public:
    virtual ~ISketchViewElement() = default;
    virtual core::OwnerToken LifetimeToken() const = 0;
    // The name the user gave the view; search results list their hits by it.
    virtual std::string DisplayName() const { return {}; }
    // Brings the view's tab to the front and selects those of the hits that are its items, fitting the
    // camera to them when asked; a view that cannot be opened does nothing.
    virtual void OpenAndSelect(const std::vector<ElementIdentifier>& /*hits*/, bool /*fit*/) {}
};

class ISprayedElement : public ISceneElement {
public:
    virtual math::types::Color32 Color() const = 0;
    virtual void SetColor(const math::types::Color32& color) = 0;
};

class IPointOfInterestElement : public ISceneElement {
public:
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual math::types::Color32 Color() const = 0;
    virtual void SetColor(const math::types::Color32& color) = 0;
};

// A reference that reads null once its object is gone.
template <typename T>
struct LiveReference {
    T* Object = nullptr;
    core::OwnerToken Lifetime;

    LiveReference() = default;
    explicit LiveReference(T* object) : Object(object) {
        if (object != nullptr) {
            Lifetime = object->LifetimeToken();
        }
    }
    T* Get() const { return Object != nullptr && !Lifetime.expired() ? Object : nullptr; }
};

// The shape the three storages share: records in registration order (the element id is the record's
// position) and the identifiers under each GUID.
template <typename TElement, ElementSource TSource>
class SceneElementStorage : public ISceneObjectElementStorage {
public:
    struct Record {
        core::Guid Uid;
        LiveReference<TElement> Element;
    };

    static constexpr ElementSource Source = TSource;

    ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(const core::Guid& uid) override {
        return ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const core::Guid& uid) override {
        std::shared_lock lock(_syncLock);
        const auto it = _elementMapping.find(uid);
        return it == _elementMapping.end() ? 0 : static_cast<std::int32_t>(it->second.size());
    }
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override;
    void InternalEnterReadLock() override { _syncLock.lock_shared(); }
    void InternalExitReadLock() override { _syncLock.unlock_shared(); }
    // Every identifier, GUIDs in the order of their first registration.
    base::Generator<ElementIdentifier> Ids() const override;
    bool IsInitialized() const override { return true; }

    core::Guid GetUid(std::int32_t id) override { return Read(id).Uid; }
    // The live object of an element, or null when it is gone.
    TElement* GetElement(std::int32_t id) const { return Read(id).Element.Get(); }
    std::int32_t Count() const {
        std::shared_lock lock(_syncLock);
        return static_cast<std::int32_t>(_records.size());
    }

protected:
    // Under the write lock.
    ElementIdentifier Append(const core::Guid& uid, TElement* element, std::int32_t id);
    Record Read(std::int32_t id) const;

    mutable RecursiveSharedMutex _syncLock;
    std::vector<Record> _records;
    std::vector<core::Guid> _guidOrder;
    std::unordered_map<core::Guid, std::vector<ElementIdentifier>> _elementMapping;
};

// What a sketch element's handle reads of its storage; each read takes the storage's read lock.
class IPrivateSketchElementStorage {
public:
    virtual ~IPrivateSketchElementStorage() = default;
    virtual core::Guid GetUid(std::int32_t index) = 0;
    virtual math::types::Bounds GetBounds(std::int32_t index) = 0;
    virtual ISketchItemElement* GetSketchItem(std::int32_t index) = 0;
    virtual ISketchViewElement* GetSketchView(std::int32_t index) = 0;
};

// One sketch element: its index in its storage. An item that is gone answers as missing: not enabled,
// no colour, and changes do nothing.
struct SketchElementProperties {
    std::int32_t Index = 0;
    IPrivateSketchElementStorage* Storage = nullptr;

    ElementIdentifier Id() const { return ElementIdentifier(Index, ElementSource::Sketch); }
    core::Guid Uid() const { return Storage->GetUid(Index); }
    ISketchItemElement* SketchItem() const { return Storage->GetSketchItem(Index); }
    ISketchViewElement* SketchView() const { return Storage->GetSketchView(Index); }
    math::types::Bounds Bounds() const;
    bool GetEnabled() const;
    void SetEnabled(bool value) const;
    // A user change that keeps the item's opacity; none removes the item's colour.
    void SetFilledColor(const std::optional<math::types::Color32>& color) const;
    std::optional<math::types::Color32> GetFilledColor() const;
};

class SketchElementStorage final : public SceneElementStorage<ISketchItemElement, ElementSource::Sketch>,
                                   public IPrivateSketchElementStorage {
public:
    // A record: the GUID and the item; the view that holds it is kept beside it.
    using SketchElementData = Record;

    ElementIdentifier RegisterNew(ISketchItemElement* item, ISketchViewElement* view);
    // The identifier under which the GUID is registered for the view, if any; else a new one.
    ElementIdentifier Register(const core::Guid& uid, ISketchItemElement* item, ISketchViewElement* view);
    bool TryGetElementStorageIdentifier(const core::Guid& uid, ISketchViewElement* view,
                                        ElementIdentifier& identifier);
    // Moves the record to another item or view; the GUID and the identifier stay.
    void UpdateRelationship(const ElementIdentifier& identifier, ISketchItemElement* item,
                            ISketchViewElement* view);
    ISketchViewElement* GetSketchView(std::int32_t id) const;
    ISketchViewElement* GetSketchView(std::int32_t id) override {
        return static_cast<const SketchElementStorage*>(this)->GetSketchView(id);
    }
    ISketchItemElement* GetSketchItem(std::int32_t index) override { return GetElement(index); }
    std::vector<ElementIdentifier> GetElementIdentifiers(const core::Guid& uid);

    // The handle of the identifier (not checked) and the handles of every identifier of the GUID.
    SketchElementProperties GetElementProperties(const ElementIdentifier& identifier) {
        return SketchElementProperties{identifier.Id(), this};
    }
    std::vector<SketchElementProperties> GetElementProperties(const core::Guid& uid);

    core::Guid GetUid(std::int32_t id) override { return Read(id).Uid; }
    math::types::Bounds GetBounds(std::int32_t id) override;
    bool GetEnabled(std::int32_t id) override;
    void SetEnabled(std::int32_t id, bool value) override;
    void SetFilledColor(std::int32_t id, const std::optional<math::types::Color32>& color) override;
    std::optional<math::types::Color32> GetFilledColor(std::int32_t id) override;
    std::optional<math::types::Color32> CalculateCurrentPrimaryColor(std::int32_t id) override {
        return GetFilledColor(id);
    }

private:
    // Parallel to the records.
    std::vector<LiveReference<ISketchViewElement>> _views;
};

// What a sprayed element's handle reads of its storage.
class IPrivateSprayingElementStorage {
public:
    virtual ~IPrivateSprayingElementStorage() = default;
    virtual core::Guid GetUid(std::int32_t index) = 0;
    virtual ISprayedElement* GetElement(std::int32_t index) = 0;
};

// One sprayed surface. A spraying is never switched off: it stays shown until it is removed.
struct SprayingElementProperties {
    std::int32_t Index = 0;
    IPrivateSprayingElementStorage* Storage = nullptr;

    ElementIdentifier Id() const { return ElementIdentifier(Index, ElementSource::Spraying); }
    core::Guid Uid() const { return Storage->GetUid(Index); }
    ISprayedElement* Element() const { return Storage->GetElement(Index); }
    math::types::Bounds Bounds() const;
    bool GetEnabled() const { return false; }
    void SetEnabled(bool) const {}
    // Without a colour nothing changes.
    void SetFilledColor(const std::optional<math::types::Color32>& color) const;
    std::optional<math::types::Color32> GetFilledColor() const;
};

class SprayingElementStorage final : public SceneElementStorage<ISprayedElement, ElementSource::Spraying>,
                                     public IPrivateSprayingElementStorage {
public:
    using SprayedElementData = Record;

    // Under a new random GUID.
    ElementIdentifier Register(ISprayedElement* element);

    SprayingElementProperties GetElementProperties(const ElementIdentifier& identifier) {
        return SprayingElementProperties{identifier.Id(), this};
    }

    core::Guid GetUid(std::int32_t id) override { return Read(id).Uid; }
    math::types::Bounds GetBounds(std::int32_t id) override;
    bool GetEnabled(std::int32_t id) override { return GetElementProperties({id, Source}).GetEnabled(); }
    void SetEnabled(std::int32_t id, bool value) override {
        GetElementProperties({id, Source}).SetEnabled(value);
    }
    void SetFilledColor(std::int32_t id, const std::optional<math::types::Color32>& color) override;
    std::optional<math::types::Color32> GetFilledColor(std::int32_t id) override;
    std::optional<math::types::Color32> CalculateCurrentPrimaryColor(std::int32_t id) override {
        return GetFilledColor(id);
    }

    using SceneElementStorage::GetElement;
    ISprayedElement* GetElement(std::int32_t index) override { return Read(index).Element.Get(); }
};

// What a point of interest's handle reads of its storage; the enabled flag is read and set without
// the lock.
class IPrivatePointOfInterestElementStorage {
public:
    virtual ~IPrivatePointOfInterestElementStorage() = default;
    virtual core::Guid GetUid(std::int32_t index) = 0;
    virtual IPointOfInterestElement* GetElement(std::int32_t index) = 0;
    virtual bool GetEnabled(std::int32_t index) = 0;
    virtual void SetEnabled(std::int32_t index, bool value) = 0;
};

struct PointOfInterestElementProperties {
    std::int32_t Index = 0;
    IPrivatePointOfInterestElementStorage* Storage = nullptr;

    ElementIdentifier Id() const { return ElementIdentifier(Index, ElementSource::PointOfInterest); }
    core::Guid Uid() const { return Storage->GetUid(Index); }
    IPointOfInterestElement* Element() const { return Storage->GetElement(Index); }
    math::types::Bounds Bounds() const;
    bool GetEnabled() const { return Storage->GetEnabled(Index); }
    void SetEnabled(bool value) const { Storage->SetEnabled(Index, value); }
    // Without a colour nothing changes.
    void SetFilledColor(const std::optional<math::types::Color32>& color) const;
    std::optional<math::types::Color32> GetFilledColor() const;
};

class PointOfInterestElementStorage final
    : public SceneElementStorage<IPointOfInterestElement, ElementSource::PointOfInterest>,
      public IPrivatePointOfInterestElementStorage {
public:
    using PointOfInterestElementData = Record;

    // Under a new random GUID.
    ElementIdentifier Register(IPointOfInterestElement* element);

    PointOfInterestElementProperties GetElementProperties(const ElementIdentifier& identifier) {
        return PointOfInterestElementProperties{identifier.Id(), this};
    }

    core::Guid GetUid(std::int32_t id) override { return Read(id).Uid; }
    math::types::Bounds GetBounds(std::int32_t id) override;
    bool GetEnabled(std::int32_t id) override;
    void SetEnabled(std::int32_t id, bool value) override;
    void SetFilledColor(std::int32_t id, const std::optional<math::types::Color32>& color) override;
    std::optional<math::types::Color32> GetFilledColor(std::int32_t id) override;
    std::optional<math::types::Color32> CalculateCurrentPrimaryColor(std::int32_t id) override {
        return GetFilledColor(id);
    }

    using SceneElementStorage::GetElement;
    IPointOfInterestElement* GetElement(std::int32_t index) override { return Read(index).Element.Get(); }
};

}  // namespace qzr::model::elements
