#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::model {

class ModelFilePathProvider;

// The package's list of additional object files (its objects index file), loaded once when the component
// starts. It registers itself in the service locator at once and announces itself to the initialization
// observer when the load has ended, loaded or failed; waiting components then read `Initialized` or
// `Error`.
class ObjectRepository final : public engine::Component {
public:
    // `downloaders` and `paths`: the open package's (none: the list cannot be read, which the load reports).
    ObjectRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                     std::shared_ptr<const ModelFilePathProvider> paths);

    bool Initialized() const { return _initialized; }
    bool Error() const { return _error; }
    // One entry per line of the index file that is not empty or white space, as written, in file order.
    const std::vector<std::string>& ObjectFiles() const { return _objectFiles; }

    // The lines of an index text that are not empty or white space; lines end at "\r\n", "\n" or "\r".
    static std::vector<std::string> ReadObjectFiles(const std::string& text);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine Load();

    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<const ModelFilePathProvider> _paths;
    bool _initialized = false;
    bool _error = false;
    std::vector<std::string> _objectFiles;
};

}  // namespace qzr::model
