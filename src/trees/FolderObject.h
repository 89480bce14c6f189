#pragma once

// A folder groups other objects and stands for their shown state; projects hold folders as folder
// containers. FileObject is an attached file (bytes and extension) that travels inside a project file
// as a file of its parent's container.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/time/DateTime.h"
#include "trees/BaseQZRObject.h"
#include "trees/ShowProxyObject.h"

namespace qzr::trees {

class FolderObject : public ShowProxyObject {
public:
    FolderObject();

    ObjectTypes Type() const override { return ObjectTypes::Folder; }
    void ChildChanged() override;
    // A new empty folder of the same name.
    ObjectPtr CreateCopy() override;
    core::Routine ToContainer(ContainerCallback callback) override;

    void Show(bool shown, bool isRecursive) override;

    static ObjectPtr FromContainer(const shared::SerializationContainer& container);
    static bool IsAvailable(ObjectTypes) { return true; }

private:
    std::optional<core::DateTime> _createdDate;
};

class FileObject : public BaseQZRObject, public ISaveable {
public:
    // `extension` without the leading dot; the name is stored as given.
    FileObject(std::string extension, std::vector<std::uint8_t> fileContent, const std::string& filename);

    ObjectTypes Type() const override { return ObjectTypes::File; }
    // Keeps the extension: "report" becomes "report.pdf", "report.PDF" stays.
    void SetName(const std::string& name) override;
    std::string DefaultName() const override { return "file." + Extension; }
    ObjectPtr CreateCopy() override;
    // Files are written only as files of their parent's container.
    core::Routine ToContainer(ContainerCallback callback) override;
    // Asks where to write the bytes (needs the file chooser of the user interface).
    void Save() override;

    std::vector<std::uint8_t> FileContent;
    std::string Extension;

protected:
    void SetQuickActionTypes() override { AddQuickAction(ActionTypes::Save); }
};

// Where a file object's Save asks for a path; the user interface registers one in the service locator.
class IFileSaveChooser {
public:
    virtual ~IFileSaveChooser() = default;
    // Calls `onChosen` with the chosen local path, or not at all when the user cancels.
    virtual void ChooseSavePath(const std::string& extension,
                                std::function<void(const std::string&)> onChosen) = 0;
};

}  // namespace qzr::trees
