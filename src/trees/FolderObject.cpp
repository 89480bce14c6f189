/*
 * Converts folders to and from containers, keeps a folder's shown status in step with its
 * children, and writes attached files to disk. A change below a folder arrives in ChildChanged,
 * which recomputes the status, reports a difference and passes the change on; Show ends on the
 * same path. Reading and writing a folder here covers its name and date, not its children. A file
 * object delivers no container and saves through the chooser found in the service locator.
 */
#include "trees/FolderObject.h"

#include <fstream>
#include <string_view>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/ModelObject.h"

namespace qzr::trees {

namespace {

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    // The length test must come first: the sizes are unsigned, so a shorter text would wrap the
    // subtraction. For "a.PDF" and ".pdf" the comparison starts at 5 - 4 = 1.
    return suffix.size() <= text.size() &&
           base::Ascii::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

FolderObject::FolderObject() {
    SetDefaultName(shell::ScriptLocalization::Tree_Labels::TXT_Folder());
}

void FolderObject::ChildChanged() {
    const ShownStatuses before = _shownStatus;
    _shownStatus = GetShownStatus(*this);
    // The folder's show toggle follows what changed below it.
    if (_shownStatus != before) {
        _onReportStatus.Invoke(_shownStatus);
    }
    BaseQZRObject::ChildChanged();
}

ObjectPtr FolderObject::CreateCopy() {
    auto copy = Make<FolderObject>();
    copy->SetName(Name());
    return copy;
}

void FolderObject::Show(bool shown, bool) {
    ShowRecursive(*this, shown);
    // The status follows at once, whether or not the kinds below report their change.
    ChildChanged();
}

core::Routine FolderObject::ToContainer(ContainerCallback callback) {
    callback(MakeGroupContainer(Name(), shared::FeatureTypes::Folder, _createdDate));
    co_return;
}

ObjectPtr FolderObject::FromContainer(const shared::SerializationContainer& container) {
    auto folder = Make<FolderObject>();
    if (container.Info) {
        folder->SetName(container.Info->Name);
        folder->_createdDate = container.Info->CreatedDate;
    }
    return folder;
}

FileObject::FileObject(std::string extension, std::vector<std::uint8_t> fileContent,
                       const std::string& filename)
    : FileContent(std::move(fileContent)), Extension(std::move(extension)) {
    StoreName(filename);
}

void FileObject::SetName(const std::string& name) {
    // Only the object's own extension counts: with "pdf", the name "my.txt" becomes "my.txt.pdf".
    StoreName(EndsWithIgnoreCase(name, "." + Extension) ? name : name + "." + Extension);
}

ObjectPtr FileObject::CreateCopy() {
    throw base::NotImplementedError("A file object cannot be copied.");
}

core::Routine FileObject::ToContainer(ContainerCallback) {
    throw base::NotSupportedError("A file object is written as a file of its parent's container.");
    // Never reached, but it makes the body a coroutine, so the error goes to the routine's
    // promise.
    co_return;
}

void FileObject::Save() {
    auto* chooser = core::InstanceLocator::Resolve<IFileSaveChooser>();
    if (chooser == nullptr) {
        return;
    }
    // The chooser may answer after the object is gone; a weak pointer neither keeps it alive nor
    // dangles.
    std::weak_ptr<IBaseQZRObject> weak = shared_from_this();
    chooser->ChooseSavePath(Extension, [weak](const std::string& path) {
        auto self = std::dynamic_pointer_cast<FileObject>(weak.lock());
        if (!self) {
            return;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(self->FileContent.data()),
                  static_cast<std::streamsize>(self->FileContent.size()));
        // Closing flushes the buffer, so the one check below covers failures of opening, writing
        // and flushing.
        out.close();
        if (!out) {
            core::Logger().LogError("Cannot write file: " + path);
        }
    });
}

}  // namespace qzr::trees
