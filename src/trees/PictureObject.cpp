/*
 * Carries a picture from its source into the tree, and from there to a viewer tab, a file or a
 * project container. A new screenshot or photo gets its identity at once and its bytes later,
 * through a callback that ends in SetPicture, so until then the other methods meet an empty
 * Content. Viewing and PDF export both go through the registered viewer, which turns the JPEG into
 * a document. MakeContainer and ReadContainer mirror each other, and copying a screenshot runs
 * through both.
 */
#include "trees/PictureObject.h"

#include <ctime>
#include <filesystem>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "model/render/IScreenshotService.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/FolderObject.h"
#include "trees/ModelObject.h"
#include "trees/TreeManager.h"

namespace qzr::trees {

namespace {

// The local date and time in the current locale's form.
std::string LocalTime(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[128] = {};
    const std::size_t length = std::strftime(text, sizeof(text), format, &local);
    // strftime returns 0 when the text does not fit the buffer, and the result is then an empty
    // string.
    return std::string(text, length);
}

// Includes the dot and is in lower case: "Plan.JPG" gives ".jpg", and a name without an ending
// gives an empty string.
std::string Extension(const std::string& path) {
    return base::Ascii::Lower(std::filesystem::path(path).extension().string());
}

// The log gets the text in every case, and the message box only where that service is present.
void ShowError(const TreeObjectServices& services, const std::string& text) {
    core::Logger().LogError(text);
    if (auto* boxes = Ask(services.Boxes)) {
        boxes->ShowError(text);
    }
}

}  // namespace

std::string PictureObject::DefaultName() const {
    return _defaultNamePrefix + LocalTime("%x %X");
}

std::shared_ptr<PictureObject> PictureObject::Find(const ObjectPtr& root, ObjectTypes type,
                                                   const core::Guid& identifier) {
    // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack. Children
    // are pushed in order and taken from the back, so the last child's subtree is searched first;
    // this matters only when two pictures share an identifier.
    std::vector<ObjectPtr> pending;
    if (root) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        const ObjectPtr object = pending.back();
        pending.pop_back();
        if (object->Type() == type) {
            // Both the kind and the class must match before the identifier is compared, and a
            // mismatch just lets the search go on.
            auto picture = std::dynamic_pointer_cast<PictureObject>(object);
            if (picture && picture->Identifier == identifier) {
                return picture;
            }
        }
        pending.insert(pending.end(), object->Children().begin(), object->Children().end());
    }
    return nullptr;
}

std::shared_ptr<PictureObject> PictureObject::FindShown(const TreeManager* tree,
                                                        interaction::TabViewType type,
                                                        const core::Guid& identifier) {
    if (tree == nullptr) {
        return nullptr;
    }
    if (type == interaction::TabViewType::Screenshot) {
        return Find(tree->DocumentRoot(), ObjectTypes::Screenshot, identifier);
    }
    if (type == interaction::TabViewType::Photo) {
        return Find(tree->DocumentRoot(), ObjectTypes::Photo, identifier);
    }
    // Other view types hold no picture of the tree, so they find nothing even if the identifier
    // exists.
    return nullptr;
}

void PictureObject::View() {
    ViewPicture({});
}

void PictureObject::ViewPicture(std::function<void(bool)> opened) {
    IPictureViewer* viewer = Ask(_services->PictureViewer);
    // Without a viewer or without bytes nothing can be shown: the reason is logged as a warning,
    // no message box appears, and the callback learns false.
    if (viewer == nullptr || Content.empty()) {
        core::Logger().LogWarning(viewer == nullptr ? "No viewer shows the picture " + Name()
                                                    : "The picture " + Name() + " has not arrived yet");
        if (opened) {
            opened(false);
        }
        return;
    }
    // Making the PDF and opening the tab can both throw; either failure is reported to the user
    // here and does not reach the caller.
    try {
        viewer->ShowPdf(Name(), TabType(), Identifier, viewer->GenerateDocumentFromJpg(Content),
                        std::move(opened));
    } catch (const std::exception& error) {
        ShowError(*_services, "The picture " + Name() + " cannot be shown: " + error.what());
    }
}

void PictureObject::DefaultAction() {
    // The tree manager is preferred, so that viewing runs as one of its actions; View is the
    // direct route when there is none.
    if (auto* trees = Ask(_services->Trees)) {
        trees->ViewObject(shared_from_this());
    } else {
        View();
    }
}

// The outcomes differ: "a.png" returns false and writes nothing, while "a.pdf" without a viewer
// throws, because the ending is supported but cannot be served. Errors from writing the file pass
// through to the caller.
bool PictureObject::SaveTo(const std::string& path) const {
    const std::string extension = Extension(path);
    if (extension == ".jpg") {
        platform::CustomIO::FileWriteAllBytes(path, Content);
        return true;
    }
    if (extension == ".pdf") {
        IPictureViewer* viewer = Ask(_services->PictureViewer);
        if (viewer == nullptr) {
            throw base::InvalidOperationError("No PDF can be made of the picture " + Name() + " for " + path);
        }
        platform::CustomIO::FileWriteAllBytes(path, viewer->GenerateDocumentFromJpg(Content));
        return true;
    }
    return false;
}

void PictureObject::Save() {
    auto* chooser = Ask(_services->SaveChooser);
    if (chooser == nullptr) {
        return;
    }
    // The path may be chosen after the object has left the tree. The weak reference does not keep
    // the picture alive for that time, and a choice that arrives too late does nothing.
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    chooser->ChooseSavePath(SaveExtensions, [weak](const std::string& path) {
        auto self = std::dynamic_pointer_cast<PictureObject>(weak.lock());
        if (!self) {
            return;
        }
        try {
            self->SaveTo(path);
        } catch (const std::exception& error) {
            ShowError(*self->_services,
                      std::string("The picture cannot be written to ") + path + ": " + error.what());
        }
    });
}

