#include "engine/resources/NamedSceneObject.h"

namespace qzr::engine {

SceneObject* NamedSceneObject::Get() {
    Scene& current = Scene::current();
    if (SceneObject* kept = _kept.Get(); kept != nullptr && &kept->ownerScene() == &current) {
        return kept;
    }
    _kept = current.Find(_name);
    return _kept.Get();
}

}  // namespace qzr::engine
