#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeJob.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::attributes {

// Reads the package's default levels of the model hierarchy tree: the attribute names of the file
// "Data/activeAttributeConfiguration.csv", separated by "&", first level first. Each name is trimmed
// of white space and line breaks; names that are no key of the model (ignoring case) and repeats are
// dropped. A missing, unreadable or empty file gives an empty list.
class AttributeConfigurationLoader final : public AttributeJob {
public:
    using Callback = std::function<void(std::vector<std::string>)>;

    explicit AttributeConfigurationLoader(Callback resultAction);
    AttributeConfigurationLoader(Callback resultAction,
                                 std::shared_ptr<platform::IFileDownloaderFactory> fileDownloaderFactory,
                                 std::shared_ptr<const model::ModelFilePathProvider> modelFilePathProvider);

    core::Routine Execute() override;

    // The names of a configuration text, trimmed, in file order; empty pieces kept.
    static std::vector<std::string> SplitConfiguration(const std::string& text);

private:
    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<const model::ModelFilePathProvider> _modelFilePathProvider;
    Callback _resultAction;
};

}  // namespace qzr::attributes
