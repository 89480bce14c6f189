/*
 * Turns drawing commands into scene objects, grouped by drawing id. The manager finds or creates
 * the drawing for a command's id, and the drawing hangs its lines, labels and OBJ copies under one
 * container, which it makes anew when the scene has dropped the old one. Points of interest lie
 * outside the container, so the drawing keeps a removal function for each and runs these when it
 * is destroyed. Positions pass through ApiExtensions on their way into the scene. The point placer
 * and the OBJ reader are handed in from outside and must be set before points or models can be
 * placed.
 */
#include "api/ThreeDimensionalDrawingManager.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "api/ViewerModelServices.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "math/algebra/Vector3D.h"
#include "math/conversions/CoordinateConversions.h"
#include "math/types/Quaternion.h"
#include "model/files/DocumentLinkCache.h"
#include "model/render/MaterialStorage.h"
#include "model/render/RenderController.h"
#include "shell/overlays/LineOverlays.h"

namespace qzr::api {

namespace {

// A label's text: an em of two units of its object, which the label's size scales.
constexpr float kLabelFontSize = 2.0F;

// A value outside the enumeration is aligned left, like Left itself.
engine::TextAlignment AsTextAlignment(shared::ApiModel::Alignment alignment) {
    switch (alignment) {
        case shared::ApiModel::Alignment::Middle:
            return engine::TextAlignment::Center;
        case shared::ApiModel::Alignment::Right:
            return engine::TextAlignment::Right;
        case shared::ApiModel::Alignment::Left:
        default:
            return engine::TextAlignment::Left;
    }
}

// Each vertex's normal: the mean of the normals of the triangles it belongs to, weighted by their areas.
std::vector<math::types::Vector3> VertexNormals(const ObjModelPart& part) {
    std::vector<math::types::Vector3> normals(part.Vertices.size(), math::types::Vector3::zero);
    // The bound i + 2 leaves out an incomplete last triangle: with 7 indices, i takes 0 and 3 and
    // the seventh index is ignored.
    for (std::size_t i = 0; i + 2 < part.Triangles.size(); i += 3) {
        const auto a = static_cast<std::size_t>(part.Triangles[i]);
        const auto b = static_cast<std::size_t>(part.Triangles[i + 1]);
        const auto c = static_cast<std::size_t>(part.Triangles[i + 2]);
        // A negative index became a huge value in the cast to size_t, so this one comparison
        // rejects indices below zero as well as those past the end. The triangle is left out of
        // the normals and the others still count.
        if (a >= normals.size() || b >= normals.size() || c >= normals.size()) {
            continue;
        }
        // The cross product is left unnormalized because its length is twice the triangle's area,
        // which gives the weighting. Edges (2,0,0) and (0,1,0) give (0,0,2) for an area of 1.
        const math::types::Vector3 face = math::types::Vector3::Cross(part.Vertices[b] - part.Vertices[a],
                                                                      part.Vertices[c] - part.Vertices[a]);
        normals[a] = normals[a] + face;
        normals[b] = normals[b] + face;
        normals[c] = normals[c] + face;
    }
    for (math::types::Vector3& normal : normals) {
        normal = normal.normalized();
    }
    return normals;
}

void RequestScreenUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace

// The components stay doubles until the conversion has made small scene coordinates of them;
// casting them to float beforehand would lose precision on large engineering positions.
math::types::Vector3 ApiExtensions::AsSceneLocation(const shared::ApiModel::Vector3& position) {
    return math::Extensions::ToSmallSceneCoordinates(math::Vector3D(position.X, position.Y, position.Z));
}

// Maps channels of 0 to 255 onto 0 to 1: 255 becomes 1.0 and 51 becomes 0.2. Alpha is scaled the
// same way.
math::types::Color ApiExtensions::AsSceneColor(const shared::ApiModel::Color& color) {
    return {color.R / 255.0F, color.G / 255.0F, color.B / 255.0F, color.Alpha / 255.0F};
}

ThreeDimensionalDrawing::ThreeDimensionalDrawing(const std::string& drawingId, engine::FontLibrary& fonts)
    : _drawingId(drawingId), _fonts(fonts) {
    // Makes the container at once, so a drawing has one before its first line or label.
    Parent();
}

ThreeDimensionalDrawing::~ThreeDimensionalDrawing() = default;

engine::SceneObject& ThreeDimensionalDrawing::Parent() {
    // The reference can still lead to an object that is already marked destroyed, so both states
    // are tested before the container is used again.
    if (engine::SceneObject* parent = _drawingParent.Get(); parent != nullptr && !parent->isDestroyed()) {
        return *parent;
    }
    engine::SceneObject* parent = engine::SceneObject::Create(ContainerPrefix + _drawingId);
    _drawingParent = parent;
    // The line helper is a component of the container and goes with it, so _lines has to be
    // replaced whenever the container is. The new container starts empty; lines and labels of the
    // old one are not drawn again.
    _lines = parent->AddComponent<shell::LineRendererHelper>();
    return *parent;
}

// Requests no screen update of its own; PlaceObj does that once after registering its last copy.
void ThreeDimensionalDrawing::RegisterObj(engine::SceneObject& object) {
    object.SetParent(&Parent(), true);
}

void ThreeDimensionalDrawing::PlaceLine(const shared::ApiModel::DrawLineParameter& parameter) {
    // Has to come before _lines is used: when the container is gone, this call makes a new one and
    // points _lines at the helper on it.
    engine::SceneObject& parent = Parent();
    const std::shared_ptr<shell::LineRendererWrapper> line = _lines->CreateLineRenderer();
    line->SetLineWidth(static_cast<float>(parameter.Width));
    line->SetRenderMode(shell::LineRenderMode::InPerspective);
    std::vector<math::types::Vector3> positions;
    positions.reserve(parameter.Vertices.size());
    for (const shared::ApiModel::Vector3& vertex : parameter.Vertices) {
        positions.push_back(ApiExtensions::AsSceneLocation(vertex));
    }
    line->SetPositions(positions);
    line->SetName(parent.name());
    line->SetColor(ApiExtensions::AsSceneColor(parameter.Color));
    RequestScreenUpdate();
}

// Builds two nested objects: the outer one carries the position and size, the inner one the text
// and its rotation. Turning the text therefore leaves the label's own axes and place alone.
void ThreeDimensionalDrawing::DrawLabel(const shared::ApiModel::PlaceTextParameter& parameter) {
    engine::SceneObject* label = engine::SceneObject::Create(TextPrefix + parameter.Text, &Parent());
    const auto size = static_cast<float>(parameter.Size);
    // Scales the fixed font size: a label of size 3 gets an em of 2 * 3 = 6 units of the
    // container.
    label->transform().setLocalScale({size, size, size});
    label->transform().setPosition(ApiExtensions::AsSceneLocation(parameter.Position));
    engine::SceneObject* textObject = engine::SceneObject::Create("Text", label);
    auto* text = textObject->AddComponent<engine::TextGraphic>(_fonts);
    text->setFontSize(kLabelFontSize);
    text->setText(parameter.Text);
    text->setColor(ApiExtensions::AsSceneColor(parameter.Color));
    text->setAlignment(AsTextAlignment(parameter.Alignment));
    const shared::ApiModel::Vector3& angles = parameter.EulerRotation;
    // Y and Z change places because the scene's axes are swapped against the engineering ones:
    // angles of X 10, Y 20, Z 30 are passed as 10, 30, 20.
    textObject->transform().setRotation(math::types::Quaternion::Euler(
        static_cast<float>(angles.X), static_cast<float>(angles.Z), static_cast<float>(angles.Y)));
    RequestScreenUpdate();
}

void ThreeDimensionalDrawing::PlacePoi(const shared::ApiModel::PlacePoiParameter& parameter,
                                       const PointOfInterestPlacer& placer,
                                       const std::function<model::DocumentLinkCacheManager*()>& linkCaches) {
    if (!placer.Place) {
        throw std::runtime_error("This viewer places no points of interest");
    }
    PointOfInterestPlacer::Placed placed =
        placer.Place(parameter.Name, ApiExtensions::AsSceneLocation(parameter.Position));
    // Stored before the links are added. If there are no link caches, Required throws below, and
    // the point that already exists can still be removed with the drawing.
    _pointOfInterests.push_back(std::move(placed.Remove));
    if (!parameter.Links.empty()) {
        std::vector<model::DocumentLinkCache::LinkPtr> links;
        for (const shared::ApiModel::PoiLink& link : parameter.Links) {
            model::SerializationModel::LinkData data;
            data.Name = link.Name;
            data.OriginalUrl = link.Url;
            data.Source = model::SerializationModel::LinkSource::ModelLinks;
            links.push_back(std::make_shared<const model::SerializationModel::LinkData>(std::move(data)));
        }
        // The caches are asked for only when the point has links, so a point without links can be
        // placed while there are none.
        Required(linkCaches, "No model is loaded")[model::AttributeSource::Default].AddLinks(placed.Id,
                                                                                             links);
    }
    RequestScreenUpdate();
}

// Leaves an empty drawing rather than a dead one: the reference is cleared, so a later Parent()
// would make a new container. The manager drops the drawing right after this call.
void ThreeDimensionalDrawing::Destroy() {
    if (engine::SceneObject* parent = _drawingParent.Get(); parent != nullptr) {
        engine::Destroy(parent);
    }
    _drawingParent = nullptr;
    for (const std::function<void()>& remove : _pointOfInterests) {
        if (remove) {
            remove();
        }
    }
    // Emptied so that a second Destroy does not run the same removals again.
    _pointOfInterests.clear();
    RequestScreenUpdate();
}

ThreeDimensionalDrawingManager::ThreeDimensionalDrawingManager(engine::FontLibrary& fonts,
                                                               PointOfInterestPlacer points)
    : _fonts(fonts), _points(std::move(points)) {}

ThreeDimensionalDrawingManager::~ThreeDimensionalDrawingManager() = default;

ThreeDimensionalDrawing& ThreeDimensionalDrawingManager::Get(const std::string& drawingId) {
    // The conditional yields a temporary string in both cases, and binding it to the const
    // reference keeps it alive to the end of the method.
    const std::string& id = drawingId.empty() ? std::string(DefaultDrawingId) : drawingId;
    auto found = _drawings.find(id);
    if (found == _drawings.end()) {
        found = _drawings.emplace(id, std::make_unique<ThreeDimensionalDrawing>(id, _fonts)).first;
    }
    return *found->second;
}

// Takes the id literally: an empty one is not turned into "Default" as in Get, and no drawing is
// created.
ThreeDimensionalDrawing* ThreeDimensionalDrawingManager::Find(const std::string& drawingId) const {
    const auto found = _drawings.find(drawingId);
    return found != _drawings.end() ? found->second.get() : nullptr;
}

void ThreeDimensionalDrawingManager::DrawLine(const shared::ApiModel::DrawLineParameter& parameter) {
    Get(parameter.DrawingId).PlaceLine(parameter);
}

void ThreeDimensionalDrawingManager::PlaceText(const shared::ApiModel::PlaceTextParameter& parameter) {
    Get(parameter.DrawingId).DrawLabel(parameter);
}

void ThreeDimensionalDrawingManager::PlacePoi(const shared::ApiModel::PlacePoiParameter& parameter) {
    Get(parameter.DrawingId).PlacePoi(parameter, _points, _linkCaches);
}

void ThreeDimensionalDrawingManager::PlaceObj(const shared::ApiModel::PlaceObjParameter& parameter,
                                              const std::string& path) {
    if (!_readObj) {
        throw std::runtime_error("This viewer places no OBJ models");
    }
    if (parameter.Instances.empty()) {
        return;
    }
    // The model's meshes, shared by every copy.
    std::vector<std::pair<std::shared_ptr<engine::Mesh>, math::types::Color>> meshes;
    for (ObjModelPart& part : _readObj(path)) {
        auto mesh = std::make_shared<engine::Mesh>();
        // Must run before the vertices are moved into the mesh, since VertexNormals reads them and
        // their count decides whether the file's normals are usable. Normals in any other number
        // are dropped and computed anew.
        std::vector<math::types::Vector3> normals =
            part.Normals.size() == part.Vertices.size() ? std::move(part.Normals) : VertexNormals(part);
        mesh->SetVertices(std::move(part.Vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetTriangles(part.Triangles);
        mesh->RecalculateBounds();
        meshes.emplace_back(std::move(mesh), math::types::Color(part.Color));
    }
    // Made on the first call that gets this far and kept for the later ones.
    static const model::MaterialStorage modelMaterials;
    const engine::IMaterialStorage* materials = &modelMaterials;
    ThreeDimensionalDrawing& drawing = Get(parameter.DrawingId);
    // The file name without folder and extension names each copy and its parts: "models/pump.obj"
    // gives "pump".
    const std::string name = std::filesystem::path(path).stem().string();
    for (const shared::ApiModel::ObjInstance& instance : parameter.Instances) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        for (const auto& [mesh, color] : meshes) {
            engine::SceneObject* part = engine::SceneObject::Create(name, object);
            part->AddComponent<engine::MeshFilter>()->setSharedMesh(mesh);
            auto* renderer = part->AddComponent<engine::MeshRenderer>();
            renderer->setSharedMaterial(materials->GetMaterialByColor(color));
            engine::MaterialPropertyBlock properties;
            // The part's colour is set under two property names on the renderer's own block, so
            // the material itself is not changed here.
            properties.SetColor("_MaterialColor", color);
            properties.SetColor("_Color", color);
            renderer->SetPropertyBlock(properties);
        }
        object->transform().setPosition(ApiExtensions::AsSceneLocation(instance.Position));
        object->transform().setRotation(math::types::Quaternion::Euler(math::Extensions::ToSceneRotation(
            math::Vector3D(instance.Rotation.X, instance.Rotation.Y, instance.Rotation.Z))));
        // Y and Z are exchanged as for the axes: a scale of X 1, Y 2, Z 3 becomes 1, 3, 2.
        object->transform().setLocalScale({static_cast<float>(instance.Scale.X),
                                           static_cast<float>(instance.Scale.Z),
                                           static_cast<float>(instance.Scale.Y)});
        // Comes after placing and turning the copy, because registering keeps the world placement
        // reached so far.
        drawing.RegisterObj(*object);
    }
    RequestScreenUpdate();
}

// Needs the exact id, so an empty string does not remove the drawing that Get files under
// "Default".
bool ThreeDimensionalDrawingManager::Destroy(const std::string& drawingId) {
    const auto found = _drawings.find(drawingId);
    if (found == _drawings.end()) {
        return false;
    }
    found->second->Destroy();
    _drawings.erase(found);
    return true;
}

}  // namespace qzr::api
