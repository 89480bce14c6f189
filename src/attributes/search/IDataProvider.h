#pragma once

#include <memory>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"

namespace qzr::attributes {

// One piece of the data a search needs: a file to fetch and read, or values already in memory.
class IDataProvider {
public:
    virtual ~IDataProvider() = default;
    // True when the data arrives through a deserialize handler of the match worker.
    virtual bool DeserializesData() const = 0;
    virtual void BeginDownload() = 0;
    virtual void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) = 0;
    // True while the provider is still working.
    virtual bool MoveNext() = 0;
};

// A provider of every attribute of some elements, one lookup group file's worth; the group is null when
// the file could not be read.
class ILookupGroupDataProvider : public IDataProvider {
public:
    virtual std::shared_ptr<const model::AttributeLookupGroup> LookupGroup() const = 0;
};

// The changeable attribute values of a source, taken when the provider is made (on the main thread), so
// the match workers read a snapshot while the user edits on.
class ChangeableAttributeLookupGroupProvider final : public IDataProvider {
public:
    // The values of `changeable` (none: no values).
    ChangeableAttributeLookupGroupProvider(AttributeSource source,
                                           const ChangeableAttributeMasterRepositoryManager* changeable);
    explicit ChangeableAttributeLookupGroupProvider(LookupResult values)
        : AttributeLookupGroup(std::move(values)) {}

    bool DeserializesData() const override { return false; }
    void BeginDownload() override {}
    void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) override;
    bool MoveNext() override { return false; }

    LookupResult AttributeLookupGroup;
};

}  // namespace qzr::attributes
