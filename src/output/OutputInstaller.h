#pragma once

#include <functional>
#include <memory>

#include "attributes/search/QueryServices.h"
#include "core/jobs/ExecutionController.h"
#include "output/DrawingExport.h"
#include "output/export/DgnExport.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "output/screenshots/PictureViewer.h"
#include "output/screenshots/PrintingUtilities.h"

namespace qzr::interaction {
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::model::render {
class MeshController;
}

namespace qzr::output {

class ReportAttributesPersistenceManager;
class ReportCreator;
class WorkcardRepository;

/// The services of the output library, created with their collaborators by `InstallOutput`.
struct OutputServices {
    /// The pictures of the 3D view, registered as `model::render::IScreenshotService`.
    std::shared_ptr<PrintingUtilities> Printing;
    /// The screenshots and photos of the object tree in PDF tabs, registered as `trees::IPictureViewer`.
    std::shared_ptr<PictureViewer> Pictures;
    /// The DGN export of model objects, registered as `exporting::IDgnExporter`.
    std::shared_ptr<exporting::IDgnExporter> DgnExporter;
    /// The DGN files of the sketches, registered as `shell::IDgnShapeWriter`.
    std::shared_ptr<shell::IDgnShapeWriter> DgnShapes;
    /// The OBJ export and import of the loaded model, registered as itself and as `shell::IObjectImporter`.
    std::shared_ptr<exporting::ObjectImporterAndExporter> Objects;
    /// Makes reports from report attribute configurations, for display or into files; registered as itself.
    std::shared_ptr<ReportCreator> Reports;
    /// One report attribute configuration per attribute source while the program runs; registered as itself.
    std::shared_ptr<ReportAttributesPersistenceManager> ReportAttributes;
    /// The package's work cards, registered as themselves; `WorkcardLoading` reads their workbook.
    std::shared_ptr<WorkcardRepository> Workcards;
    core::RoutineHandle WorkcardLoading;
    /// The drawings of the loaded model's objects on the package's templates, registered as itself.
    std::shared_ptr<DrawingExport> Drawings;

    void Uninstall();
};

/// Creates the output library's services; the start-up calls it once per model and keeps what it returns.
/// `camera` is the main camera (it outlives the services, or is null); `labelingActive` tells whether the
/// automatic labels are still being placed (empty: never); `selection` is what 3D reports of the selection
/// cover (null: nothing is selected); `executor` runs the reports' and the exports' jobs (the run's, from
/// the core installation); the reports' queries run over what `queries` gives (the attribute
/// installation's).
OutputServices InstallOutput(interaction::IMainCameraInterface* camera,
                             PrintingUtilities::LabelingActive labelingActive,
                             interaction::Selection* selection, core::ExecutionController* executor,
                             std::function<attributes::QueryServices()> queries);

/// What the OBJ export and import work on: the loaded model's elements, the view's meshes (its mesh
/// controller, which may go before the services), the model's translation, its mesh store and downloads,
/// and where its package objects lie.
struct ObjectFilesModel {
    std::shared_ptr<model::elements::ElementStorage> Elements;
    model::render::MeshController* MeshController = nullptr;
    std::shared_ptr<const math::IGeometryTranslationProvider> GeometryTranslation;
    std::shared_ptr<model::streaming::MeshStorage> MeshStorage;
    std::shared_ptr<platform::IFileDownloaderFactory> Downloaders;
    std::shared_ptr<const model::ModelFilePathProvider> Paths;
};

/// Creates the object importer and exporter for the loaded model; imported objects go under the
/// management object.
void AddObjectImporterAndExporter(OutputServices& services, const ObjectFilesModel& model);

/// Creates the drawings of the loaded model, after the object exporter (whose meshes they measure); the
/// selection and the main camera (from which the areas are drawn; null: from the objects' meshes)
/// outlive the services.
void AddDrawingExport(OutputServices& services, const ObjectFilesModel& model,
                      interaction::Selection* selection, interaction::IMainCameraInterface* camera);

}  // namespace qzr::output
