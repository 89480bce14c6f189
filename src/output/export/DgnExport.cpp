/*
 * Exports chosen 3D elements to DGN in two stages: a step routine gathers meshes and shapes, then
 * a worker job writes the files. ExportDgn obtains a path and starts Export, which maps mesh
 * identifiers to elements, passes each mesh result through a ShapeCollector and hands the
 * collected objects to WriteFiles. The routine yields while it waits, so gathering takes the first
 * half of the progress and polling the worker the second. The outcome travels in one
 * DgnExportResult that reaches the caller when the routine's frame ends. DgnShapeWriter is a
 * separate, direct path for shapes that already exist.
 */
#include "output/export/DgnExport.h"

#include <exception>
#include <filesystem>

#include "base/Ascii.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/CancellationToken.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/MeshRepository.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::output::exporting {

namespace {

using model::elements::ElementIdentifier;
using model::streaming::MeshIdentifier;

// The mesh group as one mesh in engineering axes, its vertices also in full engineering coordinates when
// asked; the mesh keeps no normals or colours, which a design file does not carry.
std::shared_ptr<const math::PseudoMesh> CombinedMesh(const model::streaming::MeshGroup& group,
                                                     bool includeModelOffset) {
    std::vector<math::Vector3D> vertices;
    std::vector<std::int32_t> triangles;
    for (const auto& mesh : group.Meshes()) {
        if (mesh == nullptr) {
            continue;
        }
        // Indices of each mesh count from zero, so they are shifted by the vertices already
        // collected. After a mesh of 4 vertices, index 2 of the next one becomes 6. This has to be
        // read before the new vertices are appended.
        const auto first = static_cast<std::int32_t>(vertices.size());
        {
            // The inner block ends the synchronized view of the vertices before the one of the
            // indices is taken, so the two are not held together.
            const auto points = mesh->Vertices()->Synchronized();
            vertices.reserve(vertices.size() + points.Span().size());
            for (const math::types::Vector3& point : points) {
                // Without the offset only the axes change: y and z trade places, so (1, 2, 3)
                // becomes (1, 3, 2).
                vertices.push_back(includeModelOffset ? math::Extensions::ToLargeEngineeringCoordinates(point)
                                                      : math::Vector3D(point.x, point.z, point.y));
            }
        }
        const auto indices = mesh->Indices()->Synchronized();
        triangles.reserve(triangles.size() + indices.Span().size());
        for (const std::int32_t index : indices) {
            triangles.push_back(first + index);
        }
    }
    return std::make_shared<const math::PseudoMesh>(std::move(vertices), std::move(triangles));
}

// Replaces only the last extension and keeps the directory: "out/plant.dgn" with ".drv" gives
// "out/plant.drv".
std::string ChangedExtension(const std::string& path, const char* extension) {
    return std::filesystem::path(path).replace_extension(extension).string();
}

}  // namespace

DGNExporter::DGNExporter(DgnExportModel model) : _model(std::move(model)) {}

// The routine goes first because it is what starts jobs; once it is stopped no new job can appear,
// and the wait covers one that is still writing.
DGNExporter::~DGNExporter() {
    if (_routine) {
        core::ExecutionController::StopRoutine(*_routine);
    }
    _jobs.StopAndWait();
}

void DGNExporter::ExportDgn(DgnExportSetting setting, DgnExportUserInterface ui) {
    // No path has been chosen yet, so a refusal here calls none of the callbacks.
    if (_running || !ui.ChooseSaveFile) {
        return;
    }
    const std::string extension = ExportUtilities::Extension(ExportFileType::Dgn);
    // The dialog may answer after the exporter is gone. The callbacks hold this weak reference and
    // must test it before they touch `this`.
    const std::weak_ptr<const bool> alive = _alive;
    ui.ChooseSaveFile(extension, [this, alive, setting, ui, extension](std::optional<std::string> path) {
        // The expiry test stands first so that _running is not read from a destroyed exporter.
        // _running is tested again because another export may have started while the dialog was
        // open. The extension is compared without case, so "A.DGN" is accepted, while "a.txt" is
        // reported as not written; a cancelled dialog reports nothing.
        if (alive.expired() || !path || _running ||
            !base::Ascii::EqualsIgnoreCase(std::filesystem::path(*path).extension().string(),
                                           "." + extension)) {
            if (path && ui.Finished) {
                ui.Finished(*path, false);
            }
            return;
        }
        // Set before the first progress call, so Running() already holds when the loading screen
        // appears.
        _running = true;
        if (ui.Progress) {
            ui.Progress(true, 0.0F);
        }
        // Holds its own copy of the callbacks, since the routine goes on calling it long after the
        // dialog's callback has returned.
        const auto progress = [ui](double share) {
            if (ui.Progress) {
                ui.Progress(true, static_cast<float>(share));
            }
        };
        // Runs once, from the end of the routine. _running is cleared after the user callbacks, so
        // an ExportDgn called from inside one of them returns without effect.
        const auto done = [this, alive, ui, written = *path](const DgnExportResult& result) {
            if (ui.Progress) {
                ui.Progress(false, 1.0F);
            }
            if (ui.Finished) {
                ui.Finished(written, !result.Error);
            }
            if (result.Error && ui.ShowMessage) {
                using Terms = shell::ScriptLocalization::ControllerScripts_Sketches_DGNExporter;
                // A failed write adds a line saying that the file may be in use; other failures
                // show only the error text.
                const std::string text =
                    result.IOFailure ? Terms::TXT_UnableToSaveFile() + "\r\n" +
                                           Terms::TXT_TargetFileMightBeInUse() + "\r\n" + *result.Error
                                     : Terms::TXT_UnableToSaveFile() + "\r\n" + *result.Error;
                ui.ShowMessage(text, Terms::TXT_ErrorWhileSaving());
            }
            // Tested after the callbacks, because one of them may have destroyed the exporter.
            if (!alive.expired()) {
                _running = false;
                _routine.reset();
            }
        };
        _routine = core::ExecutionController::StartRoutine(Export(setting, *path, progress, done));
    });
}

