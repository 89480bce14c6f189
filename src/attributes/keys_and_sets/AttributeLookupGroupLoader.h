#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "core/jobs/Routine.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"

namespace qzr::attributes {

// One lookup group file, through the file cache of lookup groups (which keeps the five used last).
class AttributeLookupGroupDownload {
public:
    static constexpr std::int32_t CachedGroups = 5;

    AttributeLookupGroupDownload(platform::RequestPath lookupGroupPath, AttributeSource attributeSource);

    bool DeserializesData() const { return false; }
    void BeginDownload();
    // True while the download runs.
    bool MoveNext();
    const std::string& FilePath() const { return _lookupGroupPath->Url; }
    // Null when the file could not be downloaded or read.
    const std::shared_ptr<model::AttributeLookupGroup>& AttributeLookupGroup() const {
        return _attributeLookupGroup;
    }

private:
    std::shared_ptr<model::AttributeLookupGroup> _attributeLookupGroup;
    std::optional<core::Routine> _loader;
    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<platform::RequestPath> _lookupGroupPath;
    AttributeSource _attributeSource;
};

// Gathers every attribute value of some elements: the lookup group of each, each group loaded once,
// then the changeable and custom values.
class AttributeLookupGroupLoader final : public AttributeJob {
public:
    using ResultCallback = std::function<void(LookupResult)>;
    using SingleResultCallback = std::function<void(const ElementIdentifier&, AttributeValues)>;

    AttributeLookupGroupLoader(SingleResultCallback resultAction, const ElementIdentifier& element,
                               AttributeSource source, bool includeCustomAttributes);
    AttributeLookupGroupLoader(ResultCallback resultAction, std::vector<ElementIdentifier> selectedObjectIds,
                               AttributeSource source, bool includeCustomAttributes,
                               bool supplementChangeableAttributes);

    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

private:
    explicit AttributeLookupGroupLoader(AttributeSource source);

    ResultCallback _resultAction;
    std::vector<ElementIdentifier> _selectedObjectIds;
    IAttributeKeyRepository& _attributeKeyRepository;
    std::shared_ptr<const model::ModelFilePathProvider> _modelFilePathProvider;
    AttributeSource _attributeSource;
    bool _includeCustomAttributes = false;
    ChangeableRepositories _additionalRepositories;
    model::elements::MasterElementStorage* _masterElementStorage = nullptr;
};

}  // namespace qzr::attributes
