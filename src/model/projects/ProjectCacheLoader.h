#pragma once

// Copies a model package to a folder of the device, file by file: first the files that describe the
// package, then the node, attribute, texture, drawing and document files derived from them, four
// downloads at a time. The map from each URL to its stored file is written last, so a copy without it
// is never complete.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "model/files/AttributeSource.h"
#include "model/projects/CacheOptions.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::platform {
class CacheFileMapper;
class IFileDownloaderFactory;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::model::projects {

class CacheFileWriter;

class ProjectCacheLoader {
public:
    using PathList = std::vector<std::shared_ptr<platform::RequestPath>>;

    ProjectCacheLoader(std::string url, std::string targetDirectory,
                       std::shared_ptr<ModelFilePathProvider> modelFilePathProvider,
                       std::shared_ptr<platform::IFileDownloaderFactory> downloaderFactory);
    ~ProjectCacheLoader();

    // The whole save; Progress() after each step is the fraction done, 0 to 1. Raises when a required file
    // cannot be downloaded or a needed list cannot be derived. Runs once.
    core::Routine Load(CacheOptions options);
    float Progress() const { return _progress; }

    // The normal form of a project location: scheme added, "#" escaped, an absolute address with one
    // final "/".
    static std::string ConvertToDownloadUrl(const std::string& pathToLoad);

    // The material file that an additional object's OBJ lines name, none without a "mtllib" line.
    static std::optional<std::string> ObjMaterialFile(const std::vector<std::string>& lines);

    // The lists derived from package files (also used by tests of the plan).
    PathList CollectOctreeNodeLinks(const shared::ChunkedData& octree) const;
    PathList CollectAttributeSetLinks(const shared::ChunkedData& mapping, AttributeSource source) const;
    PathList CollectAttributeLookupGroupFileLinks(const shared::ChunkedData& mapping,
                                                  AttributeSource source) const;
    PathList CollectDrawingLinks(const shared::ChunkedData& mapping) const;
    PathList CollectDocumentLinks(const shared::ChunkedData& mapping) const;
    PathList CollectSorviPidLinks(const shared::ChunkedData& mapping) const;
    PathList CollectColorFileLinks(const shared::ChunkedData& index) const;
    PathList CollectTexturedPlanesConfigurationFiles(const shared::ChunkedData& index) const;
    PathList CollectTexturedPlanesPdfFiles(const shared::ChunkedData& index) const;
    PathList CollectTextureMappingLinks(const shared::ChunkedData& index) const;
    PathList CollectObjectFileLinks(const shared::ChunkedData& index) const;
    PathList CollectDrawingTemplates(const shared::ChunkedData& index) const;

private:
    struct Download {
        std::shared_ptr<platform::RequestPath> Path;
        shared::ChunkedData Data;
    };
    using Table = std::vector<Download>;

    // A list of files to download, each advancing the progress by PercentagePerUrl; with a table, each
    // file's bytes are kept in it for the lists derived from them. A required file (IgnoreErrors false)
    // that cannot be downloaded ends the copy.
    struct Batch {
        const PathList* Urls;
        bool IgnoreErrors;
        float PercentagePerUrl;
        Table* Values;
    };
    // Downloads the lists into the cache, one after the other through the same four connections, so
    // that no connection waits for the end of a list.
    core::Routine DownloadAndReturnValues(std::vector<Batch> batches);
    // The material files that the downloaded additional objects' OBJ files name, as optional files.
    PathList CollectAdditionalObjectMaterialFileLinks(const Table& additionalObjects) const;
    void StoreDownloadedFile(const std::string& fileUrl, const shared::ChunkedData& data);
    static bool HasSuccessfullyDownloaded(const Table& table, std::size_t index);
    static Table MakeTable(const PathList& paths);

    std::string _url;
    std::string _downloadUrl;
    std::string _targetDirectory;
    std::shared_ptr<ModelFilePathProvider> _filePathProvider;
    std::shared_ptr<platform::IFileDownloaderFactory> _downloaderFactory;
    std::shared_ptr<platform::CacheFileMapper> _cacheFileMapper;
    // Stores the downloaded files off the main thread; goes first, waiting for its worker.
    std::unique_ptr<CacheFileWriter> _writer;
    // The folder the last stored file went into, made by then.
    std::filesystem::path _madeFolder;
    // The paths retried once, held so that no later path can take a freed one's address.
    std::set<std::shared_ptr<platform::RequestPath>> _retryUrls;
    float _progress = 0.0f;
    bool _started = false;
};

}  // namespace qzr::model::projects