// Fills two results in step: the set of meshes to request and the map that leads each result back
// to its element. Elements from other sources and parts without level 0 are left out, so an
// element of three parts, one of them lacking level 0, contributes two identifiers.
std::shared_ptr<model::streaming::MeshIdentifierSet> DGNExporter::GetMeshIdentifiers(
    model::elements::MasterElementStorage& storage, const std::vector<ElementIdentifier>& elements,
    std::unordered_map<MeshIdentifier, ElementIdentifier>& identifierMapping) {
    auto set = std::make_shared<model::streaming::MeshIdentifierSet>();
    for (const ElementIdentifier& element : elements) {
        if (element.Source != model::elements::ElementSource::ThreeD) {
            continue;
        }
        const auto properties = storage.GetThreeDElementStorage().GetElementProperties(element);
        for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
            const auto info = properties.GetPartInfo(part);
            if (!info.HasLod(0)) {
                continue;
            }
            const MeshIdentifier id(info.PartIdentifier(), 0);
            set->Add(id);
            // emplace does not overwrite: when two elements name the same mesh, the one listed
            // first keeps it.
            identifierMapping.emplace(id, element);
        }
    }
    return set;
}

// Keeps a reference to the identifier map and a plain pointer to the attributes, so both must
// outlive the collector. A null attribute pointer means that no mappings are built.
DGNExporter::ShapeCollector::ShapeCollector(
    const std::unordered_map<MeshIdentifier, ElementIdentifier>& identifierMapping,
    const std::unordered_map<ElementIdentifier, DgnAttributes>* attributeMapping, bool includeAttributes,
    bool includeModelOffset)
    : _identifierMapping(identifierMapping),
      _attributeMapping(attributeMapping),
      _includeAttributes(includeAttributes),
      _includeModelOffset(includeModelOffset) {}

// Resolves the element, gives it a number if attributes are wanted, builds the object and finally
// records its mapping. A mesh without a known element still yields its shapes, with a default
// linkage and no mapping.
DgnObject DGNExporter::ShapeCollector::Add(const model::streaming::MeshRequestResult& result) {
    dgn::Linkage linkage;
    const auto mapped = _identifierMapping.find(result.MeshIdentifier);
    std::optional<ElementIdentifier> element;
    if (mapped != _identifierMapping.end()) {
        element = mapped->second;
    }
    if (_includeAttributes && element) {
        // The number belongs to the element, not to the mesh: results for elements A, B, A get 1,
        // 2, 1, so all parts of A share one linkage.
        auto number = _numbers.find(*element);
        if (number == _numbers.end()) {
            // The counter starts at 1 and is wider than the number it hands out. 32767 is still
            // given; the next new element finds 32768 here and throws before the cast to 16 bits
            // could overflow.
            if (_counter > MaxLinkedElements) {
                throw base::ArgumentError(
                    core::Format("A DGN export with attributes holds at most {0} objects; choose fewer "
                                 "objects or leave the "
                                 "attributes out.",
                                 MaxLinkedElements));
            }
            number = _numbers.emplace(*element, static_cast<std::int16_t>(_counter++)).first;
        }
        linkage = {static_cast<std::int16_t>(0x8000), 21, number->second, 0};
    }
    DgnObject object;
    // Parametric shapes take precedence over the mesh group. With neither, the object stays empty
    // and Export drops it.
    if (result.ShapeDefinitions != nullptr) {
        for (auto& shape : model::streaming::ShapeList::Shapes(result.ShapeDefinitions)) {
            object.push_back({std::move(shape.ShapeDefinition), linkage});
        }
    } else if (result.MeshGroup != nullptr) {
        object.push_back({std::make_shared<math::PlyShapeDefinition>(
                              0, CombinedMesh(*result.MeshGroup, _includeModelOffset)),
                          linkage});
    }
    if (_includeAttributes && element && _attributeMapping != nullptr) {
        const auto attributes = _attributeMapping->find(*element);
        if (attributes != _attributeMapping->end()) {
            // The first result of an element creates its mapping with linkage and attributes;
            // later parts find it there and only add their shapes.
            auto [mapping, added] = _mappings.try_emplace(*element);
            if (added) {
                mapping->second.Linkage = linkage;
                mapping->second.Attributes = attributes->second;
                // The map has no stable order, so first-met order is kept separately for
                // TakeMappings.
                _mappedOrder.push_back(*element);
            }
            for (const auto& shape : object) {
                mapping->second.Shapes.push_back(shape.Shape);
            }
        }
    }
    return object;
}

