/*
 * Implements the hash, the GUID order and the lookups of the attribute messages, and names their
 * root types for the mesh serializer. The GUID searches share the byte order of GuidSortComparer:
 * stores and bounds must already be sorted by it, as nothing here sorts or checks them. Numbers
 * outside a store are reported as errors.
 */
#include "model/schema/AttributeMessages.h"

#include <algorithm>
#include <cstring>

#include "base/Errors.h"
#include "model/schema/MeshSerializerImpl.h"

namespace qzr::model::SerializationModel {

std::int32_t StringIdentifier::GetHashCode() const {
    // An absent number counts as 0, so a number 0 and no number hash alike although equality tells
    // them apart.
    const std::uint32_t local = LocalStringStoreId ? static_cast<std::uint32_t>(*LocalStringStoreId) : 0U;
    const std::uint32_t global = GlobalStringStoreId ? static_cast<std::uint32_t>(*GlobalStringStoreId) : 0U;
    const std::uint32_t text =
        DirectValue ? static_cast<std::uint32_t>(std::hash<std::string>{}(*DirectValue)) : 0U;
    // Unsigned arithmetic wraps as the 32-bit hash is meant to.
    return static_cast<std::int32_t>(((local ^ global * 397U) * 397U) ^ text);
}

const std::string* AttributeStringStore::operator[](std::int64_t number) const {
    if (number == 0) {
        return nullptr;
    }
    // The size itself is a valid number because entries count from one: with 2 entries, 2 gives
    // StringStore[1] and 3 throws.
    if (number < 0 || number > static_cast<std::int64_t>(StringStore.size())) {
        throw base::ArgumentOutOfRangeError("String number " + std::to_string(number) +
                                            " is outside the string store of " +
                                            std::to_string(StringStore.size()) + " entries");
    }
    return &StringStore[static_cast<std::size_t>(number - 1)];
}

int GuidSortComparer::Compare(const core::Guid& a, const core::Guid& b) {
    // memcmp compares bytes as unsigned but promises only the sign of its result, hence the
    // reduction to -1, 0 or 1.
    const int result = std::memcmp(a.ToByteArray().data(), b.ToByteArray().data(), 16);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

ObjectGuidStore ObjectGuidStore::Read(std::span<const std::uint8_t> bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t entries = 0;
    try {
        wire::Reader scan(view.data(), view.size());
        while (scan.next()) {
            // Tag 1 is the Store field; other fields are skipped uncounted. The count only sets
            // the capacity, so a scan cut short by a fault does no harm to the result.
            entries += scan.tag() == 1 ? 1 : 0;
            scan.skip();
        }
    } catch (const protozero::exception&) {
        // The read itself reports the fault, as MeshSerializer would.
    }
    ObjectGuidStore store;
    store.Store.reserve(entries);
    try {
        wire::Reader reader(view.data(), view.size());
        wire::ReadMessage(reader, store);
    } catch (const protozero::exception& error) {
        wire::Fail(std::string("Malformed message: ") + error.what());
    }
    return store;
}

std::int32_t ObjectGuidStore::IndexOf(const core::Guid& guid) const {
    const auto it = std::lower_bound(Store.begin(), Store.end(), guid, GuidSortComparer());
    // lower_bound gives the first entry not below the GUID, which may be the end or a greater
    // GUID, so both are ruled out.
    if (it == Store.end() || *it != guid) {
        throw base::InvalidOperationError("Guid not found in store: " + guid.ToString());
    }
    return static_cast<std::int32_t>(it - Store.begin());
}

const core::Guid& ObjectGuidStore::operator[](std::int64_t position) const {
    // Positions start at zero here, unlike the numbers of the string store.
    if (position < 0 || position >= static_cast<std::int64_t>(Store.size())) {
        throw base::ArgumentOutOfRangeError("Object number " + std::to_string(position) +
                                            " is outside the object GUID store of " +
                                            std::to_string(Store.size()) + " entries");
    }
    return Store[static_cast<std::size_t>(position)];
}

std::int32_t AttributeLookupGroupMapping::GetElementPositon(const core::Guid& guid) const {
    const auto it =
        std::lower_bound(AttributeFileBounds.begin(), AttributeFileBounds.end(), guid, GuidSortComparer());
    // A position below the bound count tells which file could hold the object, not that it does.
    return static_cast<std::int32_t>(it - AttributeFileBounds.begin());
}

}  // namespace qzr::model::SerializationModel

// AttributeSetCollection and AttributeLookupGroupCollection are not listed; they occur as fields
// of their containers.
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::StringIdentifier);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeStringStore);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeKeyList);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::ObjectGuidStore);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeSetMapping);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeSetContainer);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeSetRepresentation);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeLookupGroupMapping);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeLookupGroupContainer);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::AttributeLookupGroup);
