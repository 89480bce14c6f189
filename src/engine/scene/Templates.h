#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/SceneObject.h"

namespace qzr::engine {

// The object trees the program makes at run time, each built by a factory registered under a resource path
// ("Prefabs/UI/MessageBox"). A factory makes its root under the parent it is given (SceneObject::Create(name,
// parent)) and returns it; Awake and OnEnable of the whole new tree run once it is complete.
class Templates {
public:
    using Factory = std::function<SceneObject*(SceneObject* parent)>;

    // A path already taken is an argument error.
    static void Register(std::string path, Factory factory);
    // Returns false when nothing was registered under the path.
    static bool Unregister(std::string_view path);
    static bool Contains(std::string_view path);
    static void Clear();

    // Builds the tree under `parent` (a root when null). An unknown path is a key-not-found error, a factory
    // that returns no object an invalid operation.
    static SceneObject* Instantiate(std::string_view path, SceneObject* parent = nullptr);
    // The root's component of that type (null when it has none).
    template <class T>
    static T* Instantiate(std::string_view path, SceneObject* parent = nullptr) {
        return Instantiate(path, parent)->GetComponent<T>();
    }
};

}  // namespace qzr::engine