void PictureObject::Dispose() {
    // With Content empty, a later ViewPicture on this object takes its early exit and opens no
    // tab.
    Content.clear();
    BaseQZRObject::Dispose();
}

ContainerPtr PictureObject::MakeContainer() const {
    std::optional<core::DateTime> created;
    ContainerPtr container = MakeGroupContainer(Name(), FeatureType(), created);
    container->Content = "{}";
    // Identifier and version travel in the metadata, so ReadContainer restores the same identity
    // and an open tab can still be matched to the object.
    container->Info->Identifier = Identifier;
    container->Info->VersionIdentifier = Version;
    container->Info->MajorVersion = 1;
    container->Info->MinorVersion = 0;
    // The entry is written even while Content is empty, and ReadContainer tests only that the
    // entry exists, so a picture that has not arrived yet survives the round trip as an empty one.
    container->PreviewFiles.insert_or_assign(PreviewName, Content);
    return container;
}

core::Routine PictureObject::ToContainer(ContainerCallback callback) {
    callback(MakeContainer());
    co_return;
}

bool PictureObject::ReadContainer(const shared::SerializationContainer& container) {
    const auto preview = container.PreviewFiles.find(PreviewName);
    // Both parts are checked before anything is assigned, so a refused container leaves the object
    // unchanged.
    if (preview == container.PreviewFiles.end() || !container.Info) {
        return false;
    }
    StoreName(container.Info->Name);
    Content = preview->second;
    Identifier = container.Info->Identifier;
    Version = container.Info->VersionIdentifier;
    SetCreatedSuccessfully(true);
    return true;
}

// For newly arrived bytes only: it gives a new version and marks the object as changed.
// ReadContainer sets its fields directly instead, which keeps the stored version and sets no such
// mark.
void PictureObject::SetPicture(std::vector<std::uint8_t> jpeg) {
    Content = std::move(jpeg);
    Version = core::Guid::NewGuid();
    SetPendingChanges(true);
}

// --- ScreenshotObject ------------------------------------------------------------------------------

void ScreenshotObject::CreateNewInstance(const ObjectPtr&) {
    // The identity and the success mark are set before the service is asked, so they hold even
    // when no screenshot can be taken.
    Identifier = core::Guid::NewGuid();
    SetCreatedSuccessfully(true);
    auto* screenshots = Ask(_services->Screenshots);
    if (screenshots == nullptr) {
        core::Logger().LogWarning("No screenshot can be taken for " + Name());
        return;
    }
    // The screenshot comes once the model is ready, which can be after the object was removed. The
    // callback holds only a weak reference and drops the bytes in that case.
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    core::ExecutionController::StartRoutine(screenshots->WaitForModelAndTakeScreenshot(
        [weak](std::vector<std::uint8_t> bytes) {
            if (auto self = std::dynamic_pointer_cast<ScreenshotObject>(weak.lock())) {
                self->SetPicture(std::move(bytes));
            }
        },
        {}));
}

ObjectPtr ScreenshotObject::FromContainer(const shared::SerializationContainer& container,
                                          TreeObjectServicesPtr services) {
    auto object = Make<ScreenshotObject>(std::move(services));
    // A refused container discards the half-made object and gives null, so callers must test the
    // result.
    return object->ReadContainer(container) ? object : nullptr;
}

ObjectPtr ScreenshotObject::CreateCopy() {
    // Going through a container copies just what a project file would keep. The copy has the same
    // identifier as its source, so Find returns whichever of the two it reaches first.
    return FromContainer(*MakeContainer(), Services());
}

// --- PhotoObject -----------------------------------------------------------------------------------

void PhotoObject::CreateNewInstance(const ObjectPtr&) {
    Identifier = core::Guid::NewGuid();
    // This sets a fixed name at creation, whereas DefaultName computes the time anew at each call.
    SetName("Picture " + LocalTime("%x %H:%M"));
    SetCreatedSuccessfully(true);
    auto* camera = Ask(_services->DeviceCamera);
    if (camera == nullptr) {
        return;
    }
    // The user may take a while with the camera, so the callback must cope with a photo that is
    // already gone.
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    camera->TakePicture([weak](std::optional<std::vector<std::uint8_t>> picture) {
        auto self = std::dynamic_pointer_cast<PhotoObject>(weak.lock());
        if (!self) {
            return;
        }
        self->Version = core::Guid::NewGuid();
        // An empty byte vector counts as no picture, just like a missing one, and leads to the
        // removal below.
        if (picture && !picture->empty()) {
            self->SetPicture(std::move(*picture));
            return;
        }
        // No picture: the photo goes again, and its removal is no step to undo.
        if (auto* trees = Ask(self->Services()->Trees)) {
            // The skip applies to the next operation, so it must be set directly before the
            // removal. The locked self pointer keeps the object alive while the tree lets go of
            // it.
            trees->SetUndoRedoSkipNextOperation(true);
            trees->RemoveObject(self);
        }
    });
}

ObjectPtr PhotoObject::FromContainer(const shared::SerializationContainer& container,
                                     TreeObjectServicesPtr services) {
    auto object = Make<PhotoObject>(std::move(services));
    return object->ReadContainer(container) ? object : nullptr;
}

ObjectPtr PhotoObject::CreateCopy() {
    throw base::NotImplementedError("A photo cannot be copied.");
}

}  // namespace qzr::trees