// Moves the mappings out and empties the collector's store, so a second call returns nothing.
// Numbers already given to elements remain in force.
std::vector<dgn::LinkageMapping> DGNExporter::ShapeCollector::TakeMappings() {
    std::vector<dgn::LinkageMapping> mappings;
    mappings.reserve(_mappedOrder.size());
    for (const ElementIdentifier& element : _mappedOrder) {
        mappings.push_back(std::move(_mappings.at(element)));
    }
    _mappings.clear();
    _mappedOrder.clear();
    return mappings;
}

std::vector<std::string> DGNExporter::WriteFiles(const std::vector<DgnObject>& objects,
                                                 std::optional<std::vector<dgn::LinkageMapping>> mappings,
                                                 const std::string& filePath,
                                                 const std::function<void(double)>& progress) {
    // Parts are written while the elements arrive, so memory holds at most one part of the file.
    DGNExtended writer("", filePath);
    // Has to be set before AddShapes, because that call already writes the parts.
    writer.Progress = progress;
    writer.AddShapes(objects);
    std::vector<std::string> files = writer.OutputFiles();
    // Presence decides, not content: an empty list of mappings still produces both side files.
    if (mappings) {
        const std::string drv = ChangedExtension(filePath, ".drv");
        const std::string dri = ChangedExtension(filePath, ".dri");
        writer.AddLinkageMappings(std::move(*mappings));
        writer.SaveDrv(drv);
        // The control file is given the name of the label file and every design file, so it is
        // written last, when all of these are known.
        writer.SaveDri(dri, drv, writer.OutputFiles());
        files.push_back(drv);
        files.push_back(dri);
    }
    return files;
}

