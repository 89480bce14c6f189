#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DrawingMappingFiles.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/ids/ElementIdentifier.h"
#include "model/schema/DrawingMappingMessages.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "pid/repositories/ObjectDrawingTable.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::pid {

using model::SerializationModel::DrawingObjectMapping;

// The PDF drawings of the package and the drawings that show each plant object, read once from
// Data/drawingMapping.bytes. The P&ID and document repositories derive from it for their own files.
class DrawingRepository {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;
    using DrawingList = std::vector<std::shared_ptr<DrawingElement>>;

    DrawingRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                      std::shared_ptr<const model::ModelFilePathProvider> paths,
                      std::shared_ptr<model::elements::MasterElementStorage> masterElementStorage);
    virtual ~DrawingRepository();
    DrawingRepository(const DrawingRepository&) = delete;
    DrawingRepository& operator=(const DrawingRepository&) = delete;

    // Registers the repository (without announcing it) and starts the load on the job executor; the
    // announcement follows when the load has finished, whatever its outcome.
    virtual void Start();
    // One step per frame: download, decode, announce.
    core::Routine LoadDrawingMapping();

    virtual platform::RequestPath GetDrawingMappingFilePath() const;
    virtual void NotifyObserver();
    virtual void ConvertToExtendedDrawings() { ConvertToExtendedDrawings(false, false); }
    void ConvertToExtendedDrawings(bool isSorviPid, bool isDocument);

    // A record without list or dictionary is refused with a logged error.
    // The repository takes the mapping's objects into its own table and leaves the mapping's map empty.
    void SetDrawingMapping(std::shared_ptr<DrawingObjectMapping> mapping);
    DrawingList& GetDrawings() { return _mapping->Drawings; }
    std::shared_ptr<DrawingElement> GetDrawingByFileName(const std::string& fileName) const;
    std::shared_ptr<DrawingElement> GetDrawingByPath(const std::string& path) const;
    std::shared_ptr<DrawingElement> GetDrawingByOriginalOrCurrentFileName(const std::string& fileName) const;
    std::vector<ElementIdentifier> GetAllObjectsWithDrawings() const;
    std::vector<std::int32_t> GetDrawingIdsForUid(const ElementIdentifier& elementId) const;
    virtual DrawingList GetDrawingsForUid(const ElementIdentifier& elementId) const;
    // "<name>-Sheet…" entries, or else every entry whose file starts with the name.
    DrawingList GetSheetsForDrawing(const std::string& drawingName) const;
    std::vector<ElementIdentifier> GetObjectIds(const DrawingElement& element) const;
    std::shared_ptr<DrawingElement> CreateNewDrawing(const std::string& drawingPath);
    void DeleteDrawing(const DrawingElement& entry);

    bool IsReady() const { return _isReady; }
    void SetIsReady(bool value) { _isReady = value; }

protected:
    // What a decoder made of the downloaded bytes: the step that puts it into the repository.
    using ApplyStep = std::function<void(DrawingRepository&)>;
    // Reads the file's message (a stream of the plain bytes of its container, decoded as it is read) into
    // the step that applies it; `fileName` names the file in errors. A decoder runs on a worker thread, so
    // it touches no repository (large packages take a second to read, which the frames must not wait
    // for); the step runs on the main thread. The P&ID repository reads its own message. The decoder owns
    // the stream, and with it the downloaded bytes: it lets them go once it has read the message.
    using Decoder =
        std::function<ApplyStep(std::shared_ptr<shared::Stream> plain, const std::string& fileName)>;
    virtual Decoder DownloadDecoder() const;
    // Runs LoadDrawingMapping on the executor until it ends or the repository goes.
    void StartLoad();

    std::shared_ptr<platform::IFileDownloaderFactory> _downloaders;
    std::shared_ptr<const model::ModelFilePathProvider> _paths;
    std::shared_ptr<model::elements::MasterElementStorage> _masterElementStorage;
    std::shared_ptr<DrawingObjectMapping> _mapping = std::make_shared<DrawingObjectMapping>();

private:
    // The objects come as a table: a large plant's is made on the worker that read the file.
    void SetDrawingMapping(std::shared_ptr<DrawingObjectMapping> mapping, ObjectDrawingTable objects);
    // The storage of the plant's 3D objects; none without an element storage.
    const model::elements::ElementStorage* ThreeDStorage() const;

    // Each object's drawings, as positions in the mapping's drawings.
    ObjectDrawingTable _objectDrawings;
    void Finish();

    std::shared_ptr<platform::IFileDownloader> _downloader;
    core::RoutineHandle _load;
    bool _isReady = false;
};

// Sheet paths and names compare without regard to ASCII case.
using base::Ascii::EqualsIgnoreCase;
using base::Ascii::StartsWithIgnoreCase;

}  // namespace qzr::pid
