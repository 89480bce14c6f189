/*
 * Registers a creature built from coloured boxes as a template, waits for a key chord, and then
 * runs one creature at a time from creation to removal. ZUriCreator::Update is the per-frame
 * driver: the chord moves the camera and starts a countdown, the countdown ends in CreateZUri, and
 * from then on the creature's own state machine decides the pace while Update waits for its Finish
 * state. Two flags and the optional countdown hold the stage between frames. AddZUriCreator wires
 * the scene objects and template together. Ufo is independent of all this and keeps a memory of
 * the last selection.
 */
#include "interaction/views/ZUriCreator.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/selection/SelectionController.h"
#include "interaction/views/ZUriStateMachine.h"
#include "math/types/Quaternion.h"

namespace qzr::interaction::views {

namespace {

using math::types::Color32;
using math::types::Quaternion;
using math::types::Vector3;

constexpr const char* kTemplatePath = "Prefabs/Novelty/ZUri";
const Vector3 kViewpoint(1.0F, -3.0F, 30.0F);
const Vector3 kViewpointAngles(10.0F, 180.0F, 0.0F);
constexpr double kCreateDelaySeconds = 1.0;

// The given interface takes precedence over the engine's main camera. With neither present nothing
// moves, and the caller's countdown still goes ahead.
void PlaceCamera(IMainCameraInterface* main) {
    const Quaternion rotation = Quaternion::Euler(kViewpointAngles);
    if (main != nullptr) {
        main->SetPosition(kViewpoint);
        main->SetRotation(rotation);
    } else if (engine::Camera* camera = engine::Camera::main()) {
        camera->transform().setPosition(kViewpoint);
        camera->transform().setRotation(rotation);
    }
}

// A box with its own face normals, in one colour.
std::shared_ptr<engine::Mesh> Box(const Vector3& size, Color32 colour) {
    auto mesh = std::make_shared<engine::Mesh>("ZUri part");
    const Vector3 h = size * 0.5F;
    // Corners are not shared between faces, because a shared corner could carry one normal only.
    // Six faces of four corners give 24 vertices and 36 indices.
    const Vector3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3> positions;
    std::vector<Vector3> faceNormals;
    std::vector<std::int32_t> indices;
    for (const Vector3& n : normals) {
        // Two axes across the face.
        const Vector3 u = std::abs(n.x) > 0.5F ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
        // The cross product completes the face's axes, so n, u and v are perpendicular unit
        // vectors. For n = (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1); the corner a = b = -1 is
        // then (1, -1, -1), which the half size scales to its place.
        const Vector3 v = Vector3::Cross(n, u);
        const auto first = static_cast<std::int32_t>(positions.size());
        for (const auto& [a, b] : {std::pair{-1.0F, -1.0F}, {1.0F, -1.0F}, {1.0F, 1.0F}, {-1.0F, 1.0F}}) {
            const Vector3 p = n + u * a + v * b;
            positions.emplace_back(p.x * h.x, p.y * h.y, p.z * h.z);
            faceNormals.push_back(n);
        }
        // Both triangles share the diagonal from corner 0 to corner 2 and run round the face in
        // the same direction. The offset `first` has to be read before the face's corners are
        // added.
        for (const std::int32_t i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(first + i);
        }
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(faceNormals);
    mesh->SetColors32(std::vector<Color32>(positions.size(), colour));
    mesh->SetTriangles(indices);
    return mesh;
}

// Returns the joint, not the shape, so that child parts and rotations attach to the pivot. A leg
// with its joint at height 2.4 and a size of 2.4 has its shape centred 1.2 below the joint, which
// puts the foot at height 0.
engine::SceneObject* Part(const char* name, engine::SceneObject* parent, const Vector3& position,
                          const Vector3& size, Color32 colour) {
    engine::SceneObject* part = engine::SceneObject::Create(name, parent);
    part->transform().setLocalPosition(position);
    engine::SceneObject* shape = engine::SceneObject::Create(std::string(name) + " shape", part);
    // The joint sits at the part's end, the shape hangs from it.
    shape->transform().setLocalPosition({0.0F, -size.y * 0.5F, 0.0F});
    // One material serves the parts of every creature, since the colour is stored in each mesh's
    // vertices. Changing this material would change them all.
    static const auto material = std::make_shared<engine::Material>("Custom/SpecularWithoutCulling");
    shape->AddComponent<engine::MeshFilter>()->setSharedMesh(Box(size, colour));
    shape->AddComponent<engine::MeshRenderer>()->setSharedMaterial(material);
    return part;
}

// Sets the joint's whole local rotation instead of adding to it, so a pose depends on the clip
// time alone and not on earlier frames. A name that is not found is skipped.
void Swing(engine::SceneObject& root, const char* part, float degrees) {
    if (engine::Transform* joint = root.transform().Find(part)) {
        joint->setLocalEulerAngles({degrees, 0.0F, 0.0F});
    }
}

// A stride of the given amplitude, `period` seconds long.
std::function<void(engine::SceneObject&, float)> Stride(float amplitude, float period) {
    return [amplitude, period](engine::SceneObject& root, float time) {
        const float phase = std::sin(time / period * 6.2831853F) * amplitude;
        Swing(root, "LeftLeg", phase);
        Swing(root, "RightLeg", -phase);
        Swing(root, "Tail", -phase * 0.3F);
        Swing(root, "Head", phase * 0.2F);
        Swing(root, "Jaw", 0.0F);
    };
}

engine::SceneObject* BuildCreature(engine::SceneObject* parent) {
    engine::SceneObject* root = engine::SceneObject::Create("ZUri", parent);
    const Color32 skin(86, 140, 70, 255);
    const Color32 belly(170, 190, 120, 255);
    engine::SceneObject* body = Part("Body", root, {0.0F, 3.2F, 0.0F}, {1.6F, 1.6F, 3.0F}, skin);
    Part("Belly", body, {0.0F, -0.6F, 0.3F}, {1.2F, 0.6F, 2.0F}, belly);
    engine::SceneObject* head = Part("Head", root, {0.0F, 4.2F, 1.8F}, {1.0F, 1.0F, 1.6F}, skin);
    Part("Jaw", head, {0.0F, -0.8F, 0.2F}, {0.9F, 0.3F, 1.3F}, belly);
    Part("Tail", root, {0.0F, 3.0F, -1.8F}, {0.5F, 0.5F, 2.6F}, skin);
    Part("LeftLeg", root, {-0.6F, 2.4F, 0.0F}, {0.5F, 2.4F, 0.6F}, skin);
    Part("RightLeg", root, {0.6F, 2.4F, 0.0F}, {0.5F, 2.4F, 0.6F}, skin);

    // The names given to Part above are the ones the clips look up, so renaming a part there stops
    // its movement without an error.
    auto* animation = root->AddComponent<engine::Animation>();
    animation->AddClip({"idle", 1.0F, false, [](engine::SceneObject& creature, float time) {
                            Swing(creature, "Head", -std::sin(time * 3.14159265F) * 10.0F);
                        }});
    // The clip length and the stride's period must be the same number: the sine is then back at
    // zero when the loop restarts, and the legs do not jump.
    animation->AddClip({"walk", 0.8F, true, Stride(25.0F, 0.8F)});
    animation->AddClip({"run", 0.4F, true, Stride(40.0F, 0.4F)});
    animation->AddClip({"roar", 2.0F, false, [](engine::SceneObject& creature, float time) {
                            // Opens and closes in one half wave: 0 at the start, 1 after one
                            // second with the head at -35 and the jaw at 40 degrees, and back to 0
                            // at two seconds. The minimum holds later times at the closed pose.
                            const float open = std::sin(std::min(time / 2.0F, 1.0F) * 3.14159265F);
                            // The walk can be cut off in mid-stride, so the legs are straightened
                            // here.
                            Swing(creature, "LeftLeg", 0.0F);
                            Swing(creature, "RightLeg", 0.0F);
                            Swing(creature, "Head", -35.0F * open);
                            Swing(creature, "Jaw", 40.0F * open);
                        }});
    animation->setDefaultClip("idle");
    // The state machine has to sit on the root, where CreateZUri looks for it.
    auto* machine = root->AddComponent<ZUriStateMachine>();
    machine->ZUriAnimaton = animation;
    return root;
}

}  // namespace

void ZUriCreator::Update() {
    // The countdown comes first and returns, so neither the chord nor the removal check runs while
    // it is pending. It starts on the frame after the chord, as the chord's own frame subtracts
    // nothing.
    if (_createIn) {
        *_createIn -= core::Time::DeltaTime();
        if (*_createIn <= 0.0) {
            _createIn.reset();
            CreateZUri();
        }
        return;
    }
    if (!_initialised) {
        if (engine::Input::GetKey(engine::KeyCode::Q) && engine::Input::GetKey(engine::KeyCode::Z) &&
            engine::Input::GetKey(engine::KeyCode::R)) {
            // Stays set until the creature is gone, so keys that are still held do not start a
            // second one.
            _initialised = true;
            PlaceCamera(_camera);
            _createIn = kCreateDelaySeconds;
        }
        return;
    }
    if (_invoked) {
        if (ZUriStateMachine* machine = _zUriStatemachine.Get()) {
            // Finish can still be read on a frame after the removal was requested; the second
            // condition keeps Destroy from being called again. The flags are cleared on a later
            // update, once the reference reads empty.
            if (machine->CurrentState == ZUriState::Finish && !machine->isDestroyed()) {
                engine::Destroy(&machine->sceneObject());
            }
        } else {
            _invoked = false;
            _initialised = false;
        }
    }
}

void ZUriCreator::CreateZUri() {
    // Set first: a creature that cannot be made reads as gone next frame, which lets the chord work again.
    _invoked = true;
    engine::SceneObject* creature = engine::Templates::Instantiate(ZUriTemplate);
    creature->transform().setPosition(transform().position());
    creature->transform().setRotation(transform().rotation());
    auto* machine = creature->GetComponent<ZUriStateMachine>();
    _zUriStatemachine = machine;
    if (machine == nullptr) {
        return;
    }
    // A missing second target falls back to the first, and a missing first to the creator's own
    // place. The positions are read once, so a target moved later does not redirect a creature
    // already on its way.
    const Vector3 first = FirstTarget ? FirstTarget->transform().position() : transform().position();
    const Vector3 second = SecondTarget ? SecondTarget->transform().position() : first;
    machine->setFirstDestination(first);
    machine->setSecondDestination(second);
    // Activation comes last, so that the machine starts with both destinations set.
    machine->setStateMachineActive(true);
}

// An element takes precedence over selectable objects, and the two memories are separate:
// selecting an object does not forget the element. Of several selected objects just the first in
// the set is compared.
bool Ufo::CheckSelection(bool newSelection) {
    const Selection* selection = _selection.Get();
    if (selection == nullptr) {
        return newSelection;
    }
    if (const auto element = selection->SelectedObject()) {
        if (element != _selectedElement) {
            _selectedElement = element;
            return true;
        }
        return newSelection;
    }
    const auto& selected = selection->SelectedElements();
    if (!selected.empty()) {
        const ISelectable* item = *selected.begin();
        if (item != _selectedItem) {
            _selectedItem = item;
            return true;
        }
    }
    return newSelection;
}

void Ufo::Update() {
    // The answer is dropped; the call is made for its memory. A caller that asks after this update
    // gets its own argument back for a selection already seen here.
    CheckSelection(false);
}

// The check makes repeated calls harmless, so each new creator can call this.
std::string RegisterZUriTemplate() {
    if (!engine::Templates::Contains(kTemplatePath)) {
        engine::Templates::Register(kTemplatePath, BuildCreature);
    }
    return kTemplatePath;
}

engine::SceneObject* AddZUriCreator(engine::SceneObject* parent, IMainCameraInterface* camera) {
    // Below the viewpoint, walking towards it: it stops and roars in front of the camera, then runs past.
    engine::SceneObject* home = engine::SceneObject::Create("ZUriCreator", parent);
    // The three places share x and height and differ in z: -6, 14 and 45. The viewpoint at z = 30
    // lies between the two targets, six units higher, so the creature stops 16 units short of it
    // and then passes beneath.
    home->transform().setPosition({1.0F, -9.0F, -6.0F});
    engine::SceneObject* first = engine::SceneObject::Create("ZUriFirstTarget", parent);
    first->transform().setPosition({1.0F, -9.0F, 14.0F});
    engine::SceneObject* second = engine::SceneObject::Create("ZUriSecondTarget", parent);
    second->transform().setPosition({1.0F, -9.0F, 45.0F});
    auto* creator = home->AddComponent<ZUriCreator>(camera);
    creator->ZUriTemplate = RegisterZUriTemplate();
    creator->FirstTarget = first;
    creator->SecondTarget = second;
    return home;
}

}  // namespace qzr::interaction::views
