/*
 * Builds the set of functions through which the settings read and change the attribute keys,
 * labels, comments, object tree and P&ID viewer. Nothing is loaded while it is built; each
 * function does its work when the settings call it. Most hold a weak pointer and lock it per call,
 * so once a service is gone a setter does nothing and a getter returns an empty list or null. The
 * attribute and P&ID installations are held by reference in two of the functions and must outlive
 * them. The loading of default files reports its end through a callback, also when there is
 * nothing to load.
 */
#include "app/SettingsWiring.h"

#include <filesystem>
#include <utility>

#include "annotations/AnnotationsInstaller.h"
#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentManager.h"
#include "attributes/AttributeInstaller.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "core/jobs/ExecutionController.h"
#include "model/ModelInstaller.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/PidInstaller.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "platform/access/RequestPath.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"
#include "trees/ViewObject.h"

namespace qzr::app {

// The weak pointers are taken from the installations during this call, so the keys, labels,
// comments, trees and model services must exist by then; one created later would not be noticed.
// The P&ID viewer is the exception, as it is looked up at each use.
shell::settings::SettingsJoins JoinSettings(attributes::AttributeInstallation& attributes,
                                            const annotations::AnnotationsInstallation& annotations,
                                            const trees::TreesInstallation& trees,
                                            const model::ModelInstallation& model,
                                            const pid::PidInstallation& pid,
                                            std::function<core::Routine()> loadActiveAttributes) {
    using model::AttributeSource;
    shell::settings::SettingsJoins targets;
    targets.Loads.LoadActiveAttributes = std::move(loadActiveAttributes);
    const std::weak_ptr<attributes::AttributeKeyManager> keys = attributes.Keys;
    targets.SetTreeConfig = [keys](const std::vector<std::string>& names) {
        if (const auto manager = keys.lock()) {
            auto& repository = (*manager)[AttributeSource::Default];
            // The repository filters the names first, so a configuration that names attributes it
            // does not accept cannot make them levels of the tree.
            repository.SetAttributeKeys(repository.ExcludeInvalidActiveAttributes(names));
        }
    };
    targets.GetTreeConfig = [keys]() -> std::vector<std::string> {
        const auto manager = keys.lock();
        if (!manager) {
            return {};
        }
        // The list itself can be null. That case and a missing manager both come back as an empty
        // list, so the caller cannot tell them from a tree without levels.
        const auto active = (*manager)[AttributeSource::Default].ActiveAttributeKeys();
        return active ? *active : std::vector<std::string>();
    };
    // Returns a routine that works on the installation itself, so the installation must live until
    // that routine has ended, not just until this call returns.
    targets.ResetTreeConfig = [&attributes] { return attributes::LoadDefaultTreeLevels(attributes); };
    // The source arrives as the plain number of an AttributeSource. The cast checks no range, so
    // callers must pass the number of an existing source.
    targets.SetPriorityAttributes = [keys](std::int32_t source, const std::vector<std::string>& names) {
        if (const auto manager = keys.lock()) {
            (*manager)[static_cast<AttributeSource>(source)].SetPriorityAttributes(names);
        }
    };
    targets.GetPriorityAttributes = [keys](std::int32_t source) -> std::vector<std::string> {
        const auto manager = keys.lock();
        return manager ? (*manager)[static_cast<AttributeSource>(source)].PriorityAttributeKeys()
                       : std::vector<std::string>();
    };
    const std::weak_ptr<annotations::AutomaticLabelingController> labels = annotations.Labels;
    targets.SetAutomaticLabelingAttributes = [labels](const std::vector<std::string>& names) {
        if (const auto controller = labels.lock()) {
            controller->SetSelectedAttributes(names);
        }
    };
    targets.GetAutomaticLabelingAttributes = [labels]() -> std::vector<std::string> {
        const auto controller = labels.lock();
        return controller ? controller->SelectedAttributes() : std::vector<std::string>();
    };
    // A configuration's tags are the model's 3D comments.
    targets.Comments = [comments = std::weak_ptr<annotations::CommentManager>(
                            annotations.Comments)]() -> shell::settings::IConfigComments* {
        // The start-up keeps its comments while its settings live.
        return comments.lock().get();
    };
    // The views of configuration files live in the object tree, as views the user saves there do.
    targets.LoadViewObject = [](const shell::settings::ViewPtr& view,
                                shell::settings::SettingsController::ConfigSource source, bool replace) {
        // Only the default configuration gives true here, which puts its views in the "Default"
        // folder; a manual load gives false and its views go to the root.
        trees::ViewObject::LoadFromConfiguration(
            trees::RegisteredTreeObjectServices(), view,
            source == shell::settings::SettingsController::ConfigSource::DefaultConfig, replace);
    };
    // The viewer is asked for at each call and may be absent; the drawing is then not opened and
    // nothing is reported.
    targets.Loads.OpenStartupDrawing = [&pid](const std::string& drawing) {
        if (pid::SorviPidController* sheets = pid.Viewer.Get()) {
            sheets->ViewLoadManager()->OpenPid(drawing, {});
        }
    };
    // The package's own configuration and default files are read against its paths.
    targets.Loads.Paths = [paths = std::weak_ptr<const model::ModelFilePathProvider>(model.Paths)] {
        // The start-up keeps its paths while its settings live.
        return paths.lock().get();
    };
    // A package brings its default files as a project file; they load below the root of the user object
    // tree. A package on a web server sends them through the downloader.
    targets.Loads.LoadDefaultFiles =
        [projects = std::weak_ptr<trees::SaveLoadManager>(trees.Projects),
         objects = std::weak_ptr<trees::TreeManager>(trees.Trees),
         downloaders = std::weak_ptr<platform::IFileDownloaderFactory>(model.Downloaders),
         modelPaths = std::weak_ptr<const model::ModelFilePathProvider>(model.Paths)](
            const std::string& path, std::function<void(bool)> done) {
            // Both services are needed, one to read the project and one to receive it. The caller
            // is told false before the return, as it would otherwise wait for an answer that never
            // comes.
            const auto files = projects.lock();
            const auto tree = objects.lock();
            if (files == nullptr || tree == nullptr) {
                done(false);
                return;
            }
            // A scheme separator marks a package on a web server; a path such as "/data/plant" has
            // none and is read from the disk.
            if (path.find("://") != std::string::npos) {
                platform::RequestPath request(path);
                if (const auto paths = modelPaths.lock()) {
                    request =
                        paths->AsOptional(shell::settings::SettingsLoadOrderController::DefaultFilesPath);
                }
                // Set after the request may have been replaced above, since the assignment would
                // overwrite them. A package need not bring default files, so a missing one is no
                // error to show.
                request.IsOptionalFile = true;
                request.ShowErrorInStatus = false;
                // The routine can go on after this function has returned, so it gets functions
                // that look the services up again and not the pointers locked here.
                core::ExecutionController::StartStepRoutine(trees::SaveLoadManager::LoadDownloaded(
                    [downloaders] { return downloaders.lock().get(); },
                    [projects] { return projects.lock().get(); }, request, done));
                return;
            }
            std::error_code error;
            // With the error code a failed check does not throw but counts as a missing file, so
            // the caller still gets its answer.
            if (!std::filesystem::exists(path, error)) {
                done(false);
                return;
            }
            files->Load(path, tree->DocumentRoot(), done);
        };
    return targets;
}

}  // namespace qzr::app
