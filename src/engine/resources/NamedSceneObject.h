#pragma once

#include <string>
#include <utility>

#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::engine {

// A scene object found by its name on first use and kept from then on. Nothing is kept while no such
// object exists, so asking before the scene is set up gives null and a later call finds it. Once the kept
// object is destroyed (the scene was reset or replaced) or belongs to a scene that is no longer current,
// the next call looks it up again.
class NamedSceneObject {
public:
    explicit NamedSceneObject(std::string name) : _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    // The kept object, or the first active object of the current scene with the name; null when none.
    SceneObject* Get();
    // Drops the kept object, so the next Get looks again.
    void Forget() { _kept.Reset(); }

private:
    std::string _name;
    Ref<SceneObject> _kept;
};

// A component of type T on the scene object of that name, found and kept as NamedSceneObject does.
template <class T>
class NamedComponent {
public:
    explicit NamedComponent(std::string objectName) : _object(std::move(objectName)) {}

    const std::string& name() const { return _object.name(); }

    // Null while there is no such object or it carries no T.
    T* Get() {
        if (T* kept = _kept.Get();
            kept != nullptr && &kept->sceneObject().ownerScene() == &Scene::current()) {
            return kept;
        }
        _kept.Reset();
        SceneObject* object = _object.Get();
        if (object == nullptr) {
            return nullptr;
        }
        _kept = object->GetComponent<T>();
        return _kept.Get();
    }
    void Forget() {
        _kept.Reset();
        _object.Forget();
    }

private:
    NamedSceneObject _object;
    Ref<T> _kept;
};

}  // namespace qzr::engine
