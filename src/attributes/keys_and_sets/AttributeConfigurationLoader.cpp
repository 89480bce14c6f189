/*
 * Downloads the active attribute configuration of a package and hands the usable names to a
 * callback. Execute is a routine that waits for the download, splits the text with
 * SplitConfiguration and lets the key repository of the default source drop unknown and repeated
 * names. The repository must know the package's keys by the time the download ends, as names are
 * checked against the keys it has then.
 */
#include "attributes/keys_and_sets/AttributeConfigurationLoader.h"

#include <optional>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

AttributeConfigurationLoader::AttributeConfigurationLoader(Callback resultAction)
    : AttributeConfigurationLoader(std::move(resultAction), AttributeServices::Downloaders(),
                                   AttributeServices::Paths()) {}

AttributeConfigurationLoader::AttributeConfigurationLoader(
    Callback resultAction, std::shared_ptr<platform::IFileDownloaderFactory> fileDownloaderFactory,
    std::shared_ptr<const model::ModelFilePathProvider> modelFilePathProvider)
    : _fileDownloaderFactory(std::move(fileDownloaderFactory)),
      _modelFilePathProvider(std::move(modelFilePathProvider)),
      _resultAction(std::move(resultAction)) {}

std::vector<std::string> AttributeConfigurationLoader::SplitConfiguration(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        // For the last name end is npos, and substr cuts the overlong count down to the rest of
        // the text. "Area& Unit" gives Area and Unit; "Area&" gives Area and an empty name, since
        // a start equal to the text's size is still valid for substr.
        const auto end = text.find('&', start);
        // A file saved with a line break after the last name still names that level.
        names.push_back(core::Utf8::Trim(std::string_view(text).substr(start, end - start)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return names;
}

core::Routine AttributeConfigurationLoader::Execute() {
    Running running(*this);
    auto& keys = AttributeServices::Keys()[AttributeSource::Default];
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(
        std::make_shared<platform::RequestPath>(_modelFilePathProvider->GetActiveAttributesConfigFileName()));
    while (!downloader->IsDone()) {
        // The raw pointer stays valid while the routine is suspended, because the downloader is a
        // local of the routine and lives in its frame.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    std::optional<std::string> text;
    const auto error = downloader->ErrorMessage();
    // An error message of nothing but white space counts as no error.
    if ((!error || core::Utf8::Trim(*error).empty()) && downloader->Buffer()) {
        text = downloader->Text();
    }
    core::Logger().Log("ActiveAttributeKeys file: " + text.value_or(std::string()));
    std::vector<std::string> names;
    if (text && !text->empty()) {
        names = keys.ExcludeInvalidActiveAttributes(SplitConfiguration(*text));
    }
    // Also reached after a failed download or an empty file, so the receiver gets an empty list
    // instead of waiting for an answer.
    if (_resultAction) {
        _resultAction(std::move(names));
    }
}

}  // namespace qzr::attributes
