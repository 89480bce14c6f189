#pragma once

// What the walk mode's avatars and the menus ask of the object importer: OBJ files turned into scene
// objects, from a file or address, or from the objects the model package brings, by name. One import
// runs at a time; requests that arrive meanwhile wait their turn.

#include <functional>
#include <string>

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {

class IObjectImporter {
public:
    // Receives the new object (a root with the mesh on its child "Obj Model"); not called when the
    // import failed.
    using ResultCallback = std::function<void(engine::SceneObject* object)>;

    virtual ~IObjectImporter() = default;
    // `askSwap` asks whether the height axis is swapped before reading; `suppressLoadscreen` keeps the
    // loading screen hidden. The object is named "Avatar".
    virtual void ImportFile(const std::string& path, bool askSwap, ResultCallback resultCallback,
                            bool suppressLoadscreen) = 0;
    // The package's object `name` (its file is `name`.obj); the object is named after the file.
    virtual void ImportByName(const std::string& name, bool askSwap, ResultCallback resultCallback) = 0;
};

}  // namespace qzr::shell
