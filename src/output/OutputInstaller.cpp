/*
 * Creates the output services, publishes them through the instance locator and withdraws them
 * again. `InstallOutput` comes first and fills an `OutputServices` with the reports, work cards,
 * pictures and DGN export. `AddObjectImporterAndExporter` and then `AddDrawingExport` extend the
 * same struct for a loaded model, in that order because the drawings take a plain pointer to the
 * object exporter. Collaborators that appear later than these calls are handed over as functions
 * that ask the locator when used, so null is an ordinary answer for them. `Uninstall` unregisters
 * what was created and leaves the struct's pointers empty.
 */
#include "OutputInstaller.h"

#include <algorithm>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/panel/LinkHandler.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/SystemInfo.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Ref.h"
#include "interaction/picking/IClippingVolumes.h"
#include "interaction/views/CommonViewsController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/meshes/AspectController.h"
#include "model/meshes/MeshRepository.h"
#include "model/render/DayNightCycle.h"
#include "model/render/MeshController.h"
#include "model/render/TextureController.h"
#include "model/render/TextureSources.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/IReportTabController.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportValueSource.h"
#include "output/reports/SorviPidReportAttributeConfig.h"
#include "output/reports/WorkcardRepository.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/repositories/SorviPidRepository.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"

namespace qzr::output {

namespace {

using model::elements::ElementIdentifier;

// A getter of what is registered as T when it is called (null while nothing is).
template <typename T>
std::function<T*()> Registered() {
    // The lambda captures nothing and caches nothing, so a getter handed out before T is
    // registered starts to work once it is. Callers have to test the result at each use.
    return [] { return core::InstanceLocator::Resolve<T>(); };
}

// The loaded model's services, found when an export starts: they come and go with the model.
exporting::DgnExportModel LoadedModel(core::ExecutionController* jobs) {
    exporting::DgnExportModel model;
    model.Elements = [] { return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(); };
    // The repository is returned as a shared pointer, so an export that holds it keeps it alive
    // even if the mesh controller goes in the meantime.
    model.Meshes = []() -> std::shared_ptr<model::meshes::MeshRepository> {
        auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
        return meshes != nullptr ? meshes->MeshRepository() : nullptr;
    };
    // The parameters move into the coroutine's frame, but `jobs` stays in the lambda object. The
    // function stored in `model.Attributes` therefore has to outlive the routines it has started.
    model.Attributes =
        [jobs](std::vector<ElementIdentifier> elements,
               std::shared_ptr<std::unordered_map<ElementIdentifier, exporting::DgnAttributes>> into)
        -> core::Routine {
        // Without an executor nobody could run the lookup and the wait below would not end, so the
        // routine finishes at once and leaves `into` untouched.
        if (jobs == nullptr) {
            co_return;
        }
        // Shared between this routine and the loader's callback, so the callback still has a valid
        // target if the routine is dropped while the job is running.
        auto result = std::make_shared<attributes::LookupResult>();
        auto loader = std::make_shared<attributes::AttributeLookupGroupLoader>(
            [result](attributes::LookupResult values) { *result = std::move(values); }, std::move(elements),
            model::AttributeSource::Default, false, true);
        // The local `loader` stays in the coroutine's frame across the wait, which keeps the plain
        // pointer in the condition valid until the job has finished.
        jobs->EnqueueJob(loader);
        // A plain pointer: g++ 12 destroys the temporaries of a co_yield operand twice.
        co_yield core::WaitUntil{[job = loader.get()] { return job->IsFinished(); }};
        for (const auto& [element, table] : *result) {
            // The index operator adds an entry for each element in the result, even one whose
            // table is empty. Elements missing from the result get no entry. Values are appended,
            // so passing a map that already holds the element would list its attributes after the
            // older ones.
            exporting::DgnAttributes& values = (*into)[element];
            for (const auto& [name, value] : table) {
                // An attribute without a value is kept under its name with an empty text, so the
                // export still sees that it exists.
                values.emplace_back(name, value.value_or(""));
            }
        }
    };
    return model;
}

// The report creator and the stored report configurations.
void InstallReports(OutputServices& services, interaction::Selection* selection,
                    core::ExecutionController* executor, std::function<attributes::QueryServices()> queries) {
    using core::InstanceLocator;
    ReportCreator::Services reportServices;
    reportServices.Values = std::make_shared<AttributeReportValueSource>(std::move(queries));
    // The user interface registers these after the libraries are installed.
    reportServices.LoadingScreen = [] { return InstanceLocator::Resolve<shell::ILoadingScreen>(); };
    reportServices.MessageBoxes = [] { return InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    reportServices.FileChooser = [] { return InstanceLocator::Resolve<IReportFileChooser>(); };
    reportServices.UrlOpener = [] { return InstanceLocator::Resolve<attributes::IUrlOpener>(); };
    reportServices.CsvFormulasAsText = [] {
        return core::GuiStateHandler::Is(core::ConfigKey::ReportCsvFormulasAsText);
    };
    reportServices.Executor = executor;
    services.Reports = std::make_shared<ReportCreator>(std::move(reportServices));
    // Reports for display open in the window's report tabs, which register once the window is made.
    services.Reports->SetOpenReportTab([](std::shared_ptr<ReportGeneratorResult> result) {
        // While no tab controller is registered, the finished report is simply dropped.
        if (auto* tabs = InstanceLocator::Resolve<IReportTabController>()) {
            tabs->CreateNewTab(std::move(result));
        }
    });
    // The factory keeps `selection` as a plain pointer, so the selection has to outlive the
    // persistence manager. A new source needs its own branch here, as the ones not handled end in
    // the exception below.
    services.ReportAttributes = std::make_shared<ReportAttributesPersistenceManager>(
        [selection](model::AttributeSource source) -> std::shared_ptr<IReportAttributeConfig> {
            if (source == model::AttributeSource::Default) {
                // The aspect switches come with the model, after the libraries are installed.
                return std::make_shared<DefaultReportAttributeConfig>(
                    selection, [] { return InstanceLocator::Resolve<model::meshes::AspectController>(); });
            }
            if (source == model::AttributeSource::SorviPid) {
                // The P&ID viewer joins once the package's sheets are read.
                SorviPidReportServices pid;
                pid.Elements = [] {
                    return InstanceLocator::Resolve<model::elements::MasterElementStorage>();
                };
                pid.Repository = [] { return InstanceLocator::Resolve<pid::SorviPidRepository>(); };
                pid.Controller = [] { return InstanceLocator::Resolve<pid::SorviPidController>(); };
                return std::make_shared<SorviPidReportAttributeConfig>(std::move(pid));
            }
            throw base::NotImplementedError("Reports of the attribute source " +
                                            std::to_string(static_cast<int>(source)) + " are not made yet");
        });
    InstanceLocator::RegisterInstance(services.Reports, true);
    InstanceLocator::RegisterInstance(services.ReportAttributes, true);
}

// Reads the package's work card workbook once the package's files can be asked for.
core::Routine LoadWorkcards(std::shared_ptr<WorkcardRepository> repository) {
    using core::InstanceLocator;
    // Both services are needed together, and they may be registered in either order. If one of
    // them does not come, the routine keeps waiting until `Uninstall` stops it.
    co_yield core::WaitUntil{[] {
        return InstanceLocator::Resolve<platform::IFileDownloaderFactory>() != nullptr &&
               InstanceLocator::Resolve<model::ModelFilePathProvider>() != nullptr;
    }};
    auto* downloaders = InstanceLocator::Resolve<platform::IFileDownloaderFactory>();
    const auto* paths = InstanceLocator::Resolve<model::ModelFilePathProvider>();
    // The wait only proves that both were registered when its condition was evaluated. They are
    // looked up afresh here, so the null check is repeated before they are dereferenced.
    if (downloaders == nullptr || paths == nullptr) {
        co_return;
    }
    co_yield repository->Init(*downloaders, paths->GetWorkcardFileXlsx(), core::GuiStateHandler::Instance());
}

// The handle is kept in `services.WorkcardLoading`, because `Uninstall` needs it to stop a load
// that is still waiting or reading. The routine receives its own shared pointer and does not
// depend on the struct staying in place.
void InstallWorkcards(OutputServices& services) {
    services.Workcards = std::make_shared<WorkcardRepository>();
    core::InstanceLocator::RegisterInstance(services.Workcards, true);
    services.WorkcardLoading = core::ExecutionController::StartRoutine(LoadWorkcards(services.Workcards));
}

}  // namespace

// `services.Objects` and `services.Drawings` are still null in the returned struct; the two
// functions below fill them. The services are registered while the struct is a local variable,
// which is fine because the locator is given the shared pointers and not the address of the
// struct.
OutputServices InstallOutput(interaction::IMainCameraInterface* camera,
                             PrintingUtilities::LabelingActive labelingActive,
                             interaction::Selection* selection, core::ExecutionController* executor,
                             std::function<attributes::QueryServices()> queries) {
    OutputServices services;
    InstallReports(services, selection, executor, std::move(queries));
    InstallWorkcards(services);
    // The window's and the loaded model's services, which come after the libraries are installed.
    PrintingServices printing;
    printing.Views = Registered<interaction::views::CommonViewsController>();
    printing.Loading = Registered<shell::ILoadingScreen>();
    printing.DayNight = Registered<model::render::DayNightCycle>();
    printing.Elements = Registered<model::elements::MasterElementStorage>();
    printing.Aspects = Registered<model::meshes::AspectController>();
    printing.Meshes = Registered<model::render::MeshController>();
    services.Printing =
        std::make_shared<PrintingUtilities>(camera, std::move(labelingActive), std::move(printing));
    // The explicit type is the key under which the service is found. `Uninstall` has to name the
    // same interface, so the two lists must be changed together.
    core::InstanceLocator::RegisterInstance<model::render::IScreenshotService>(services.Printing, true);
    // The PDF views come with the open package.
    services.Pictures = std::make_shared<PictureViewer>(Registered<pid::PDFController>());
    core::InstanceLocator::RegisterInstance<trees::IPictureViewer>(services.Pictures, true);
    services.DgnExporter = std::make_shared<exporting::DGNExporter>(LoadedModel(executor));
    core::InstanceLocator::RegisterInstance<exporting::IDgnExporter>(services.DgnExporter, true);
    services.DgnShapes = std::make_shared<exporting::DgnShapeWriter>();
    core::InstanceLocator::RegisterInstance<shell::IDgnShapeWriter>(services.DgnShapes, true);
    return services;
}

// The importer and exporter gets its view of the model as a set of functions, each of which copes
// with a mesh controller or management object that is gone. What the lambdas need is captured by
// value, so `model` itself need not survive the call.
void AddObjectImporterAndExporter(OutputServices& services, const ObjectFilesModel& model) {
    exporting::ObjectFileServices files;
    files.Elements = model.Elements;
    files.GeometryTranslation = model.GeometryTranslation;
    files.MeshStorage = model.MeshStorage;
    files.Downloaders = model.Downloaders;
    // The reference is captured in place of the plain pointer from `model`, since the controller
    // may go before the services. Each lambda calls `Get` anew and treats null as having no meshes
    // or textures.
    const engine::Ref<model::render::MeshController> meshes = model.MeshController;
    files.LoadedMesh = [meshes](const model::streaming::MeshIdentifier& id) {
        model::render::MeshController* controller = meshes.Get();
        return controller != nullptr ? controller->GetMeshData(id) : std::nullopt;
    };
    files.RequestMeshes =
        [meshes](
            std::shared_ptr<model::streaming::MeshIdentifierSet> wanted,
            std::shared_ptr<core::CancellationToken> token) -> exporting::ObjectFileServices::MeshStream {
        model::render::MeshController* controller = meshes.Get();
        const std::shared_ptr<model::meshes::MeshRepository> repository =
            controller != nullptr ? controller->MeshRepository() : nullptr;
        // This lambda is no coroutine itself, so it has to return a stream in any case. The inner
        // coroutine ends without yielding a mesh, and the caller's loop over the stream just runs
        // zero times.
        if (!repository) {
            // Without the view's repository there is nothing to stream.
            return [](std::shared_ptr<model::meshes::MeshRepository>)
                       -> exporting::ObjectFileServices::MeshStream { co_return; }(nullptr);
        }
        return repository->RequestMeshes(std::move(wanted), std::move(token));
    };
    // Without a path provider `ObjectFilePath` stays an empty function, which has to be tested
    // before it is called.
    if (model.Paths) {
        files.ObjectFilePath = [paths = model.Paths](const std::string& file) {
            return paths->GetObjectFilePath(file);
        };
    }
    files.Boxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    files.LoadingScreen = [] { return core::InstanceLocator::Resolve<shell::ILoadingScreen>(); };
    files.ImportParent = [] { return engine::ResourceLocator::Instance().Common.ManagementObject(); };
    // Textures come from the registry and the panoramas beside the mesh controller.
    const auto management = [] { return engine::ResourceLocator::Instance().Common.ManagementObject(); };
    files.PartTexture =
        [meshes](const model::streaming::PartIdentifier& part) -> std::optional<exporting::ExportTexture> {
        model::render::MeshController* controller = meshes.Get();
        const model::render::TextureIdentifier* identifier =
            controller != nullptr ? controller->GetObjectTextureIdentifier(part) : nullptr;
        // A part may have no texture at all, or an identifier whose configuration carries no
        // state. Both count as untextured, and the check also guards the dereference of `State`
        // below.
        if (identifier == nullptr || !identifier->Configuration().State) {
            return std::nullopt;
        }
        return exporting::ExportTexture{identifier->TextureId(),
                                        identifier->Configuration().State->TextureInfo(),
                                        identifier->Configuration().ProjectionMatrix};
    };
    files.IsPanoramaTexture = [management](std::int32_t textureId) {
        engine::SceneObject* owner = management();
        const auto* panoramas =
            owner != nullptr ? owner->GetComponent<model::render::PanoramaProjectionController>() : nullptr;
        if (panoramas == nullptr) {
            return false;
        }
        // The list is read at each call, so panoramas that were added or removed since the
        // installation are taken into account.
        const auto& all = panoramas->Panoramas();
        return std::any_of(all.begin(), all.end(),
                           [textureId](const auto& view) { return view.TextureId == textureId; });
    };
    files.ReadTextureLevel = [management](model::SerializationModel::TextureLodInfo level,
                                          model::SerializationModel::TextureFrameCollection& frames,
                                          bool& read) -> core::Routine {
        engine::SceneObject* owner = management();
        auto* textures = owner != nullptr ? owner->GetComponent<model::render::TextureController>() : nullptr;
        // Cleared before the controller is looked up, so a missing texture controller leaves the
        // caller with `read` false and an empty routine to wait for.
        read = false;
        if (textures == nullptr) {
            return [](bool&) -> core::Routine { co_return; }(read);
        }
        return textures->ReadLevelFrames(level, frames, read);
    };
    services.Objects = std::make_shared<exporting::ObjectImporterAndExporter>(std::move(files));
    // One object is registered under two types, as plain pointers. `services.Objects` owns it, so
    // both registrations have to be withdrawn before that pointer is reset.
    core::InstanceLocator::RegisterInstance<exporting::ObjectImporterAndExporter>(services.Objects.get(),
                                                                                  true);
    core::InstanceLocator::RegisterInstance<shell::IObjectImporter>(services.Objects.get(), true);
}

void AddDrawingExport(OutputServices& services, const ObjectFilesModel& model,
                      interaction::Selection* selection, interaction::IMainCameraInterface* camera) {
    DrawingExportServices drawings;
    drawings.Downloaders = model.Downloaders;
    drawings.Paths = model.Paths;
    drawings.Elements = model.Elements;
    // Null if the object exporter has not been added yet, and not updated afterwards. The plain
    // pointers to `Objects` and `Printing` are the reason why `Uninstall` lets the drawings go
    // before these two.
    drawings.Meshes = services.Objects.get();
    drawings.Selection = selection;
    drawings.Clipping = [] { return core::InstanceLocator::Resolve<interaction::IClippingVolumes>(); };
    drawings.MemoryFits = [](std::int64_t triangles, std::int64_t imageBytes) {
        auto* memory = core::InstanceLocator::Resolve<core::MemoryController>();
        // Without a memory controller there is nothing to measure against, so the drawing is let
        // through.
        return memory == nullptr || memory->CheckAvailableMemoryForDrawing(triangles, imageBytes, true);
    };
    // The limit never falls below 1024, even if the system reports less: a reported 0 gives 1024,
    // while 16384 stays 16384.
    drawings.MaxTextureSize = std::max(engine::SystemInfo::maxTextureSize(), 1024);
    drawings.View.Camera = camera;
    drawings.View.Meshes = model.MeshController;
    drawings.View.Elements = model.Elements;
    drawings.View.Aspects = [] { return core::InstanceLocator::Resolve<model::meshes::AspectController>(); };
    drawings.View.Printing = services.Printing.get();
    services.Drawings = std::make_shared<DrawingExport>(std::move(drawings));
    core::InstanceLocator::RegisterInstance<DrawingExport>(services.Drawings.get(), true);
}

// Has to be called explicitly, as the struct has no destructor that would do it. Each block tests
// its pointer and resets it, so a second call, or a call on a struct that was only partly filled,
// skips what is not there. Within a block the instance is unregistered first, while the pointer
// that identifies it is still valid.
void OutputServices::Uninstall() {
    // Stopped before the repository is withdrawn, because the routine holds its own reference and
    // could otherwise go on reading a workbook into a repository that is no longer registered.
    if (WorkcardLoading) {
        core::ExecutionController::StopRoutine(WorkcardLoading);
        WorkcardLoading = {};
    }
    if (Workcards) {
        core::InstanceLocator::UnregisterInstance(Workcards.get());
        Workcards.reset();
        // The next package offers work cards only when it brings them.
        if (auto* state = core::GuiStateHandler::Instance()) {
            state->Set(core::ConfigKey::ShowWorkCardButton, false);
        }
    }
    if (Reports) {
        core::InstanceLocator::UnregisterInstance(Reports.get());
        Reports.reset();
    }
    if (ReportAttributes) {
        core::InstanceLocator::UnregisterInstance(ReportAttributes.get());
        ReportAttributes.reset();
    }
    // Goes before `Objects` and `Printing`, to which the drawing services hold plain pointers.
    if (Drawings) {
        core::InstanceLocator::UnregisterInstance<DrawingExport>(Drawings.get());
        Drawings.reset();
    }
    if (Objects) {
        core::InstanceLocator::UnregisterInstance<shell::IObjectImporter>(Objects.get());
        core::InstanceLocator::UnregisterInstance<exporting::ObjectImporterAndExporter>(Objects.get());
        Objects.reset();
    }
    if (Printing) {
        core::InstanceLocator::UnregisterInstance<model::render::IScreenshotService>(Printing.get());
        Printing.reset();
    }
    if (Pictures) {
        core::InstanceLocator::UnregisterInstance<trees::IPictureViewer>(Pictures.get());
        Pictures.reset();
    }
    if (DgnExporter) {
        core::InstanceLocator::UnregisterInstance<exporting::IDgnExporter>(DgnExporter.get());
        DgnExporter.reset();
    }
    if (DgnShapes) {
        core::InstanceLocator::UnregisterInstance<shell::IDgnShapeWriter>(DgnShapes.get());
        DgnShapes.reset();
    }
}

}  // namespace qzr::output
