#include "OutputInstaller.h"

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/MeshController.h"

namespace qzr::output {

namespace {

using model::elements::ElementIdentifier;

// The loaded model's services, found when an export starts: they come and go with the model.
exporting::DgnExportModel LoadedModel() {
    exporting::DgnExportModel model;
    model.Elements = [] { return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(); };
    model.Meshes = []() -> std::shared_ptr<model::meshes::MeshRepository> {
        auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
        return meshes != nullptr ? meshes->MeshRepository() : nullptr;
    };
    model.Attributes =
        [](std::vector<ElementIdentifier> elements,
           std::shared_ptr<std::unordered_map<ElementIdentifier, exporting::DgnAttributes>> into)
        -> core::Routine {
        auto* jobs = core::ExecutionController::Instance();
        if (jobs == nullptr) {
            co_return;
        }
        auto result = std::make_shared<attributes::LookupResult>();
        auto loader = std::make_shared<attributes::AttributeLookupGroupLoader>(
            [result](attributes::LookupResult values) { *result = std::move(values); }, std::move(elements),
            model::AttributeSource::Default, false, true);
        jobs->EnqueueJob(loader);
        // A plain pointer: g++ 12 destroys the temporaries of a co_yield operand twice.
        co_yield core::WaitUntil{[job = loader.get()] { return job->IsFinished(); }};
        for (const auto& [element, table] : *result) {
            exporting::DgnAttributes& values = (*into)[element];
            for (const auto& [name, value] : table) {
                values.emplace_back(name, value.value_or(""));
            }
        }
    };
    return model;
}

}  // namespace

OutputServices InstallOutput(interaction::IMainCameraInterface* camera,
                             PrintingUtilities::LabelingActive labelingActive) {
    OutputServices services;
    services.Printing = std::make_shared<PrintingUtilities>(camera, std::move(labelingActive));
    core::InstanceLocator::RegisterInstance<model::render::IScreenshotService>(services.Printing, true);
    services.DgnExporter = std::make_shared<exporting::DGNExporter>(LoadedModel());
    core::InstanceLocator::RegisterInstance<exporting::IDgnExporter>(services.DgnExporter, true);
    return services;
}

void OutputServices::Uninstall() {
    if (Printing) {
        core::InstanceLocator::UnregisterInstance<model::render::IScreenshotService>(Printing.get());
        Printing.reset();
    }
    if (DgnExporter) {
        core::InstanceLocator::UnregisterInstance<exporting::IDgnExporter>(DgnExporter.get());
        DgnExporter.reset();
    }
}

}  // namespace qzr::output
