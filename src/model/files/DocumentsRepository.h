#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "model/files/AttributeSource.h"
#include "model/files/DocumentLinkCache.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::model {

// Loads the package's document links into the link caches at start-up: for the 3D objects the compiled
// mapping file, then the first links sheet found (XLS, XLSX, then text); for the P&ID elements the
// P&ID links sheet. Missing files are logged and skipped.
class DocumentsRepository {
public:
    DocumentsRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                        std::shared_ptr<const ModelFilePathProvider> paths,
                        std::shared_ptr<DocumentLinkCacheManager> caches);
    ~DocumentsRepository();
    DocumentsRepository(const DocumentsRepository&) = delete;
    DocumentsRepository& operator=(const DocumentsRepository&) = delete;

    // Registers the repository (without announcing it) and starts both loads on the job executor; each
    // load announces the repository when it ends, whatever its outcome.
    void Start();
    // A source other than Default and SorviPid is a base::ArgumentOutOfRangeError naming "source".
    core::Routine Load(AttributeSource source);

    static void LogFileStatus(const platform::IFileDownloader& downloader);

private:
    std::shared_ptr<platform::IFileDownloader> Download(const platform::RequestPath& path);

    std::shared_ptr<platform::IFileDownloaderFactory> _downloaders;
    std::shared_ptr<const ModelFilePathProvider> _paths;
    std::shared_ptr<DocumentLinkCacheManager> _caches;
    // The loads still under way stop when the repository goes.
    std::vector<core::RoutineHandle> _loads;
    bool _stopping = false;
};

}  // namespace qzr::model
