#pragma once

// The export of model objects to DGN: the level-0 meshes and parametric shapes of the chosen elements
// become one object each in the design file, with an attribute linkage per element and, on request, the
// label (.drv) and control (.dri) files beside it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Generator.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/JobScope.h"
#include "core/jobs/Routine.h"
#include "model/ids/ElementIdentifier.h"
#include "model/streaming/MeshIdentifierSet.h"
#include "model/streaming/MeshRequestResult.h"
#include "output/dgn/DgnTypes.h"
#include "output/export/DGNExtended.h"
#include "output/export/ExportSettings.h"
#include "shell/IDgnShapeWriter.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::meshes {
class MeshRepository;
}

namespace qzr::output::exporting {

struct DgnExportResult {
    // Every file written: the design files in order, then the label and control files.
    std::vector<std::string> Files;
    // Set when the export failed: what failed, naming the file.
    std::optional<std::string> Error;
    // The failure was one of writing a file.
    bool IOFailure = false;
};

// How an export started by the user asks for its file and tells how it goes.
struct DgnExportUserInterface {
    // Shows a save dialog for files of `extension`; `chosen` gets the path, or none when cancelled.
    std::function<void(const std::string& extension, std::function<void(std::optional<std::string>)> chosen)>
        ChooseSaveFile;
    // The loading screen: shown or hidden, with the share done.
    std::function<void(bool shown, float progress)> Progress;
    std::function<void(const std::string& text, const std::string& title)> ShowMessage;
    // Told once for every path `chosen` got: whether the export wrote its files there (false also when
    // it did not start). A browser client's file goes to the client then.
    std::function<void(const std::string& path, bool written)> Finished;
};

// Attribute names and values of one element, in their order.
using DgnAttributes = std::vector<std::pair<std::string, std::string>>;

class IDgnExporter {
public:
    virtual ~IDgnExporter() = default;
    // A step routine for the job executor: gathers the level-0 meshes and shapes of the setting's
    // selected elements, writes `filePath` (parts _1, _2 … beside it past 31,000,000 bytes; with
    // attributes NAME.drv and NAME.dri too), reports progress from 0 to 1 and calls `done` once at the end,
    // also when the export fails or the routine is stopped early.
    virtual core::Routine Export(DgnExportSetting setting, std::string filePath,
                                 std::function<void(double)> progress,
                                 std::function<void(const DgnExportResult&)> done) = 0;
    // Asks for a ".dgn" file and exports the setting's elements into it on the job executor, with the
    // loading screen up meanwhile and an error box when it fails. A file of another extension starts
    // nothing.
    virtual void ExportDgn(DgnExportSetting setting, DgnExportUserInterface ui) = 0;
    // An export that ExportDgn started has not ended yet.
    virtual bool Running() const = 0;
};

// The model the export reads; the loaded model's services, found when an export starts.
struct DgnExportModel {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<std::shared_ptr<model::meshes::MeshRepository>()> Meshes;
    // The attribute values of each element (an empty map when they cannot be read); a routine.
    std::function<core::Routine(
        std::vector<model::elements::ElementIdentifier>,
        std::shared_ptr<std::unordered_map<model::elements::ElementIdentifier, DgnAttributes>>)>
        Attributes;
};

class DGNExporter final : public IDgnExporter {
public:
    // Linkage numbers are 16-bit: an export with attributes holds at most this many elements.
    static constexpr std::int32_t MaxLinkedElements = 32767;

    explicit DGNExporter(DgnExportModel model);
    ~DGNExporter() override;

    void ExportDgn(DgnExportSetting setting, DgnExportUserInterface ui) override;
    bool Running() const override { return _running; }

    core::Routine Export(DgnExportSetting setting, std::string filePath, std::function<void(double)> progress,
                         std::function<void(const DgnExportResult&)> done) override;

    // The level-0 mesh of every part of every 3D element, each mapped to its element.
    static std::shared_ptr<model::streaming::MeshIdentifierSet> GetMeshIdentifiers(
        model::elements::MasterElementStorage& storage,
        const std::vector<model::elements::ElementIdentifier>& elements,
        std::unordered_map<model::streaming::MeshIdentifier, model::elements::ElementIdentifier>&
            identifierMapping);

    // The object of one mesh result: its parametric shapes, or its meshes combined into one mesh shape,
    // with the element's linkage; the element's linkage mapping gains them when it has attributes.
    class ShapeCollector {
    public:
        ShapeCollector(
            const std::unordered_map<model::streaming::MeshIdentifier, model::elements::ElementIdentifier>&
                identifierMapping,
            const std::unordered_map<model::elements::ElementIdentifier, DgnAttributes>* attributeMapping,
            bool includeAttributes, bool includeModelOffset);
        // base::ArgumentError when more elements than MaxLinkedElements need a linkage number.
        DgnObject Add(const model::streaming::MeshRequestResult& result);
        // The mappings in the order their elements were first met.
        std::vector<dgn::LinkageMapping> TakeMappings();

    private:
        const std::unordered_map<model::streaming::MeshIdentifier, model::elements::ElementIdentifier>&
            _identifierMapping;
        const std::unordered_map<model::elements::ElementIdentifier, DgnAttributes>* _attributeMapping;
        bool _includeAttributes;
        bool _includeModelOffset;
        std::unordered_map<model::elements::ElementIdentifier, std::int16_t> _numbers;
        std::int32_t _counter = 1;
        std::vector<model::elements::ElementIdentifier> _mappedOrder;
        std::unordered_map<model::elements::ElementIdentifier, dgn::LinkageMapping> _mappings;
    };

    // Writes the design file(s) of `objects` and, with `mappings`, the label and control files; the names
    // written in order. Errors of the files name them.
    static std::vector<std::string> WriteFiles(const std::vector<DgnObject>& objects,
                                               std::optional<std::vector<dgn::LinkageMapping>> mappings,
                                               const std::string& filePath,
                                               const std::function<void(double)>& progress);

private:
    DgnExportModel _model;
    bool _running = false;
    std::optional<core::RoutineHandle> _routine;
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
    core::JobScope _jobs;
};

// The DGN file of objects of shapes (a sketch's items): all elements are kept until the file is written.
class DgnShapeWriter final : public shell::IDgnShapeWriter {
public:
    std::vector<std::string> WriteDgn(const std::string& path, const std::vector<Object>& objects) override;
};

}  // namespace qzr::output::exporting
