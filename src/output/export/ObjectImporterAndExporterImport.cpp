/*
 * Brings OBJ files into the scene, running one import at a time. A request that arrives while
 * another runs waits in _importQueue; otherwise Start takes an action number and launches
 * ImportRoutine as a coroutine. That routine gets the text from ReadSource, may ask about the
 * height axis, lets the OBJ reader build a mesh step by step and passes the mesh to CreateObj. It
 * then ends its action, hands the new object to the callback and calls ServeQueue for the next
 * request. The action number ties a running routine to the import it was started for.
 */
#include "output/export/ObjectImporterAndExporter.h"

// The import of OBJ files: the queue of requests, the question of the height axis, reading the file and
// placing its mesh in the scene.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Extensions.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/render/RenderController.h"
#include "output/export/AtEnd.h"
#include "output/obj/ObjImporter.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/uri/Uri.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"

namespace qzr::output::exporting {

using math::types::Vector3;

namespace {

// The texts share one key prefix: Term("TXT_CantLoadFile") looks up
// "ControllerScripts/ObjectImporterAndExporter/TXT_CantLoadFile".
std::string Term(const char* name) {
    return shell::Localize(std::string("ControllerScripts/ObjectImporterAndExporter/") + name);
}

}  // namespace

// The object arrives through the callback, and only if one was created, so a queued or failed
// request gives the caller nothing to check here. A failure to start is both shown to the user and
// rethrown.
void ObjectImporterAndExporter::ImportFile(const std::string& path, bool askSwap,
                                           ResultCallback resultCallback, bool suppressLoadscreen) {
    ImportData request{std::nullopt, path, std::move(resultCallback), askSwap, suppressLoadscreen};
    if (IsBusy()) {
        _importQueue.push_back(std::move(request));
        core::Logger().Log("Queued!");
        return;
    }
    try {
        Start(std::move(request));
    } catch (const std::exception& error) {
        if (platform::IMessageBoxService* boxes = Boxes()) {
            boxes->ShowError(Term("TXT_CantLoadFile") + ": " + error.what());
        }
        throw;
    }
}

// Unlike ImportFile, this always suppresses the loading screen and lets a failure to start reach
// the caller without a message box. The name comes without its extension, because ReadSource
// appends ".obj".
void ObjectImporterAndExporter::ImportByName(const std::string& name, bool askSwap,
                                             ResultCallback resultCallback) {
    ImportData request{name, std::nullopt, std::move(resultCallback), askSwap, true};
    if (IsBusy()) {
        _importQueue.push_back(std::move(request));
        core::Logger().Log("Queued!");
        return;
    }
    Start(std::move(request));
}

void ObjectImporterAndExporter::Start(ImportData request) {
    const std::uint64_t action = Begin();
    try {
        const core::RoutineHandle handle =
            core::ExecutionController::StartRoutine(ImportRoutine(std::move(request), action));
        // The routine may already have run to its end inside StartRoutine, and its ServeQueue may
        // even have begun another import. The handle is stored only while this action is still the
        // current one, so that it cannot replace the handle of a later import.
        if (_action == action) {
            _currentAction = handle;
        }
    } catch (...) {
        // Without this the action taken by Begin would stay open after a failed start and later
        // requests would only be queued.
        Finish(action);
        throw;
    }
}

// Both parameters come from the import that has just ended and replace the flags an entry was
// queued with; an entry given by name runs without a loading screen in either case. The loop goes
// round again only when an entry was dropped, could not start or has already finished.
void ObjectImporterAndExporter::ServeQueue(bool askSwap, bool suppressLoadscreen) {
    while (!IsBusy() && !_importQueue.empty()) {
        ImportData next = std::move(_importQueue.front());
        _importQueue.pop_front();
        core::Logger().Log("Next Element in Queue: " + next.CustomPath.value_or(std::string()));
        if (next.CustomPath) {
            next.AskSwap = askSwap;
            next.SuppressLoadscreen = suppressLoadscreen;
        } else if (next.CustomName && !next.CustomName->empty()) {
            next.AskSwap = askSwap;
            next.SuppressLoadscreen = true;
        } else {
            // An entry with neither a path nor a non-empty name is dropped, and its callback is
            // not called.
            continue;
        }
        try {
            Start(std::move(next));
        } catch (const std::exception& error) {
            // The error is logged and not rethrown, so that one bad entry does not keep the ones
            // behind it from being served.
            core::Logger().LogError(std::string("A queued import cannot start: ") + error.what());
        }
    }
}

// Leaves `swap` as the caller set it when there is no message box service; ImportRoutine sets it
// to false beforehand. Otherwise the routine polls for the answer, yielding between checks, and
// Yes gives true.
core::Routine ObjectImporterAndExporter::ShowMessageBoxSwapYZ(bool& swap) {
    platform::IMessageBoxService* boxes = Boxes();
    if (boxes == nullptr) {
        co_return;
    }
    // Shared with the onClosed callback, which can thus still write its answer if this coroutine
    // has been destroyed while the box is open.
    auto answer = std::make_shared<std::optional<bool>>();
    platform::MessageBoxRequest request;
    request.text = Term("TXT_SwapHeightAxisQuestion");
    request.title = Term("TXT_SwapHeightAxisTitle");
    request.buttons = platform::MessageBoxRequest::Buttons::YesNo;
    request.preselected = platform::MessageBoxResult::Yes;
    request.cancelButton = platform::MessageBoxResult::No;
    request.onClosed = [answer](platform::MessageBoxResult result) {
        *answer = result == platform::MessageBoxResult::Yes;
    };
    boxes->Show(std::move(request));
    while (!answer->has_value()) {
        co_yield nullptr;
    }
    swap = **answer;
}

// Fills `text` only on success; on the failures handled here it logs the reason and leaves `text`
// empty. Both references point into the frame of ImportRoutine, which has to stay alive while this
// routine is suspended.
core::Routine ObjectImporterAndExporter::ReadSource(const ImportData& request,
                                                    std::optional<std::string>& text) {
    platform::RequestPath path =
        request.CustomPath
            ? platform::RequestPath(*request.CustomPath)
            : (_services.ObjectFilePath ? _services.ObjectFilePath(*request.CustomName + ".obj")
                                        : platform::RequestPath(*request.CustomName + ".obj"));
    const std::string& url = path.Url;
    if (!path.IsHttpScheme()) {
        const std::string local = path.HttpRequestOptions && path.HttpRequestOptions->Uri
                                      ? path.HttpRequestOptions->Uri->LocalPath()
                                      : (url.rfind("file://", 0) == 0 ? url.substr(7) : url);
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(local, error);
        if (error) {
            core::Logger().LogWarning("The object file " + local + " cannot be read: " + error.message());
            co_return;
        }
        // Checked before the buffer is allocated, so an oversized file costs no memory. A file of
        // exactly MaxImportBytes is accepted. The shift by 20 gives whole megabytes, rounded down:
        // 5767168 bytes (5.5 MB) is shown as 5.
        if (size > MaxImportBytes) {
            const std::string message = Term("TXT_CantLoadFile") + ": " + local + " is " +
                                        std::to_string(size >> 20U) + " MB, more than the " +
                                        std::to_string(MaxImportBytes >> 20U) +
                                        " MB an imported object may have";
            core::Logger().LogError(message);
            if (platform::IMessageBoxService* boxes = Boxes()) {
                boxes->ShowError(message);
            }
            co_return;
        }
        std::ifstream file(local, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        // Reading fewer bytes than the size measured above counts as a failure, for example when
        // the file has shrunk in between. An empty file that opens passes and gives an empty text,
        // which is not the same as no text.
        if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            core::Logger().LogWarning("The object file " + local +
                                      " cannot be read: " + std::strerror(errno));
            co_return;
        }
        text = std::move(bytes);
        co_return;
    }
    if (!_services.Downloaders) {
        core::Logger().LogWarning("No downloads for the object " + url);
        co_return;
    }
    const std::shared_ptr<platform::IFileDownloader> downloader = _services.Downloaders->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(path));
    // The wait condition holds a plain pointer; the shared pointer in this coroutine's frame keeps
    // the downloader alive during the wait.
    platform::IFileDownloader* pending = downloader.get();
    co_yield core::WaitUntil{[pending] { return pending->IsDone(); }};
    // A finished download can still be an HTTP error without an error message; a 404 is then
    // logged as "response 404".
    if (downloader->ErrorMessage() || downloader->ResponseCode() >= 400) {
        core::Logger().LogWarning(
            "The object " + url + " cannot be downloaded: " +
            downloader->ErrorMessage().value_or("response " + std::to_string(downloader->ResponseCode())));
        co_return;
    }
    // The length of a download is checked only here, once the whole text has arrived.
    std::string bytes = downloader->Text();
    if (bytes.size() > MaxImportBytes) {
        core::Logger().LogError("The object " + url + " is larger than an imported object may be");
        co_return;
    }
    text = std::move(bytes);
}