// The parameters are taken by value because the coroutine keeps them in its frame across
// suspensions; references could dangle after the first yield.
core::Routine DGNExporter::Export(DgnExportSetting setting, std::string filePath,
                                  std::function<void(double)> progress,
                                  std::function<void(const DgnExportResult&)> done) {
    const std::vector<ElementIdentifier> elements(setting.SelectedElements().begin(),
                                                  setting.SelectedElements().end());
    const bool includeAttributes = setting.IncludeAttributes;
    DgnExportResult result;
    // Failure is the starting state. If the frame is destroyed at a yield, no later line runs and
    // this text is what the caller receives.
    result.Error = core::Format("The DGN file {0} was not written: the export was stopped.", filePath);
    // `done` is called once, however the routine ends.
    struct Finish {
        std::function<void(const DgnExportResult&)>& Done;
        DgnExportResult& Result;
        // Runs on co_return, at the normal end and when a suspended frame is destroyed. It is
        // declared after the result and so destroyed before it, which keeps the reference valid.
        // `Done` must not throw, since an exception leaving a destructor ends the program.
        ~Finish() {
            if (Done) {
                Done(Result);
            }
        }
    } finish{done, result};
    const auto report = [&progress](double share) {
        if (progress) {
            progress(share);
        }
    };
    // Declared outside the try block because the collector refers to this map until gathering is
    // over.
    std::unordered_map<MeshIdentifier, ElementIdentifier> identifierMapping;
    std::shared_ptr<model::streaming::MeshIdentifierSet> requests;
    std::shared_ptr<model::meshes::MeshRepository> repository;
    try {
        // An unset callback counts the same as a model that is not loaded.
        model::elements::MasterElementStorage* storage = _model.Elements ? _model.Elements() : nullptr;
        repository = _model.Meshes ? _model.Meshes() : nullptr;
        if (storage == nullptr || repository == nullptr) {
            throw base::InvalidOperationError("No model is loaded to export.");
        }
        requests = GetMeshIdentifiers(*storage, elements, identifierMapping);
    } catch (const std::exception& error) {
        result.Error = core::Format("The DGN file {0} was not written: {1}", filePath, error.what());
        co_return;
    }
    report(0.0);

    // Shared with the yielded routine that fills it, so the map lives as long as either side needs
    // it.
    auto attributes = std::make_shared<std::unordered_map<ElementIdentifier, DgnAttributes>>();
    if (includeAttributes && _model.Attributes) {
        co_yield _model.Attributes(elements, attributes);
    }

    // At least 1, so that an export without any mesh does not divide by zero.
    const double requested = static_cast<double>(std::max<std::size_t>(1, requests->Count()));
    ShapeCollector collector(identifierMapping, includeAttributes ? attributes.get() : nullptr,
                             includeAttributes, setting.IncludeModelOffset());
    auto objects = std::make_shared<std::vector<DgnObject>>();
    try {
        auto results = repository->RequestMeshes(requests, std::make_shared<core::CancellationToken>());
        for (const std::optional<model::streaming::MeshRequestResult>& mesh : results) {
            if (!mesh) {
                // An empty entry means that no result is ready yet. Yielding gives control back to
                // the executor instead of blocking it, and the loop asks again on the next step.
                co_yield nullptr;
                continue;
            }
            DgnObject object = collector.Add(*mesh);
            if (!object.empty()) {
                objects->push_back(std::move(object));
            }
            // Gathering fills the range up to 0.5: 30 objects from 60 requested meshes report
            // 0.25. Dropped empty objects do not count, so the share may stay below one half.
            report(0.5 * static_cast<double>(objects->size()) / requested);
        }
    } catch (const std::exception& error) {
        result.Error = core::Format("The DGN file {0} was not written: {1}", filePath, error.what());
        co_return;
    }

    // Writing runs on a worker; what it shares with this routine is kept alive by the job itself.
    struct Work {
        std::vector<DgnObject> Objects;
        std::optional<std::vector<dgn::LinkageMapping>> Mappings;
        std::string Path;
        // The one field both sides use while the job runs, hence atomic. The routine reads the
        // other results only after IsDone.
        std::atomic<double> Share{0.0};
        std::vector<std::string> Files;
        std::optional<std::string> Error;
        bool IOFailure = false;
    };
    auto work = std::make_shared<Work>();
    work->Objects = std::move(*objects);
    // Without attributes the optional stays unset, which tells WriteFiles to leave out the label
    // and control files.
    if (includeAttributes) {
        work->Mappings = collector.TakeMappings();
    }
    work->Path = filePath;
    auto job = _jobs.Start([work] {
        try {
            // Capturing the share by reference is sound because the job's own pointer keeps the
            // work alive for the whole call. Files is assigned only when WriteFiles returns, so it
            // stays empty after an exception.
            work->Files = WriteFiles(work->Objects, std::move(work->Mappings), work->Path,
                                     [&share = work->Share](double value) { share = value; });
        } catch (const base::IOError& error) {
            // This handler has to precede the general one: it alone marks the failure as one of
            // writing, which selects the longer message in ExportDgn.
            work->Error = error.what();
            work->IOFailure = true;
        } catch (const std::exception& error) {
            work->Error = error.what();
        }
    });
    while (!job->IsDone()) {
        // The worker's share is mapped onto the second half: 0.4 of the writing shows as 0.7
        // overall.
        report(0.5 + 0.5 * work->Share.load());
        co_yield nullptr;
    }
    result.Files = work->Files;
    result.IOFailure = work->IOFailure;
    if (work->Error) {
        result.Error = core::Format("The DGN file {0} was not written: {1}", filePath, *work->Error);
    } else if (!work->Files.empty()) {
        // The only place that clears the preset error, so success is reported only after the
        // worker has returned file names.
        result.Error.reset();
        report(1.0);
    }
}

// Runs in the caller's thread and returns when the file is written. Each input object becomes one
// DgnObject in the same order, also when it has no shapes.
std::vector<std::string> DgnShapeWriter::WriteDgn(const std::string& path,
                                                  const std::vector<Object>& objects) {
    std::vector<DgnObject> dgnObjects;
    dgnObjects.reserve(objects.size());
    for (const Object& object : objects) {
        DgnObject& shapes = dgnObjects.emplace_back();
        for (const auto& shape : object) {
            // The empty braces leave the linkage at its default, since these shapes belong to no
            // model element.
            shapes.push_back({shape, {}});
        }
    }
    DGNExtended writer("", "");
    writer.AddShapes(dgnObjects);
    // The names come from SaveDgn, which does the writing here, whereas WriteFiles reads them from
    // the writer after AddShapes.
    return writer.SaveDgn(path);
}

}  // namespace qzr::output::exporting
