#pragma once

#include <cstdint>

#include "model/elements/IElementStorage.h"
#include "model/files/AttributeSource.h"
#include "model/schema/AttributeMessages.h"

namespace qzr::model {

// Whose attribute files a reader reads: the 3D model's or the P&ID sheets'.
// What the attribute readers resolve numbers against. Both sources share the string and GUID stores;
// each has its own element storage.
struct AttributeStores {
    const SerializationModel::ObjectGuidStore* GuidStore = nullptr;
    const SerializationModel::AttributeStringStore* GlobalStringStore = nullptr;
    elements::IElementStorage* ThreeDElementStorage = nullptr;
    elements::IElementStorage* SorviPidElementStorage = nullptr;
    // Packages of data model 5 and older store every text as a plain global string number.
    bool OldStringFormat = false;

    // The stores the start-up registered for the loaded model; a missing one is an
    // InvalidOperationError.
    static AttributeStores FromServices();

    // An unknown source is an ArgumentOutOfRangeError naming "attributeSource"; a storage not loaded an
    // InvalidOperationError.
    elements::IElementStorage& ElementStorage(AttributeSource attributeSource) const;
    // Checks the source alone, before anything is read.
    static void CheckSource(AttributeSource attributeSource);
};

namespace CommonSerialization {
// True when the loaded project info's data model major version is below 6.
bool IsOldStringFormat();
}  // namespace CommonSerialization

}  // namespace qzr::model