// Takes the request by value, so that the coroutine frame owns it across the suspensions and
// ReadSource can refer to it.
core::Routine ObjectImporterAndExporter::ImportRoutine(ImportData request, std::uint64_t action) {
    shell::ILoadingScreen* screen = request.SuppressLoadscreen
                                        ? nullptr
                                        : (_services.LoadingScreen ? _services.LoadingScreen() : nullptr);
    // Covers the exits that miss the explicit clean-up further down, such as an exception. On the
    // normal way out it runs after ServeQueue, when another import may already be under way, which
    // is why Finish is told the number of the action it should end.
    const AtEnd cleanUp([this, screen, action] {
        if (screen != nullptr) {
            screen->SetEnabled(false);
        }
        Finish(action);
    });
    std::optional<std::string> text;
    std::string failure;
    try {
        co_yield ReadSource(request, text);
    } catch (const std::exception& error) {
        // Only an exception sets `failure`. When ReadSource returns without text it has reported
        // the reason itself, and the rest of this routine passes through without a second message.
        failure = error.what();
    }
    engine::SceneObject* created = nullptr;
    if (text) {
        std::vector<std::string> lines;
        for (std::string& line : core::Extensions::GetTextLines(std::move(*text))) {
            lines.push_back(std::move(line));
        }
        text.reset();
        bool swap = false;
        if (request.AskSwap) {
            co_yield ShowMessageBoxSwapYZ(swap);
        }
        // The loading screen is switched on only after the axis question has been answered.
        if (screen != nullptr) {
            screen->SetText(Term("TXT_ObjectIsBeingImported"));
            screen->SetEnabled(true);
            screen->InitialiseSteps(100, 0);
        }
        // Without a shared store the mesh gets a store of its own, made for this import.
        auto storage =
            _services.MeshStorage ? _services.MeshStorage : std::make_shared<model::streaming::MeshStorage>();
        obj::ObjImporter reader(storage, Boxes());
        std::shared_ptr<engine::Mesh> mesh;
        for (const float progress : reader.ImportFile(
                 lines, [&mesh](std::shared_ptr<engine::Mesh> made) { mesh = std::move(made); }, swap)) {
            if (screen != nullptr) {
                // A negative progress value is a signal to hide the screen, not a step to display.
                if (progress < 0.0F) {
                    screen->SetEnabled(false);
                } else {
                    screen->SetProgress(progress);
                }
            }
            co_yield nullptr;
        }
        if (mesh) {
            try {
                engine::SceneObject* parent = _services.ImportParent ? _services.ImportParent() : nullptr;
                // An import by name calls its root object after the file, "chair" giving
                // "chair.obj"; an import by path passes no name and CreateObj falls back to
                // "Avatar".
                created =
                    CreateObj(std::move(mesh),
                              request.CustomName ? std::optional<std::string>(*request.CustomName + ".obj")
                                                 : std::nullopt,
                              parent);
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
    }
    if (!failure.empty()) {
        const std::string message = Term("TXT_CantLoadFile") + ": " +
                                    request.CustomPath.value_or(request.CustomName.value_or("")) + ": " +
                                    failure;
        core::Logger().LogError(message);
        if (platform::IMessageBoxService* boxes = Boxes()) {
            boxes->ShowError(message);
        }
    }
    if (screen != nullptr) {
        screen->SetEnabled(false);
    }
    // The action must end before ServeQueue is called, because that loop starts nothing while
    // IsBusy() holds.
    Finish(action);
    if (created != nullptr && request.Callback) {
        request.Callback(created);
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
    ServeQueue(request.AskSwap, request.SuppressLoadscreen);
}

// Builds two levels: a root that carries the name and the optional parent, and below it "Obj
// Model" with the mesh and its renderer. The root is returned, so moving it moves the model too.
engine::SceneObject* ObjectImporterAndExporter::CreateObj(std::shared_ptr<engine::Mesh> mesh,
                                                          const std::optional<std::string>& name,
                                                          engine::SceneObject* parent) {
    // Made at the first import and then shared by the later ones; a change to this material shows
    // on every object imported with it.
    if (!_opaqueMaterial) {
        _opaqueMaterial = std::make_shared<engine::Material>("Custom/SpecularWithoutCulling");
        _opaqueMaterial->SetInt("VolumeClipping", 0);
        _opaqueMaterial->SetInt("InvertedVolumeClipping", 0);
        _opaqueMaterial->setName("OpaqueMaterial");
    }
    engine::SceneObject* root = engine::SceneObject::Create(name.value_or("Avatar"));
    if (parent != nullptr) {
        root->SetParent(parent, true);
    }
    engine::SceneObject* model = engine::SceneObject::Create("Obj Model", root);
    model->transform().setLocalPosition(Vector3(0.0F, 0.0F, 0.0F));
    model->AddComponent<engine::MeshFilter>()->setSharedMesh(std::move(mesh));
    model->AddComponent<engine::MeshRenderer>()->setSharedMaterial(_opaqueMaterial);
    return root;
}

}  // namespace qzr::output::exporting
