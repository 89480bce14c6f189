#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::attributes {

// Reads the attribute keys file of one source: an LZ4 stream holding one list of strings.
class AttributeKeysLoader final : public AttributeJob {
public:
    using Callback = std::function<void(bool success, std::vector<std::string> keys)>;

    // Takes the downloader factory and path provider from the service locator.
    AttributeKeysLoader(AttributeSource source, Callback callback);
    AttributeKeysLoader(AttributeSource source, Callback callback,
                        std::shared_ptr<platform::IFileDownloaderFactory> fileDownloaderFactory,
                        std::shared_ptr<const model::ModelFilePathProvider> modelFilePathProvider);

    core::Routine Execute() override;
    // Once finished without keys: what went wrong, naming the file.
    const std::string& Failure() const { return _failure; }

private:
    Callback _callback;
    std::string _failure;
    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<const model::ModelFilePathProvider> _modelFilePathProvider;
    AttributeSource _source;
};

}  // namespace qzr::attributes
