#pragma once

// The root of a 2D content view (a sheet, a page, a legend): a RectTransform whose rectangle runs from
// (0, 0) to its size in canvas units, drawn by an orthographic camera that looks at it straight on. The
// view's objects are RectTransforms below it.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Vector2.h"

namespace qzr::engine {

class Camera;
class RectTransform;
class SceneObject;

class Canvas : public Component {
public:
    Canvas();

    RectTransform& rectTransform() const { return *_rect; }
    math::types::Vector2 size() const;
    // Resizes the rectangle; the children follow their anchors and the camera is fitted again.
    void setSize(const math::types::Vector2& size);

    Camera* worldCamera() const { return _camera.Get(); }
    // The camera is made orthographic, put in front of the canvas and sized to show all of it (the
    // whole height, and the width as far as its aspect allows).
    void setWorldCamera(Camera* camera);
    void FitCamera();

    // Makes an object with a RectTransform under `parent` (the canvas, or a 2D object below it).
    static RectTransform* CreateObject(std::string name, SceneObject& parent);

private:
    RectTransform* _rect = nullptr;
    Ref<Camera> _camera;
};

}  // namespace qzr::engine
