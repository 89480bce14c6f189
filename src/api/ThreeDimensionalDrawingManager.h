#pragma once

// The 3D drawings other programs place in the scene through the command API: polylines, text labels and
// points of interest, each belonging to a named drawing that the first command naming it creates and
// DestroyDrawing removes as a whole. A drawing's lines and labels hang under its container object
// "DrawingContainer_<id>"; its points of interest live with the viewer's other points and go with it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "shared/api/ParameterBase.h"

namespace qzr::engine {
class FontLibrary;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::shell {
class LineRendererHelper;
}

namespace qzr::model {
class DocumentLinkCacheManager;
}

namespace qzr::api {

// The API model's values as the scene takes them.
struct ApiExtensions {
    // An engineering position as a scene position (the axes swapped, the model's translation taken off).
    static math::types::Vector3 AsSceneLocation(const shared::ApiModel::Vector3& position);
    static math::types::Color AsSceneColor(const shared::ApiModel::Color& color);
};

// Where a drawing's points of interest are made and removed: the viewer's point controller, which lives in
// a library above this one and is handed in by the program.
struct PointOfInterestPlacer {
    struct Placed {
        // The point's element, which its links are kept for.
        model::elements::ElementIdentifier Id;
        // Removes the point; nothing when it has already gone.
        std::function<void()> Remove;
    };
    // A new point with that display name at the scene position; a runtime error when there is no place
    // for it now.
    std::function<Placed(const std::string& name, const math::types::Vector3& scenePosition)> Place;
};

// One mesh of an OBJ model, in the file's axes (which are the scene's).
struct ObjModelPart {
    std::vector<math::types::Vector3> Vertices;
    // Empty, or one per vertex.
    std::vector<math::types::Vector3> Normals;
    std::vector<std::int32_t> Triangles;
    math::types::Color32 Color{0, 255, 255, 255};
};
// Reads the meshes of a local OBJ file; a runtime error naming the file and the cause when it cannot.
using ObjModelReader = std::function<std::vector<ObjModelPart>(const std::string& path)>;

class ThreeDimensionalDrawing {
public:
    static constexpr const char* ContainerPrefix = "DrawingContainer_";
    static constexpr const char* TextPrefix = "Text_";

    // The labels take their faces from `fonts`, which outlive the drawing.
    ThreeDimensionalDrawing(const std::string& drawingId, engine::FontLibrary& fonts);
    ~ThreeDimensionalDrawing();
    ThreeDimensionalDrawing(const ThreeDimensionalDrawing&) = delete;
    ThreeDimensionalDrawing& operator=(const ThreeDimensionalDrawing&) = delete;

    // Null once the scene has let go of it.
    engine::SceneObject* Container() const { return _drawingParent.Get(); }
    // Makes the object a child of the container, keeping its place in the world.
    void RegisterObj(engine::SceneObject& object);
    // A line whose width is in scene units.
    void PlaceLine(const shared::ApiModel::DrawLineParameter& parameter);
    void DrawLabel(const shared::ApiModel::PlaceTextParameter& parameter);
    // The point's links go into the 3D source's document link cache, where they stay.
    // The point's links go to the link caches `linkCaches` answers (none: a point with links fails).
    void PlacePoi(const shared::ApiModel::PlacePoiParameter& parameter, const PointOfInterestPlacer& placer,
                  const std::function<model::DocumentLinkCacheManager*()>& linkCaches);
    // The container with everything under it, and the points of interest; their links stay.
    void Destroy();

private:
    // The container, made again when the scene has let go of it (a model loaded since).
    engine::SceneObject& Parent();

    std::string _drawingId;
    engine::FontLibrary& _fonts;
    engine::Ref<engine::SceneObject> _drawingParent;
    engine::Ref<shell::LineRendererHelper> _lines;
    std::vector<std::function<void()>> _pointOfInterests;
};

class ThreeDimensionalDrawingManager {
public:
    static constexpr const char* DefaultDrawingId = "Default";

    // The drawings' labels take their faces from `fonts`, the run's, which outlive the manager.
    explicit ThreeDimensionalDrawingManager(engine::FontLibrary& fonts, PointOfInterestPlacer points = {});
    ~ThreeDimensionalDrawingManager();
    void SetPointsOfInterest(PointOfInterestPlacer points) { _points = std::move(points); }
    void SetObjReader(ObjModelReader reader) { _readObj = std::move(reader); }
    // The open model's link caches, which the points' links join.
    void SetLinkCaches(std::function<model::DocumentLinkCacheManager*()> linkCaches) {
        _linkCaches = std::move(linkCaches);
    }

    // The drawing of that id ("Default" for an empty one), made when absent. Ids differ by case.
    ThreeDimensionalDrawing& Get(const std::string& drawingId);
    // Null when there is none.
    ThreeDimensionalDrawing* Find(const std::string& drawingId) const;

    void DrawLine(const shared::ApiModel::DrawLineParameter& parameter);
    void PlaceText(const shared::ApiModel::PlaceTextParameter& parameter);
    void PlacePoi(const shared::ApiModel::PlacePoiParameter& parameter);
    // A copy of the OBJ model at `path` (checked by the caller) for each instance, placed, turned and
    // scaled as the instance says, in the drawing; the model is read once. No instances: nothing is read.
    void PlaceObj(const shared::ApiModel::PlaceObjParameter& parameter, const std::string& path);
    // False when no drawing has exactly this id.
    bool Destroy(const std::string& drawingId);

private:
    engine::FontLibrary& _fonts;
    PointOfInterestPlacer _points;
    ObjModelReader _readObj;
    std::function<model::DocumentLinkCacheManager*()> _linkCaches;
    std::map<std::string, std::unique_ptr<ThreeDimensionalDrawing>> _drawings;
};

}  // namespace qzr::api
