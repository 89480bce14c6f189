#pragma once

// The kinds of tree objects the running program knows: how a new object of a kind is made (the tree
// manager's type mapping), which reader turns a saved container of a feature type into a tree object
// (the project files), and which reader opens a whole file of an ending that is no single container
// (package files, markup collections). The kinds of this library register here when the tree library
// is installed; later kinds (comments, markups, sketches, packages, ...) register from their own
// libraries.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shared/containers/FeatureTypes.h"
#include "trees/IBaseQZRObject.h"

namespace qzr::trees {

// The program's window makes one for the whole run and hands it to every start-up's trees and to its
// panels; a tree manager and the project files read with the registry they are handed.
class ObjectTypeRegistry {
public:
    // Makes a new object of a kind, or null when it cannot (as for a ticket without a workflow login).
    using Factory = std::function<ObjectPtr()>;
    // Reads an object from its container; `parent` is where it will hang (some kinds read relative to it).
    using Reader = std::function<ObjectPtr(const shared::SerializationContainer&, const ObjectPtr& parent)>;
    // One object a file reader made: it goes below `Parent` when that is set (an object of the tree),
    // else to the model root, into the folder named `Folder` there when that is not empty.
    struct FileObject {
        ObjectPtr Object;
        ObjectPtr Parent;
        std::string Folder;
    };
    // Reads a whole file into new objects, in their order; `root` is the tree's model root, where the
    // reader may look for the objects new ones belong below. A file it cannot read is an error saying
    // why (the caller names the file).
    using FileReader = std::function<std::vector<FileObject>(std::span<const std::uint8_t> bytes,
                                                             const std::string& path, const ObjectPtr& root)>;

    // Replaces what was registered for the kind or feature type.
    void RegisterFactory(ObjectTypes type, Factory factory);
    void RegisterReader(shared::FeatureTypes featureType, Reader reader);
    void UnregisterFactory(ObjectTypes type);
    void UnregisterReader(shared::FeatureTypes featureType);
    // The feature types of the nested containers that the reader of `holder` reads as parts of the object
    // itself (an animation's definition): the project loader leaves them to that reader, and makes no
    // objects of them. An empty list forgets the earlier one.
    void RegisterOwnParts(shared::FeatureTypes holder, std::vector<shared::FeatureTypes> parts);
    bool IsOwnPart(shared::FeatureTypes holder, shared::FeatureTypes part) const;
    // `ending` is the file name's ending without its dot, compared exactly ("json", "qzrmk").
    void RegisterFileReader(const std::string& ending, FileReader reader);
    void UnregisterFileReader(const std::string& ending);

    // Null when the kind has no factory.
    const Factory* FindFactory(ObjectTypes type) const;
    const Reader* FindReader(shared::FeatureTypes featureType) const;
    const FileReader* FindFileReader(const std::string& ending) const;
    // The endings that have a file reader, in the order they were first registered.
    std::vector<std::string> FileReaderEndings() const;

private:
    std::array<std::optional<Factory>, ObjectTypeCount> _factories;
    std::array<std::optional<Reader>, 32> _readers;
    std::array<std::vector<shared::FeatureTypes>, 32> _ownParts;
    std::vector<std::pair<std::string, FileReader>> _fileReaders;
};

}  // namespace qzr::trees
