/*
 * Elements live in append-only records, and an element's id is an index into them, so an id stays
 * valid for the life of its storage. Registration takes the write lock, stores a reference to the
 * live object and files the identifier under its GUID. Property calls go from the storage to a
 * small handle of index and storage pointer, which fetches the live object through Read and then
 * calls it with that lock released. An id out of range throws, while an object that is gone gives
 * empty bounds, false or no colour, and changes to it are dropped.
 */
#include "model/elements/SceneElementStorages.h"

#include <algorithm>
#include <mutex>

#include "base/Errors.h"

namespace qzr::model::elements {

namespace {

[[noreturn]] void ThrowNotFound(const core::Guid& uid) {
    throw base::KeyNotFoundError("Element not found: " + uid.ToString());
}

[[noreturn]] void ThrowOutOfRange() {
    throw base::ArgumentOutOfRangeError("index");
}

// Clamping first keeps the product within 0 to 255, and adding 0.5 makes the truncating cast round
// to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, which still truncates to 255.
math::types::Color32 ToColor32(const math::types::Color& color) {
    const auto channel = [](float value) {
        return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 1.0F) * 255.0F + 0.5F);
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

// Dividing by a float avoids integer division, which would turn every channel below 255 into 0.
// ToColor32 restores the same bytes: 128 becomes about 0.502 and rounds back to 128.
math::types::Color ToColor(const math::types::Color32& color) {
    return {color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F};
}

}  // namespace

// The index counts within the GUID's own list and is not an element id. An unknown GUID and a bad
// index raise different errors, so callers can tell them apart.
template <typename TElement, ElementSource TSource>
ElementIdentifier SceneElementStorage<TElement, TSource>::InternalGetValueAt(const core::Guid& uid,
                                                                             std::int32_t index) {
    // A caller already inside InternalEnterReadLock can come here, because the same thread may
    // take this lock again.
    std::shared_lock lock(_syncLock);
    const auto it = _elementMapping.find(uid);
    if (it == _elementMapping.end()) {
        ThrowNotFound(uid);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= it->second.size()) {
        ThrowOutOfRange();
    }
    return it->second[static_cast<std::size_t>(index)];
}

// Identifiers come grouped by GUID and not in id order: if ids 0, 1 and 2 were registered under A,
// B and A, the sequence is 0, 2, 1.
template <typename TElement, ElementSource TSource>
base::Generator<ElementIdentifier> SceneElementStorage<TElement, TSource>::Ids() const {
    std::vector<ElementIdentifier> ids;
    {
        // The list is copied inside this scope so that no lock is held across a co_yield. A
        // suspended generator would otherwise block writers for as long as its consumer pauses,
        // and the lock counts reads per thread, so resuming on another thread would unbalance it.
        std::shared_lock lock(_syncLock);
        for (const core::Guid& uid : _guidOrder) {
            // Append adds a GUID to the order and to the mapping together, so this lookup finds
            // its entry.
            const auto& list = _elementMapping.at(uid);
            ids.insert(ids.end(), list.begin(), list.end());
        }
    }
    for (const ElementIdentifier& id : ids) {
        co_yield id;
    }
}

// Only files the identifier under its GUID; the caller pushes the record itself, within the same
// write lock, so that no reader meets an id without a record.
template <typename TElement, ElementSource TSource>
ElementIdentifier SceneElementStorage<TElement, TSource>::Append(const core::Guid& uid, TElement* element,
                                                                 std::int32_t id) {
    const ElementIdentifier identifier(id, TSource);
    auto [it, inserted] = _elementMapping.try_emplace(uid);
    // Only the first registration of a GUID enters the order list; a repeat there would make Ids()
    // yield the whole group twice.
    if (inserted) {
        it->second.reserve(1);
        _guidOrder.push_back(uid);
    }
    it->second.push_back(identifier);
    (void)element;
    return identifier;
}

// Returns a copy, because a reference into the vector could dangle once the lock is released and a
// later registration reallocates it. The range check here is the one that GetUid, GetElement and
// the property calls rely on.
template <typename TElement, ElementSource TSource>
typename SceneElementStorage<TElement, TSource>::Record SceneElementStorage<TElement, TSource>::Read(
    std::int32_t id) const {
    std::shared_lock lock(_syncLock);
    if (id < 0 || static_cast<std::size_t>(id) >= _records.size()) {
        ThrowOutOfRange();
    }
    return _records[static_cast<std::size_t>(id)];
}

// The template's larger members are defined in this source file, so other translation units link
// against these instantiations. A storage for a further element type needs its own line here.
template class SceneElementStorage<ISketchItemElement, ElementSource::Sketch>;
template class SceneElementStorage<ISprayedElement, ElementSource::Spraying>;
template class SceneElementStorage<IPointOfInterestElement, ElementSource::PointOfInterest>;

// --- sketch --------------------------------------------------------------------------------------

ElementIdentifier SketchElementStorage::RegisterNew(ISketchItemElement* item, ISketchViewElement* view) {
    return Register(core::Guid::NewGuid(), item, view);
}

ElementIdentifier SketchElementStorage::Register(const core::Guid& uid, ISketchItemElement* item,
                                                 ISketchViewElement* view) {
    ElementIdentifier existing;
    // A null view must skip this lookup: views that are gone also read as null, so it would match
    // an element whose view has expired.
    if (view != nullptr && TryGetElementStorageIdentifier(uid, view, existing)) {
        return existing;
    }
    std::unique_lock lock(_syncLock);
    // The same triple registered before without a view keeps its first id.
    std::int32_t id = static_cast<std::int32_t>(_records.size());
    for (std::size_t k = 0; k < _records.size(); ++k) {
        if (_records[k].Uid == uid && _records[k].Element.Object == item && _views[k].Object == view) {
            id = static_cast<std::int32_t>(k);
            break;
        }
    }
    _records.push_back(Record{uid, LiveReference<ISketchItemElement>(item)});
    _views.emplace_back(view);
    return Append(uid, item, id);
}

// The result is reset first, so a false return leaves Empty in it whatever the caller passed in.
bool SketchElementStorage::TryGetElementStorageIdentifier(const core::Guid& uid, ISketchViewElement* view,
                                                          ElementIdentifier& identifier) {
    identifier = ElementIdentifier::Empty;
    std::shared_lock lock(_syncLock);
    const auto it = _elementMapping.find(uid);
    if (it == _elementMapping.end()) {
        return false;
    }
    for (const ElementIdentifier& id : it->second) {
        // Get() is compared and not the stored pointer, so a new view allocated at the address of
        // a destroyed one is not mistaken for it.
        if (_views[static_cast<std::size_t>(id.Id())].Get() == view) {
            identifier = id;
            return true;
        }
    }
    return false;
}

// Overwrites the slot in place, so handles and identifiers given out earlier resolve to the new
// item and view from then on. Both references change under one write lock, which keeps readers
// from seeing the new item with the old view.
void SketchElementStorage::UpdateRelationship(const ElementIdentifier& identifier, ISketchItemElement* item,
                                              ISketchViewElement* view) {
    std::unique_lock lock(_syncLock);
    const auto id = identifier.Id();
    if (id < 0 || static_cast<std::size_t>(id) >= _records.size()) {
        ThrowOutOfRange();
    }
    _records[static_cast<std::size_t>(id)].Element = LiveReference<ISketchItemElement>(item);
    _views[static_cast<std::size_t>(id)] = LiveReference<ISketchViewElement>(view);
}

ISketchViewElement* SketchElementStorage::GetSketchView(std::int32_t id) const {
    std::shared_lock lock(_syncLock);
    if (id < 0 || static_cast<std::size_t>(id) >= _views.size()) {
        ThrowOutOfRange();
    }
    return _views[static_cast<std::size_t>(id)].Get();
}

// Unlike InternalGetValueAt, an unknown GUID is no error here and gives an empty list. The copy
// stays usable after the lock is released.
std::vector<ElementIdentifier> SketchElementStorage::GetElementIdentifiers(const core::Guid& uid) {
    std::shared_lock lock(_syncLock);
    const auto it = _elementMapping.find(uid);
    return it == _elementMapping.end() ? std::vector<ElementIdentifier>{} : it->second;
}

// Works from the copied identifier list. The handles hold just an index and a pointer to this
// storage, so they reflect later changes but must not outlive it.
std::vector<SketchElementProperties> SketchElementStorage::GetElementProperties(const core::Guid& uid) {
    std::vector<SketchElementProperties> handles;
    for (const ElementIdentifier& id : GetElementIdentifiers(uid)) {
        handles.push_back(GetElementProperties(id));
    }
    return handles;
}

// Asks the item directly and must not go through Storage->GetBounds, which is itself built on this
// method and would recurse without end.
math::types::Bounds SketchElementProperties::Bounds() const {
    ISketchItemElement* item = SketchItem();
    return item == nullptr ? math::types::Bounds() : item->Bounds();
}

bool SketchElementProperties::GetEnabled() const {
    ISketchItemElement* item = SketchItem();
    return item != nullptr && item->IsActive();
}

void SketchElementProperties::SetEnabled(bool value) const {
    if (ISketchItemElement* item = SketchItem()) {
        item->SetActive(value);
    }
}

// An absent colour is passed on to the item as a removal, whereas sprayed surfaces and points of
// interest ignore it.
void SketchElementProperties::SetFilledColor(const std::optional<math::types::Color32>& color) const {
    if (ISketchItemElement* item = SketchItem()) {
        item->ChangeColor(color ? std::optional<math::types::Color>(ToColor(*color)) : std::nullopt);
    }
}

// No value has two meanings here: the item is gone, or it has no colour of its own.
std::optional<math::types::Color32> SketchElementProperties::GetFilledColor() const {
    ISketchItemElement* item = SketchItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    const auto color = item->Color();
    return color ? std::optional<math::types::Color32>(ToColor32(*color)) : std::nullopt;
}

// This and the following accessors wrap the id in a temporary handle, so the rules for missing
// items are kept in one place. A bad id throws once the handle reads the storage.
math::types::Bounds SketchElementStorage::GetBounds(std::int32_t id) {
    return GetElementProperties({id, Source}).Bounds();
}

bool SketchElementStorage::GetEnabled(std::int32_t id) {
    return GetElementProperties({id, Source}).GetEnabled();
}

void SketchElementStorage::SetEnabled(std::int32_t id, bool value) {
    GetElementProperties({id, Source}).SetEnabled(value);
}

void SketchElementStorage::SetFilledColor(std::int32_t id, const std::optional<math::types::Color32>& color) {
    GetElementProperties({id, Source}).SetFilledColor(color);
}

std::optional<math::types::Color32> SketchElementStorage::GetFilledColor(std::int32_t id) {
    return GetElementProperties({id, Source}).GetFilledColor();
}

// --- spraying ------------------------------------------------------------------------------------

ElementIdentifier SprayingElementStorage::Register(ISprayedElement* element) {
    std::unique_lock lock(_syncLock);
    const core::Guid uid = core::Guid::NewGuid();
    // The size before the push is the new record's index: with three records stored, the new one
    // gets id 3. Reading it, pushing and appending share one lock, or two threads could receive
    // the same id.
    const auto id = static_cast<std::int32_t>(_records.size());
    _records.push_back(Record{uid, LiveReference<ISprayedElement>(element)});
    return Append(uid, element, id);
}

math::types::Bounds SprayingElementProperties::Bounds() const {
    ISprayedElement* element = Element();
    return element == nullptr ? math::types::Bounds() : element->Bounds();
}

void SprayingElementProperties::SetFilledColor(const std::optional<math::types::Color32>& color) const {
    ISprayedElement* element = Element();
    if (element != nullptr && color) {
        element->SetColor(*color);
    }
}

// A live spraying has a colour at all times, so no value here means that the object is gone.
std::optional<math::types::Color32> SprayingElementProperties::GetFilledColor() const {
    ISprayedElement* element = Element();
    return element == nullptr ? std::nullopt : std::optional<math::types::Color32>(element->Color());
}

math::types::Bounds SprayingElementStorage::GetBounds(std::int32_t id) {
    return GetElementProperties({id, Source}).Bounds();
}

void SprayingElementStorage::SetFilledColor(std::int32_t id,
                                            const std::optional<math::types::Color32>& color) {
    GetElementProperties({id, Source}).SetFilledColor(color);
}

std::optional<math::types::Color32> SprayingElementStorage::GetFilledColor(std::int32_t id) {
    return GetElementProperties({id, Source}).GetFilledColor();
}

// --- points of interest --------------------------------------------------------------------------

ElementIdentifier PointOfInterestElementStorage::Register(IPointOfInterestElement* element) {
    std::unique_lock lock(_syncLock);
    const core::Guid uid = core::Guid::NewGuid();
    const auto id = static_cast<std::int32_t>(_records.size());
    _records.push_back(Record{uid, LiveReference<IPointOfInterestElement>(element)});
    return Append(uid, element, id);
}

math::types::Bounds PointOfInterestElementProperties::Bounds() const {
    IPointOfInterestElement* element = Element();
    return element == nullptr ? math::types::Bounds() : element->Bounds();
}

void PointOfInterestElementProperties::SetFilledColor(
    const std::optional<math::types::Color32>& color) const {
    IPointOfInterestElement* element = Element();
    if (element != nullptr && color) {
        element->SetColor(*color);
    }
}

std::optional<math::types::Color32> PointOfInterestElementProperties::GetFilledColor() const {
    IPointOfInterestElement* element = Element();
    return element == nullptr ? std::nullopt : std::optional<math::types::Color32>(element->Color());
}

math::types::Bounds PointOfInterestElementStorage::GetBounds(std::int32_t id) {
    return GetElementProperties({id, Source}).Bounds();
}

// Goes to the element directly, unlike the bounds and colour accessors: the handle's GetEnabled
// calls back into this method, so using the handle here would never return.
bool PointOfInterestElementStorage::GetEnabled(std::int32_t id) {
    IPointOfInterestElement* element = GetElement(id);
    return element != nullptr && element->Enabled();
}

void PointOfInterestElementStorage::SetEnabled(std::int32_t id, bool value) {
    IPointOfInterestElement* element = GetElement(id);
    // A value equal to the current state is not forwarded, so the element's SetEnabled runs only
    // for a real change; sketch items get every call.
    if (element != nullptr && element->Enabled() != value) {
        element->SetEnabled(value);
    }
}

void PointOfInterestElementStorage::SetFilledColor(std::int32_t id,
                                                   const std::optional<math::types::Color32>& color) {
    GetElementProperties({id, Source}).SetFilledColor(color);
}

std::optional<math::types::Color32> PointOfInterestElementStorage::GetFilledColor(std::int32_t id) {
    return GetElementProperties({id, Source}).GetFilledColor();
}

}  // namespace qzr::model::elements
