/*
 * Runs a package copy as one resumable routine. Load fetches the index files into tables, hands
 * their bytes to the Collect methods, which turn them into further paths, and passes the resulting
 * lists back to DownloadAndReturnValues. Finished bytes go through StoreDownloadedFile, which
 * enters the URL in the cache map and gives the data to the writer. Load and the download routine
 * share the progress, the set of retried paths and the writer, whose errors show up later and are
 * therefore polled. The order is fixed: indexes before derived lists, writes finished before the
 * map is saved.
 */
#include "model/projects/ProjectCacheLoader.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Extensions.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ModelInfoDeserializer.h"
#include "model/files/ZipUtils.h"
#include "model/ids/NodeIdentifier.h"
#include "model/projects/CacheFileWriter.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/DrawingMappingMessages.h"
#include "model/schema/TextureMessages.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "platform/cache/CacheFileMapper.h"
#include "shared/uri/PathHelper.h"

namespace qzr::model::projects {

namespace {

// Counts across all the lists of one download call, not for each list. A retry stays within the
// limit because it takes the place of the download that just failed.
constexpr std::size_t MaxDownloadsInFlight = 4;

using Path = std::shared_ptr<platform::RequestPath>;

// Each call gives a new pointer, and the tables and the retry set compare pointers, not addresses.
// Two calls for the same file therefore make two separate entries.
Path Make(platform::RequestPath path) {
    return std::make_shared<platform::RequestPath>(std::move(path));
}

// Null data gives an empty string, not an error, and the bytes are taken over without any change
// of encoding. Callers that must tell a missing file from an empty one have to check before this.
std::string Text(const shared::ChunkedData& data) {
    if (!data) {
        return {};
    }
    const auto bytes = data->ToArray();
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const shared::ChunkedData& data) {
    std::vector<std::string> lines;
    for (std::string& line : core::Extensions::GetTextLines(Text(data))) {
        lines.push_back(std::move(line));
    }
    return lines;
}

// Null data raises here instead of giving an empty message. For a needed list that ends the copy;
// for a list collected through addGuarded in Load it is logged and the copy goes on.
template <class T>
T ExtractMessage(const shared::ChunkedData& data) {
    if (!data) {
        throw base::ArgumentNullError("data");
    }
    return ZipUtils::Extract<T>(std::make_shared<shared::ChunkedStream>(data));
}

// Names from package data become paths below the package; a name that would leave it (an absolute
// address, "..", a scheme) is dropped with a warning, so that a package can never make the copy read local
// files or other hosts.
bool IsPackageName(std::string_view name) {
    if (shared::PathHelper::IsSafeRelativePath(name)) {
        return true;
    }
    core::Logger().LogWarning("Ignoring a file name outside the package: " + std::string(name));
    return false;
}

}  // namespace

// The parameters are moved into the members, so whatever comes later must read the members. The
// download address is computed from _url, which holds only because _url is declared before
// _downloadUrl: members are initialised in the order of their declaration.
ProjectCacheLoader::ProjectCacheLoader(std::string url, std::string targetDirectory,
                                       std::shared_ptr<ModelFilePathProvider> modelFilePathProvider,
                                       std::shared_ptr<platform::IFileDownloaderFactory> downloaderFactory)
    : _url(std::move(url)),
      _downloadUrl(ConvertToDownloadUrl(_url)),
      _targetDirectory(std::move(targetDirectory)),
      _filePathProvider(std::move(modelFilePathProvider)),
      _downloaderFactory(std::move(downloaderFactory)),
      _cacheFileMapper(std::make_shared<platform::CacheFileMapper>()),
      _writer(std::make_unique<CacheFileWriter>()) {
    _cacheFileMapper->InitFileMapper(_targetDirectory);
}

// Defined here because the header only forward-declares CacheFileWriter, and a unique_ptr needs
// the complete type to delete it.
ProjectCacheLoader::~ProjectCacheLoader() = default;

std::optional<std::string> ProjectCacheLoader::ObjMaterialFile(const std::vector<std::string>& lines) {
    // As the OBJ reader takes it: lines that begin with "mtllib " exactly, split at spaces without the
    // empty pieces; the last such line names the file.
    std::optional<std::string> material;
    for (const std::string& line : lines) {
        if (line.rfind("mtllib ", 0) != 0) {
            continue;
        }
        std::vector<std::string> tokens;
        std::size_t start = 0;
        while (start <= line.size() && tokens.size() < 2) {
            // At the last piece find returns npos, which min cuts down to the line's length; start
            // then becomes length + 1 and ends the loop. An empty piece between two spaces has end
            // equal to start and is not stored: "mtllib  a.mtl b.mtl" gives "mtllib" and "a.mtl",
            // and the loop stops at two pieces.
            const std::size_t end = std::min(line.find(' ', start), line.size());
            if (end > start) {
                tokens.push_back(line.substr(start, end - start));
            }
            start = end + 1;
        }
        // A later line replaces the result even when it names nothing: "mtllib a.mtl" followed by
        // a bare "mtllib " gives no material file.
        material = tokens.size() > 1 ? std::optional<std::string>(tokens[1]) : std::nullopt;
    }
    return material;
}

std::string ProjectCacheLoader::ConvertToDownloadUrl(const std::string& pathToLoad) {
    std::string url = shared::PathHelper::AddUriProtocol(pathToLoad);
    // The test for an empty string must come first, since back() on one is undefined. Either kind
    // of slash counts as a final separator, so no second one is added behind a backslash.
    if (!url.empty() && url.back() != '/' && url.back() != '\\') {
        url += '/';
    }
    return shared::PathHelper::ConvertPathToAbsolutePath(url, shared::PathType::Folder);
}

// Rows keep the order of the paths, which lets Load read them by position. Data stays null until a
// download succeeds, and each row shares its pointer with the list, which is how the finished
// download finds its row.
ProjectCacheLoader::Table ProjectCacheLoader::MakeTable(const PathList& paths) {
    Table table;
    for (const auto& path : paths) {
        table.push_back({path, nullptr});
    }
    return table;
}

// False for an index past the end, for a file that failed (its data is still null) and for a file
// of zero bytes, so callers may use the row's data without further checks once this is true.
bool ProjectCacheLoader::HasSuccessfullyDownloaded(const Table& table, std::size_t index) {
    return index < table.size() && table[index].Data && table[index].Data->Length > 0;
}

void ProjectCacheLoader::StoreDownloadedFile(const std::string& fileUrl, const shared::ChunkedData& data) {
    // The first download of a URL wins. A second one is dropped before it reaches the map or the
    // writer, so two writes to the same mapped file are not queued.
    if (_cacheFileMapper->Contains(fileUrl)) {
        core::Logger().LogWarning("Multiple cache downloads for the same file: " + fileUrl);
        return;
    }
    // The URL enters the map before its bytes are on disk. That is why Load waits for the writer
    // and checks it for failure before it saves the map.
    const std::filesystem::path file = _cacheFileMapper->AddUrlToMapping(fileUrl);
    // Every file of a copy goes into the same folder: it is made once, not asked after for every file.
    if (file.parent_path() != _madeFolder) {
        // Raises when the folder cannot be made, and does so before _madeFolder changes, so a
        // folder that failed is not remembered as made.
        std::filesystem::create_directories(file.parent_path());
        _madeFolder = file.parent_path();
    }
    _writer->Store(file, data);
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectAdditionalObjectMaterialFileLinks(
    const Table& additionalObjects) const {
    PathList links;
    for (const auto& entry : additionalObjects) {
        if (!entry.Data || entry.Data->Length == 0) {
            continue;
        }
        // The try stands inside the loop, so an object file that cannot be read costs only its own
        // material file and the other objects still get theirs.
        try {
            const auto material = ObjMaterialFile(Lines(entry.Data));
            if (material && IsPackageName(*material)) {
                std::string url = entry.Path->Url;
                // The material file is looked for beside its object: "objects/pump.obj" naming
                // "pump.mtl" gives "objects/pump.mtl". Without any slash rfind returns npos, npos
                // + 1 wraps to 0, and the material name stands alone.
                url = url.substr(0, url.rfind('/') + 1) + *material;
                links.push_back(Make(_filePathProvider->AsOptionalConfig(url)));
            }
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    }
    return links;
}

// The batches are taken by value because the routine is suspended between downloads and must own
// them. The lists and tables they point to belong to the caller and must live until this routine
// ends; Load keeps them in its own frame for that time.
core::Routine ProjectCacheLoader::DownloadAndReturnValues(std::vector<Batch> batches) {
    using Downloader = std::shared_ptr<platform::IFileDownloader>;
    // Of points into the batches vector, which must not grow or shrink while downloads run.
    struct Flying {
        Downloader Download;
        const Batch* Of;
    };
    std::vector<Flying> running;
    struct Ended {
        Flying Download;
        bool Retry;
    };
    std::vector<Ended> done;
    // The lists go out one after the other through the same four connections.
    std::size_t nextBatch = 0, next = 0;
    // Used for first attempts and retries alike. A retry gets a new downloader but the same path
    // pointer and batch, so its result still finds its table row and its error rule.
    const auto start = [&](const Path& path, const Batch* of) {
        auto downloader = _downloaderFactory->Create();
        downloader->Init(path);
        running.push_back({std::move(downloader), of});
    };
    while (true) {
        // The ended downloads leave the flight first, and the next ones (a retry of a failed one among
        // them) go out before the ended ones are stored: the connections never wait for the disk.
        std::erase_if(running, [&](const Flying& flying) {
            const Downloader& downloader = flying.Download;
            if (!downloader->IsDone()) {
                return false;
            }
            const Path path = downloader->Path();
            // A failed path gets one more attempt, except after a 404, where the server has
            // answered that the file is not there. A 500 is retried once; when the second attempt
            // fails too, the path is already in the set and the failure counts.
            const bool retry =
                downloader->ErrorMessage() && downloader->ResponseCode() != 404 && !_retryUrls.contains(path);
            // The entry is copied out because the one in running is about to be erased; the copied
            // shared pointer keeps the downloader and its buffer alive until the file is stored.
            done.push_back({flying, retry});
            return true;
        });
        // Retries start here and not inside the erase above, because start appends to running and
        // must not change the vector while it is being erased from.
        for (const auto& [flying, retry] : done) {
            if (retry) {
                _retryUrls.insert(flying.Download->Path());
                start(flying.Download->Path(), flying.Of);
            }
        }
        // A list that is used up, or empty from the start, moves on to the next one without taking
        // a slot. With lists of 5 and 8 files the first pass starts files 1 to 4; once two of them
        // end, the fifth file and the first of the second list go out together.
        while (running.size() < MaxDownloadsInFlight && nextBatch < batches.size()) {
            if (next < batches[nextBatch].Urls->size()) {
                start((*batches[nextBatch].Urls)[next++], &batches[nextBatch]);
            } else {
                ++nextBatch;
                next = 0;
            }
        }
        for (const auto& [flying, retry] : done) {
            // This attempt has no final result: the new download started above will bring the data
            // or the error.
            if (retry) {
                continue;
            }
            const Downloader& downloader = flying.Download;
            const Path path = downloader->Path();
            if (!downloader->ErrorMessage()) {
                // Only lists with a table keep their bytes after storing. Rows are matched by path
                // pointer, so the order in which downloads end does not matter.
                if (flying.Of->Values != nullptr) {
                    for (auto& entry : *flying.Of->Values) {
                        if (entry.Path == path) {
                            entry.Data = downloader->Buffer();
                        }
                    }
                }
                StoreDownloadedFile(downloader->Url(), downloader->Buffer());
            } else if (!flying.Of->IgnoreErrors) {
                // Reached for a required file after its second failure, or at once for a 404. The
                // exception leaves the routine, so no further file of any list is started. A
                // failed optional file passes by and leaves its table row null.
                throw base::IOError("Error downloading file " + path->ToString() + ": " +
                                    downloader->ErrorMessage().value_or(""));
            }
            if (!_retryUrls.contains(path)) {
                _progress += flying.Of->PercentagePerUrl;
            }
        }
        // Must be emptied before the wait: it holds the finished downloaders with their buffers,
        // and entries left in it would be handled again on the next pass.
        done.clear();
        // Storing happens away from this routine, so a disk error cannot be raised where the file
        // is handed over. Asking on each pass stops the copy early instead of downloading the rest
        // for nothing.
        if (const auto failure = _writer->Failure()) {
            throw base::IOError(*failure);
        }
        // The lists are used up as well at this point, because the free slots were refilled
        // earlier in the same pass. When all lists are empty the routine ends here on its first
        // pass, without waiting.
        if (running.empty()) {
            co_return;
        }
        // Until a download ends (the transport's news wakes the frames) or the writer fails.
        co_yield core::WaitUntil{[&running, writer = _writer.get()] {
            // The reference to running stays valid during the wait because the vector lives in the
            // suspended routine's frame. The writer is asked too, so that a disk error does not
            // have to wait for a slow download to end.
            return std::any_of(running.begin(), running.end(),
                               [](const Flying& flying) { return flying.Download->IsDone(); }) ||
                   writer->Failure().has_value();
        }};
    }
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectOctreeNodeLinks(
    const shared::ChunkedData& octree) const {
    if (!octree) {
        throw base::ArgumentNullError("octree");
    }
    // The vector keeps the order in which nodes are first met, and the set rejects repeats, so a
    // node used by several objects is downloaded once.
    std::vector<streaming::NodeIdentifier> nodes;
    std::unordered_set<streaming::NodeIdentifier> seen;
    auto add = [&](streaming::NodeIdentifier node) {
        if (seen.insert(node).second) {
            nodes.push_back(node);
        }
    };
    auto stream = ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(octree));
    // Deserialize fills these four, but only the object callback matters for the links; their
    // values are not read here.
    SerializationModel::Vector3D translation;
    math::types::Bounds bounds;
    std::optional<ModelInfoDeserializer::AspectTable> aspects;
    std::optional<std::vector<float>> raster;
    ModelInfoDeserializer::Deserialize(
        *stream,
        [&](const SerializationModel::ObjectInfo& object) {
            for (const auto& part : object.Parts) {
                if (const auto* mesh = dynamic_cast<const SerializationModel::MeshPartInfo*>(part.get())) {
                    // For a mesh each level of detail has its own node id: ids 12 and 15 give node
                    // 12 at level 0 and node 15 at level 1.
                    for (std::size_t i = 0; i < mesh->LodInfos.size(); ++i) {
                        add(streaming::NodeIdentifier(mesh->LodInfos[i].NodeId, streaming::NodeType::Mesh,
                                                      static_cast<std::int32_t>(i)));
                    }
                } else if (const auto* shape =
                               dynamic_cast<const SerializationModel::ProceduralPartInfo*>(part.get())) {
                    // A procedural part has one node id for all its levels, and the level list
                    // only supplies the count: id 7 with three levels gives node 7 at levels 0, 1
                    // and 2.
                    for (std::size_t i = 0; i < shape->LodInfos.size(); ++i) {
                        add(streaming::NodeIdentifier(shape->NodeId, streaming::NodeType::Procedural,
                                                      static_cast<std::int32_t>(i)));
                    }
                } else if (!part) {
                    // A null or unknown part ends the copy, since this list is collected without a
                    // guard. Skipping the part would leave the copy without its node files and
                    // with no sign of it. A new part type therefore needs its own branch here.
                    throw base::NotSupportedError("Unknown type null");
                } else {
                    // Through a reference to the object typeid gives the part's actual type;
                    // applied to the pointer it would only name the pointer type.
                    const auto& unknown = *part;
                    throw base::NotSupportedError(std::string("Unknown type ") + typeid(unknown).name());
                }
            }
        },
        translation, bounds, aspects, raster);
    stream->Close();
    PathList links;
    for (const auto& node : nodes) {
        links.push_back(Make(_filePathProvider->GetOctreeNodeFilePath(node)));
    }
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectAttributeSetLinks(const shared::ChunkedData& mapping,
                                                                          AttributeSource source) const {
    const auto message = ExtractMessage<SerializationModel::AttributeSetMapping>(mapping);
    PathList links;
    // Several names may share one number, and the file depends on the number alone: names mapped
    // to 3, 3 and 5 give two files, 3 and 5.
    std::unordered_set<std::int32_t> seen;
    for (const auto& [name, number] : message.AttributeSetLookup) {
        if (seen.insert(number).second) {
            links.push_back(Make(_filePathProvider->GetAttributeSetFilePath(source, number)));
        }
    }
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectAttributeLookupGroupFileLinks(
    const shared::ChunkedData& mapping, AttributeSource source) const {
    const auto message = ExtractMessage<SerializationModel::AttributeLookupGroupMapping>(mapping);
    PathList links;
    // The files are numbered by position and the bounds themselves are not read: three entries
    // give files 0, 1 and 2.
    for (std::size_t i = 0; i < message.AttributeFileBounds.size(); ++i) {
        links.push_back(
            Make(_filePathProvider->GetAttributeLookupGroupFilePath(source, static_cast<std::int32_t>(i))));
    }
    return links;
}

namespace {

// Takes any message with a Drawings list whose elements have an optional FileName, which lets both
// mapping types share it. Null elements, missing names and names refused by IsPackageName are
// passed over. Repeated names are passed on again.
template <class Mapping, class Each>
void ForEachDrawing(const Mapping& mapping, Each each) {
    for (const auto& element : mapping.Drawings) {
        if (element && element->FileName && IsPackageName(*element->FileName)) {
            each(*element->FileName);
        }
    }
}

}  // namespace

ProjectCacheLoader::PathList ProjectCacheLoader::CollectDrawingLinks(
    const shared::ChunkedData& mapping) const {
    PathList links;
    // The extracted message is a temporary that lives until this whole call ends, so the name
    // references are valid inside the callback but must not be kept beyond it.
    ForEachDrawing(ExtractMessage<SerializationModel::DrawingObjectMapping>(mapping),
                   [&](const std::string& name) {
                       links.push_back(Make(_filePathProvider->GetDrawingPdfFilePath(name)));
                       links.push_back(Make(_filePathProvider->GetDrawingXmlFilePath(name)));
                   });
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectDocumentLinks(
    const shared::ChunkedData& mapping) const {
    PathList links;
    // Documents use the same message type as drawings but have only a PDF each, so one element
    // gives one link here and two for a drawing.
    ForEachDrawing(ExtractMessage<SerializationModel::DrawingObjectMapping>(mapping),
                   [&](const std::string& name) {
                       links.push_back(Make(_filePathProvider->GetDocumentPdfFilePath(name)));
                   });
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectSorviPidLinks(
    const shared::ChunkedData& mapping) const {
    PathList links;
    ForEachDrawing(ExtractMessage<SerializationModel::SorviPidDrawingObjectMapping>(mapping),
                   [&](const std::string& name) {
                       links.push_back(Make(_filePathProvider->GetSorviPidSvgFilePath(name)));
                   });
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectColorFileLinks(
    const shared::ChunkedData& index) const {
    PathList links;
    for (const auto& line : Lines(index)) {
        if (IsPackageName(line)) {
            links.push_back(Make(_filePathProvider->GetColorFilePath(line)));
        }
    }
    return links;
}

// Reads the same index as CollectTexturedPlanesPdfFiles: one line names both a configuration file
// and a PDF. A refused name is therefore logged once by each method.
ProjectCacheLoader::PathList ProjectCacheLoader::CollectTexturedPlanesConfigurationFiles(
    const shared::ChunkedData& index) const {
    PathList links;
    for (const auto& line : Lines(index)) {
        if (IsPackageName(line)) {
            links.push_back(Make(_filePathProvider->GetTexturedPlanesConfigurationFilePath(line)));
        }
    }
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectTexturedPlanesPdfFiles(
    const shared::ChunkedData& index) const {
    PathList links;
    for (const auto& line : Lines(index)) {
        if (IsPackageName(line)) {
            links.push_back(Make(_filePathProvider->GetTexturedPlanesPdfFilePath(line)));
        }
    }
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectTextureMappingLinks(
    const shared::ChunkedData& index) const {
    PathList links;
    for (const auto& texture : ExtractMessage<SerializationModel::TextureInfoCollection>(index).Textures) {
        for (const auto& lod : texture.LodInfos) {
            // Levels may be null and are skipped: a texture with levels 4, null and 9 gives two
            // files.
            if (lod) {
                links.push_back(Make(_filePathProvider->GetTextureFilePath(lod->FileId)));
            }
        }
    }
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectObjectFileLinks(
    const shared::ChunkedData& index) const {
    PathList links;
    for (const auto& line : Lines(index)) {
        if (IsPackageName(line)) {
            links.push_back(Make(_filePathProvider->GetObjectFilePath(line)));
        }
    }
    return links;
}

ProjectCacheLoader::PathList ProjectCacheLoader::CollectDrawingTemplates(
    const shared::ChunkedData& index) const {
    PathList links;
    const std::string text = Text(index);
    // A missing or empty index means no templates and is no error. It must be caught before
    // parsing, because an empty text is not valid JSON and would raise below.
    if (text.empty()) {
        return links;
    }
    // With exceptions turned off the parser returns a discarded value for bad input, so the error
    // raised below can name the index file.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        throw base::FormatError("The drawing templates index " +
                                _filePathProvider->GetDrawingTemplatesIndexFile().Url + " is no JSON");
    }
    // Valid JSON of another shape, such as a single object, gives an empty list; only text that
    // cannot be parsed raises.
    if (!json.is_array()) {
        return links;
    }
    for (const auto& entry : json) {
        // The order of the tests matters: reading a missing key from a constant object is
        // undefined, so contains comes before the index operator, and get would raise for a value
        // that is not a string.
        if (entry.is_object() && entry.contains("BorderFile") && entry["BorderFile"].is_string()) {
            const std::string border = entry["BorderFile"].get<std::string>();
            if (IsPackageName(border)) {
                links.push_back(Make(_filePathProvider->GetDrawingTemplatesSvgFilePath(border)));
            }
        }
    }
    return links;
}

core::Routine ProjectCacheLoader::Load(CacheOptions options) {
    // The progress, the retried paths and the cache map carry over from a run and are not reset,
    // so a second one would start from stale state. The flag also stays set after a failed run: a
    // new attempt needs a new loader.
    if (_started) {
        throw base::InvalidOperationError("A project cache loader runs once");
    }
    _started = true;
    const ModelFilePathProvider& paths = *_filePathProvider;
    core::Logger().Log("Cache input path: " + _url + "\nCache download url: " + _downloadUrl);

    // The files that describe the package; without any of them there is no copy.
    core::Logger().Log("Start Priority Downloads");
    // The positions are used below: row 1 is the octree, row 3 the lookup group mapping and row 4
    // the attribute set mapping. New entries belong at the end. Rows 0 and 2 are only copied.
    const PathList priority = {Make(paths.GetProjectInfoFilePath()), Make(paths.GetOctreeFilePath()),
                               Make(paths.GetAttributeKeysFilePath(AttributeSource::Default)),
                               Make(paths.GetAttributeLookupGroupMappingFileName(AttributeSource::Default)),
                               Make(paths.GetAttributeSetMappingFileName(AttributeSource::Default))};
    Table priorityDownloads = MakeTable(priority);

    // The optional files that describe the package follow in the same flight.
    enum Optional : std::size_t { Colors, TexturedPlanes, Textures };
    // The order must match the enum above, whose values 0 to 2 index the table made from this
    // list.
    PathList optionalPriority = {Make(paths.GetColorsIndexFile()), Make(paths.GetTexturedPlanesIndexFile()),
                                 Make(paths.GetTextureMappingFileName())};
    // Zero is not a marker for "absent", as it is also the position of the colors index. Each of
    // these may be read only under the option that sets it.
    std::size_t pidKeys = 0, drawingTemplates = 0, objectsIndex = 0;
    if (options.Drawings) {
        // With the three entries above this is 3, so the lookup group mapping (+1) is row 4, the
        // attribute set mapping (+2) row 5, the three drawing and PDF mappings (+4 to +6) rows 7
        // to 9, and the templates index row 10. The offsets used below depend on this order of the
        // pushes.
        pidKeys = optionalPriority.size();
        optionalPriority.push_back(Make(paths.GetAttributeKeysFilePath(AttributeSource::SorviPid)));
        optionalPriority.push_back(
            Make(paths.GetAttributeLookupGroupMappingFileName(AttributeSource::SorviPid)));
        optionalPriority.push_back(Make(paths.GetAttributeSetMappingFileName(AttributeSource::SorviPid)));
        optionalPriority.push_back(Make(paths.GetSorviPidObjectMappingFilePath()));
        optionalPriority.push_back(Make(paths.GetSorviPidDrawingMappingFilePath()));
        optionalPriority.push_back(Make(paths.GetDrawingMappingFilePath()));
        optionalPriority.push_back(Make(paths.GetPdfMappingFilePath()));
        drawingTemplates = optionalPriority.size();
        optionalPriority.push_back(Make(paths.GetDrawingTemplatesIndexFile()));
    }
    if (options.AdditionalObjects) {
        objectsIndex = optionalPriority.size();
        optionalPriority.push_back(Make(paths.GetObjectsIndexFile()));
    }
    // Made only after the last push, so that every optional path has a row.
    Table optionalPriorityDownloads = MakeTable(optionalPriority);
    std::vector<Batch> describing;
    // The required files share 0.06 of the progress, 0.012 for each of the five, and the optional
    // ones share 0.02, so this phase ends at about 0.08 at most.
    describing.push_back({&priority, false, 0.06f / priority.size(), &priorityDownloads});
    describing.push_back(
        {&optionalPriority, true, 0.02f / optionalPriority.size(), &optionalPriorityDownloads});
    co_yield DownloadAndReturnValues(std::move(describing));

    // The long lists, derived from what arrived.
    core::Logger().Log("Priority downloads done. Collecting additional files");
    // These collectors run without a guard and without a test for missing data: a required file
    // that failed has already raised inside the download routine, and a list that cannot be
    // derived must end the copy.
    PathList needed;
    core::Logger().Log("Add OctreeNodeLinks");
    for (auto& path : CollectOctreeNodeLinks(priorityDownloads[1].Data)) {
        needed.push_back(std::move(path));
    }
    core::Logger().Log("Add AttributeSetLinks");
    for (auto& path : CollectAttributeSetLinks(priorityDownloads[4].Data, AttributeSource::Default)) {
        needed.push_back(std::move(path));
    }
    core::Logger().Log("Add AttributeLookupGroupFileLinks");
    for (auto& path :
         CollectAttributeLookupGroupFileLinks(priorityDownloads[3].Data, AttributeSource::Default)) {
        needed.push_back(std::move(path));
    }
    needed.push_back(Make(paths.GetAttributeStringStoreFilePath()));
    needed.push_back(Make(paths.GetObjectGuidStoreFilePath()));

    PathList optional;
    // The paths are taken by value because the elements of an initializer list are constant; the
    // copy can then be moved into Make.
    for (auto path : {paths.GetActiveAttributesConfigFileName(),
                      paths.GetDefaultConfigFile(),
                      paths.GetVolumeConfigFile(),
                      paths.GetVolumeConfigFileXlsx(),
                      paths.GetWorkcardFileXlsx(),
                      paths.GetDefaultLinksExcelFile(),
                      paths.GetDefaultLinksExcelFileXlsx(),
                      paths.GetDefaultLinksFile(),
                      paths.GetDefaultLinksMappingFile(),
                      paths.GetSorviPidDefaultLinksExcelFile(),
                      paths.GetSorviPidDefaultLinksExcelFileXlsx(),
                      paths.GetSorviPidDefaultLinksFile(),
                      paths.GetReportDefinitionFile(),
                      paths.GetReportDefinitionFileXlsx(),
                      paths.GetSorviPidReportDefinitionFile(),
                      paths.GetSorviPidReportDefinitionFileXlsx(),
                      paths.GetDefaultPackagesFile(),
                      paths.GetDefaultPackagesFileXlsx(),
                      paths.GetPanoramaMappingFileName(),
                      paths.GetAuthenticationConfigFile(),
                      paths.GetAuthenticationCheckPath(),
                      paths.GetCustomAttributeFile(),
                      paths.GetCustomAttributeFileXlsx(),
                      paths.GetSorviPidCustomAttributeFile(),
                      paths.GetSorviPidCustomAttributeFileXlsx(),
                      paths.GetCustomAttributeDefaultDataFile(),
                      paths.GetSorviPidCustomAttributeDefaultDataFile(),
                      paths.GetDefaultFilesFile(),
                      paths.GetModelTextureCollectionFileName(),
                      paths.GetPictureMappingFileName(),
                      paths.GetDrawingSearchIndexMappingFileName(),
                      paths.GetDocumentSearchIndexMappingFileName()}) {
        optional.push_back(Make(std::move(path)));
    }
    for (auto& path : paths.GetProjectMessageImageFiles()) {
        optional.push_back(Make(std::move(path)));
    }
    for (const std::string name : {"workcardMenuIcon", "workcardTabHeader"}) {
        // Every possible path for the name is tried. Those the package does not have fail as
        // optional files and do not stop the copy.
        for (const auto& file : paths.GetAllPossibleFilePaths(&name)) {
            optional.push_back(Make(paths.AsOptionalConfig(file)));
        }
    }

    // Optional lists: an error cuts only that list short.
    auto addGuarded = [&](const char* text, std::size_t index, auto collect) {
        if (!HasSuccessfullyDownloaded(optionalPriorityDownloads, index)) {
            return;
        }
        core::Logger().Log(text);
        try {
            // The collector builds its whole list before the first path is added, so when it
            // raises, nothing from that index is added and the lists gathered earlier stay as they
            // were.
            for (auto& path : collect(optionalPriorityDownloads[index].Data)) {
                optional.push_back(std::move(path));
            }
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    };
    if (options.Drawings) {
        addGuarded("Add SorviAttributeSetLinks", pidKeys + 2, [&](const shared::ChunkedData& d) {
            return CollectAttributeSetLinks(d, AttributeSource::SorviPid);
        });
        addGuarded("Add SorviAttributeLookupGroupFileLinks", pidKeys + 1, [&](const shared::ChunkedData& d) {
            return CollectAttributeLookupGroupFileLinks(d, AttributeSource::SorviPid);
        });
        addGuarded("Add DrawingLinks", pidKeys + 5,
                   [&](const shared::ChunkedData& d) { return CollectDrawingLinks(d); });
        addGuarded("Add PDFDocumentLinks", pidKeys + 6,
                   [&](const shared::ChunkedData& d) { return CollectDocumentLinks(d); });
        addGuarded("Add SorviPIDLinks", pidKeys + 4,
                   [&](const shared::ChunkedData& d) { return CollectSorviPidLinks(d); });
    }
    addGuarded("Add ColorFileLinks", Colors,
               [&](const shared::ChunkedData& d) { return CollectColorFileLinks(d); });
    addGuarded("Add textured planes", TexturedPlanes, [&](const shared::ChunkedData& d) {
        // Both lists come from one index and are returned together, so an error in either one
        // drops both.
        auto links = CollectTexturedPlanesConfigurationFiles(d);
        for (auto& pdf : CollectTexturedPlanesPdfFiles(d)) {
            links.push_back(std::move(pdf));
        }
        return links;
    });
    addGuarded("Add TextureMappingLinks", Textures,
               [&](const shared::ChunkedData& d) { return CollectTextureMappingLinks(d); });

    // The names of the material files stand inside the object files, so the objects need a
    // download phase of their own before the final lists are complete.
    if (options.AdditionalObjects && HasSuccessfullyDownloaded(optionalPriorityDownloads, objectsIndex)) {
        core::Logger().Log("Add additional objects");
        const PathList objects = CollectObjectFileLinks(optionalPriorityDownloads[objectsIndex].Data);
        Table objectDownloads = MakeTable(objects);
        // Keeps the share from being divided by zero. With no objects the table is empty too, and
        // the loop below adds nothing.
        if (!objects.empty()) {
            std::vector<Batch> objectBatch;
            // An object that fails is ignored and leaves its row null, which the material
            // collector skips.
            objectBatch.push_back({&objects, true, 0.01f / objects.size(), &objectDownloads});
            co_yield DownloadAndReturnValues(std::move(objectBatch));
        }
        for (auto& material : CollectAdditionalObjectMaterialFileLinks(objectDownloads)) {
            optional.push_back(std::move(material));
        }
    }
    if (options.Drawings) {
        addGuarded("Add Drawing templates", drawingTemplates,
                   [&](const shared::ChunkedData& d) { return CollectDrawingTemplates(d); });
    }

    // The rest of the progress, shared out by count.
    const float start = _progress;
    const std::size_t o = optional.size(), n = needed.size();
    float optionalShare = 0.0f, neededShare = 0.0f;
    if (o + n > 0) {
        // With start 0.08, 300 needed and 100 optional files, the needed part is 0.92 * 300 / 400
        // = 0.69. That gives 0.69 / 300 = 0.0023 for each needed file and 0.23 / 100 = 0.0023 for
        // each optional one, so every file moves the bar equally. The tests for zero below avoid
        // dividing by an empty list.
        const float neededPart = (1.0f - start) * static_cast<float>(n) / static_cast<float>(o + n);
        if (o > 0) {
            optionalShare = (1.0f - start - neededPart) / static_cast<float>(o);
        }
        if (n > 0) {
            neededShare = neededPart / static_cast<float>(n);
        }
    }
    // The optional files first, then the needed ones, in one flight.
    std::vector<Batch> rest;
    // No tables here: nothing more is derived from these files, so their bytes need not stay in
    // memory until the end of the copy.
    rest.push_back({&optional, true, optionalShare, nullptr});
    rest.push_back({&needed, false, neededShare, nullptr});
    co_yield DownloadAndReturnValues(std::move(rest));
    core::Logger().Log("Done loading optional and needed files. => Download done!");

    // Last, once every file is stored: the map that makes the copy complete.
    while (!_writer->Idle()) {
        co_yield core::WaitUntil{[writer = _writer.get()] { return writer->Idle(); }};
    }
    // Catches errors of the writes that ended after the download routine last asked. Without this
    // check the map could list a file that was never stored.
    if (const auto failure = _writer->Failure()) {
        throw base::IOError(*failure);
    }
    platform::CustomIO::FileWriteAllText(
        (std::filesystem::path(_targetDirectory) / "projectCacheMapping").string(),
        _cacheFileMapper->ToJson(), platform::TextEncoding::Utf8Bom);
}

}  // namespace qzr::model::projects
