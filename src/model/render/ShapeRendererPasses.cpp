/*
 * Decides on the GPU which mesh instances a picture needs and prepares their indirect draw
 * records, and builds the shader programs that draw them. ExecuteComputeShaders chains four
 * dispatches over shared storage buffers: clear the records, test each slot and count the visible
 * ones per record, reserve a run per record, then fill the runs. The draw programs take their
 * vertex stage from here and the rest from the lit model shaders. InitializeResources must have
 * created the programs, and slot data must have been uploaded, before a culling can run.
 * ValidateDriver exercises the same path with a known set of instances and compares what comes
 * back.
 */
#include "model/render/ShapeRendererPasses.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/ComputeProgram.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/StructuredBuffer.h"
#include "engine/render/SystemInfo.h"
#include "engine/scene/LayerMask.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/IViewCamera.h"
#include "model/render/ShapeRenderer.h"

#include <algorithm>

namespace qzr::model::render {

using namespace shapes;  // NOLINT(google-build-using-namespace)

namespace ShapeRendererPasses {

namespace {

// Word offsets inside the records, as laid out in ShapeRenderer.h. A slot is 19 words: the visible-list
// entry, then the instance (translation 3, rotation 4, scale 3, colour 4, band 2, valid, group). A mesh
// group is 8 words (centre 3, extents 3, first vertex, procedural group); a vertex 6 floats.
constexpr const char* kRecords = R"(
const uint SLOT_WORDS = 19u;
const uint SLOT_USAGE = 0u;
const uint SLOT_TRANSLATION = 1u;
const uint SLOT_ROTATION = 4u;
const uint SLOT_SCALE = 8u;
const uint SLOT_COLOR = 11u;
const uint SLOT_LOD_MIN = 15u;
const uint SLOT_LOD_MAX = 16u;
const uint SLOT_IS_VALID = 17u;
const uint SLOT_GROUP = 18u;
const uint GROUP_WORDS = 8u;
// A visible instance's copy for the draw programs: translation 3, mesh group, rotation 4, scale 3, unused,
// colour 4.
const uint INSTANCE_WORDS = 16u;
const uint RECORD_WORDS = 7u;
const uint RECORDS_PER_GROUP = 2u;

vec3 RotateByQuaternion(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
)";

// Clears what the later kernels add to: word 1 (instance count), word 5 (run start) and word 6
// (entries filled so far). Word 4 needs no clearing because the allocation overwrites it. This
// source is compiled without kRecords in front, so its literal 7u has to stay equal to
// RECORD_WORDS. Dispatches are rounded up to whole groups of 64, hence the bounds check;
// invocation 0 resets the shared counter before it.
constexpr const char* kInitialize = R"(
layout(local_size_x = 64) in;
layout(std430) buffer IndirectArguments { uint arguments[]; };
layout(std430) buffer NextMeshIndex { uint nextMeshIndex; };
uniform int IndirectArgumentsCount;

void Initialize() {
    uint record = gl_GlobalInvocationID.x;
    if (record == 0u) {
        nextMeshIndex = 0u;
    }
    if (record >= uint(IndirectArgumentsCount)) {
        return;
    }
    arguments[record * 7u + 1u] = 0u;
    arguments[record * 7u + 5u] = 0u;
    arguments[record * 7u + 6u] = 0u;
}
)";

// Tests run from cheap to costly: valid flag, distance band, clipping boxes, planes. The band is
// half open and measured from the instance's translation, so with a band of 0 to 8 an instance
// exactly 8 away is dropped. Each slot leaves two words in usages: a visible flag, and the word
// offset of its record, which is only meaningful when the flag is 1. Procedural group 2 drawn
// transparent gives 2 * 2 * 7 + 7 = 35. The count is raised atomically because many slots of one
// record run in parallel, and every rejecting path must write flag 0, or a flag from an earlier
// culling would survive.
constexpr const char* kSelectMeshes = R"(
layout(local_size_x = 64) in;
layout(std430) buffer IndirectArguments { uint arguments[]; };
layout(std430) buffer MeshSlots { uint slots[]; };
layout(std430) buffer GroupUsages { uint usages[]; };
layout(std430) buffer MeshGroups { uint groups[]; };
uniform vec4 CameraPosition;
uniform vec4 FrustumPlaneNormalsWithDistance[12];
uniform vec4 FrustumPlaneSigns[12];
uniform int MeshCount;
// The clipping boxes as the draw programs cut by them (corners in xyz; on when w is 1): an instance wholly
// outside the box, or wholly inside the inverted box, would draw no pixel and is not drawn at all.
uniform vec4 ClipBoxMin;
uniform vec4 ClipBoxMax;
uniform vec4 InvertedClipBoxMin;
uniform vec4 InvertedClipBoxMax;

float SlotFloat(uint base, uint word) { return uintBitsToFloat(slots[base + word]); }
vec3 SlotVec3(uint base, uint word) {
    return vec3(SlotFloat(base, word), SlotFloat(base, word + 1u), SlotFloat(base, word + 2u));
}

// The box is outside a plane when even its corner furthest along the plane's normal lies behind it.
bool InsidePlanes(vec3 center, vec3 extents, int first) {
    for (int i = first; i < first + 6; ++i) {
        vec4 plane = FrustumPlaneNormalsWithDistance[i];
        vec3 corner = center + extents * FrustumPlaneSigns[i].xyz;
        if (dot(plane.xyz, corner) + plane.w < 0.0) {
            return false;
        }
    }
    return true;
}

void SelectSlot(bool withShadows) {
    uint slot = gl_GlobalInvocationID.x;
    if (slot >= uint(MeshCount)) {
        return;
    }
    uint base = slot * SLOT_WORDS;
    bool visible = int(slots[base + SLOT_IS_VALID]) == 1;
    vec3 translation = SlotVec3(base, SLOT_TRANSLATION);
    if (visible) {
        float distanceToCamera = distance(CameraPosition.xyz, translation);
        visible = SlotFloat(base, SLOT_LOD_MIN) <= distanceToCamera && distanceToCamera < SlotFloat(base, SLOT_LOD_MAX);
    }
    uint group = slots[base + SLOT_GROUP];
    uint groupBase = group * GROUP_WORDS;
    if (visible) {
        vec4 rotation = vec4(SlotFloat(base, SLOT_ROTATION), SlotFloat(base, SLOT_ROTATION + 1u),
                             SlotFloat(base, SLOT_ROTATION + 2u), SlotFloat(base, SLOT_ROTATION + 3u));
        vec3 scale = SlotVec3(base, SLOT_SCALE);
        vec3 localCenter = vec3(uintBitsToFloat(groups[groupBase]), uintBitsToFloat(groups[groupBase + 1u]),
                                uintBitsToFloat(groups[groupBase + 2u]));
        vec3 localExtents = vec3(uintBitsToFloat(groups[groupBase + 3u]), uintBitsToFloat(groups[groupBase + 4u]),
                                 uintBitsToFloat(groups[groupBase + 5u])) * abs(scale);
        vec3 center = translation + RotateByQuaternion(rotation, localCenter * scale);
        // The placed box's axis-aligned extents: the rotated axes' absolute contributions.
        vec3 ax = abs(RotateByQuaternion(rotation, vec3(1.0, 0.0, 0.0)));
        vec3 ay = abs(RotateByQuaternion(rotation, vec3(0.0, 1.0, 0.0)));
        vec3 az = abs(RotateByQuaternion(rotation, vec3(0.0, 0.0, 1.0)));
        vec3 extents = ax * localExtents.x + ay * localExtents.y + az * localExtents.z;
        vec3 low = center - extents;
        vec3 high = center + extents;
        if (ClipBoxMin.w == 1.0 && (any(lessThan(high, ClipBoxMin.xyz)) || any(greaterThan(low, ClipBoxMax.xyz)))) {
            usages[slot * 2u] = 0u;
            return;
        }
        if (InvertedClipBoxMin.w == 1.0 && all(greaterThanEqual(low, InvertedClipBoxMin.xyz)) &&
            all(lessThanEqual(high, InvertedClipBoxMax.xyz))) {
            usages[slot * 2u] = 0u;
            return;
        }
        bool inView = InsidePlanes(center, extents, 0);
        if (withShadows && !inView) {
            inView = InsidePlanes(center, extents, 6);
        }
        visible = inView;
    }
    if (!visible) {
        usages[slot * 2u] = 0u;
        return;
    }
    bool transparent = SlotFloat(base, SLOT_COLOR + 3u) < 1.0;
    uint proceduralGroup = groups[groupBase + 7u];
    uint record = proceduralGroup * RECORDS_PER_GROUP * RECORD_WORDS + (transparent ? RECORD_WORDS : 0u);
    atomicAdd(arguments[record + 1u], 1u);
    usages[slot * 2u] = 1u;
    usages[slot * 2u + 1u] = record;
}

void UpdateCommandsWithoutShadows() { SelectSlot(false); }
void UpdateCommandsWithShadows() { SelectSlot(true); }
)";

// Two kernels, because a slot can only be placed once its record's start is known. If records with
// counts 3, 0, 1 and 1 happen to run in that order, they start at 0, 3, 3 and 4; the atomic add
// allows any order, but the runs never overlap. SLOT_USAGE is the odd word out: at index n it
// belongs to entry n of the visible list, not to slot n. The copy written per entry must keep the
// 16-word layout given in kRecords, since the draw programs read it as vertex attributes.
constexpr const char* kUpdateIndirectArguments = R"(
layout(local_size_x = 64) in;
layout(std430) buffer IndirectArguments { uint arguments[]; };
layout(std430) buffer GroupUsages { uint usages[]; };
layout(std430) buffer MeshSlots { uint slots[]; };
layout(std430) buffer NextMeshIndex { uint nextMeshIndex; };
uniform int MeshCount;
uniform int IndirectArgumentsCount;
// Where the visible instances' copies begin in the slot buffer, in words.
uniform int InstanceCopiesStart;

// Each record reserves a run of the visible-instance list as long as its instance count; its draw's first
// instance is the run's first entry, so that the per-instance stream reads the run's copies.
void AllocateIndirectArguments() {
    uint record = gl_GlobalInvocationID.x;
    if (record >= uint(IndirectArgumentsCount)) {
        return;
    }
    uint count = arguments[record * RECORD_WORDS + 1u];
    uint start = atomicAdd(nextMeshIndex, count);
    arguments[record * RECORD_WORDS + 4u] = start;
    arguments[record * RECORD_WORDS + 5u] = start;
}

// Each visible slot writes its number into the next free entry of its record's run, and beside the slots a
// copy of what the draw programs read of it, so that they take it once an instance.
void UpdateIndirectArguments() {
    uint slot = gl_GlobalInvocationID.x;
    if (slot >= uint(MeshCount) || usages[slot * 2u] != 1u) {
        return;
    }
    uint record = usages[slot * 2u + 1u];
    uint position = atomicAdd(arguments[record + 6u], 1u);
    uint entry = arguments[record + 5u] + position;
    slots[entry * SLOT_WORDS + SLOT_USAGE] = slot;
    uint base = slot * SLOT_WORDS;
    uint copy = uint(InstanceCopiesStart) + entry * INSTANCE_WORDS;
    for (uint w = 0u; w < 3u; ++w) {
        slots[copy + w] = slots[base + SLOT_TRANSLATION + w];
        slots[copy + 8u + w] = slots[base + SLOT_SCALE + w];
    }
    slots[copy + 3u] = slots[base + SLOT_GROUP];
    slots[copy + 11u] = 0u;
    for (uint w = 0u; w < 4u; ++w) {
        slots[copy + 4u + w] = slots[base + SLOT_ROTATION + w];
        slots[copy + 12u + w] = slots[base + SLOT_COLOR + w];
    }
}
)";

// Instance n of the drawn record is the copy of the slot its run lists at n, read as per-instance
// attributes; vertex i of the drawing mesh is vertex i of that slot's mesh in the group's unindexed vertex
// list. (A software renderer reads a storage buffer lane by lane, and an instance's values once.)
constexpr const char* kInstanceVertex = R"(
layout(location = 8) in vec3 _InstanceTranslation;
layout(location = 9) in uint _InstanceGroup;
layout(location = 10) in vec4 _InstanceRotation;
layout(location = 11) in vec3 _InstanceScale;
layout(location = 12) in vec4 _InstanceColor;
layout(std430) buffer _MeshGroups { uint groups[]; };
layout(std430) buffer _VertexData { float vertices[]; };
uniform int UseMaterialColor;
uniform mat4 _MatrixVP;

// The vertex in world space, its normal and its colour; sets gl_Position.
void PlaceInstanceVertex(out vec3 world, out vec3 worldNormal, out vec4 color) {
    uint vertex = (groups[_InstanceGroup * GROUP_WORDS + 6u] + uint(gl_VertexID)) * 6u;
    vec3 position = vec3(vertices[vertex], vertices[vertex + 1u], vertices[vertex + 2u]);
    vec3 normal = vec3(vertices[vertex + 3u], vertices[vertex + 4u], vertices[vertex + 5u]);
    world = _InstanceTranslation + RotateByQuaternion(_InstanceRotation, position * _InstanceScale);
    worldNormal = RotateByQuaternion(_InstanceRotation, normal);
    color = UseMaterialColor == 1 ? _InstanceColor : vec4(1.0);
    gl_Position = _MatrixVP * vec4(world, 1.0);
}
)";

// The outputs are those of the model's lit programs, whose fragment program the shape materials share.
constexpr const char* kDrawVertex = R"(
out vec3 worldPosition;
out vec3 worldNormal;
out vec4 vertexColor;
out vec2 uv;

void main() {
    PlaceInstanceVertex(worldPosition, worldNormal, vertexColor);
    uv = vec2(0.0);
}
)";

// For replacement programs: the lit programs' outputs and the position and normal in view space.
constexpr const char* kReplacementVertex = R"(
uniform mat4 _MatrixV;
out vec3 worldPosition;
out vec3 worldNormal;
out vec4 vertexColor;
out vec2 uv;
out vec3 viewPosition;
out vec3 viewNormal;

void main() {
    PlaceInstanceVertex(worldPosition, worldNormal, vertexColor);
    uv = vec2(0.0);
    viewPosition = (_MatrixV * vec4(worldPosition, 1.0)).xyz;
    viewNormal = mat3(_MatrixV) * worldNormal;
}
)";

// Takes the first pass of the lit shader and swaps its vertex source for the instanced one, so the
// fragment stage and render state carry over. The outputs declared in kDrawVertex therefore have
// to keep matching the inputs of that fragment program.
std::shared_ptr<engine::Shader> MakeDrawShader(const char* name, const char* litShaderName) {
    // Same lighting, render state, queue and tags as the lit model programs, so that a shape looks the
    // same drawn here as merged by the combiner.
    const std::shared_ptr<engine::Shader> lit = engine::ShaderLibrary::Get(litShaderName);
    engine::ShaderPass pass = lit->pass(0);
    pass.source.name = name;
    pass.source.vertex = std::string(kRecords) + kInstanceVertex + kDrawVertex;
    // An inherited geometry stage would sit between the new vertex program and the fragment
    // program; without one the vertex outputs go straight on.
    pass.source.geometry.clear();
    auto shader =
        std::make_shared<engine::Shader>(name, std::vector<engine::ShaderPass>{pass}, lit->renderQueue());
    shader->defaults() = lit->defaults();
    // With 0 the vertex program outputs white instead of the instance's colour.
    // InitializeResources sets 1 on the materials that draw the shapes.
    shader->defaults().SetInt("UseMaterialColor", 0);
    shader->SetTag("RenderType", lit->GetTag("RenderType"));
    // AddReplacementVariant files its variants under this same value, so the two uses have to
    // change together.
    shader->SetTag(engine::Shader::VertexInputTag, ShapeInstancesVertexInput);
    return shader;
}

}  // namespace

// ValidateDriver reaches this through InitializeResources on each call, so the registration is
// guarded to happen once per process, also across threads. If building a shader throws,
// std::call_once leaves the flag unset and the next call tries again.
void RegisterShaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::ShaderLibrary::Register(MakeDrawShader(OpaqueShaderName, "Custom/SpecularWithoutCulling"));
        engine::ShaderLibrary::Register(
            MakeDrawShader(TransparentShaderName, "Custom/SpecularTransparentWithoutCulling"));
    });
}

// Gives a replacement shader a second form that can draw shape instances: every pass keeps its
// fragment stage and state but gets the instanced vertex source, which also supplies the position
// and normal in view space. Passes are rebuilt in their original order, so pass numbers mean the
// same in both forms.
void AddReplacementVariant(engine::Shader& replacement) {
    std::vector<engine::ShaderPass> passes;
    for (std::int32_t i = 0; i < replacement.passCount(); ++i) {
        engine::ShaderPass pass = replacement.pass(i);
        pass.source.name = replacement.name() + " (shapes)";
        pass.source.vertex = std::string(kRecords) + kInstanceVertex + kReplacementVertex;
        pass.source.geometry.clear();
        passes.push_back(std::move(pass));
    }
    auto variant = std::make_shared<engine::Shader>(replacement.name() + " (shapes)", std::move(passes),
                                                    replacement.renderQueue());
    variant->defaults() = replacement.defaults();
    // As in MakeDrawShader, the instance colour stays off unless something sets the value to 1.
    variant->defaults().SetInt("UseMaterialColor", 0);
    replacement.SetReplacementVariant(ShapeInstancesVertexInput, std::move(variant));
}

// The listed names are the entry functions in the source, and InitializeResources looks the
// kernels up by the same strings. A rename has to be made in all three places.
std::shared_ptr<engine::ComputeProgram> CreateSelectMeshesShader() {
    return std::make_shared<engine::ComputeProgram>(
        "ShapeRenderer/SelectMeshes", std::string(kRecords) + kSelectMeshes,
        std::vector<std::string>{"UpdateCommandsWithoutShadows", "UpdateCommandsWithShadows"});
}

// The only one of the three programs built without the kRecords constants in front.
std::shared_ptr<engine::ComputeProgram> CreateInitializeShader() {
    return std::make_shared<engine::ComputeProgram>("ShapeRenderer/Initialize", kInitialize,
                                                    std::vector<std::string>{"Initialize"});
}

// Both kernels live in one program, so they share the uniforms set on it, while the buffers are
// bound for each kernel separately.
std::shared_ptr<engine::ComputeProgram> CreateUpdateIndirectArgumentsShader() {
    return std::make_shared<engine::ComputeProgram>(
        "ShapeRenderer/UpdateIndirectArguments", std::string(kRecords) + kUpdateIndirectArguments,
        std::vector<std::string>{"AllocateIndirectArguments", "UpdateIndirectArguments"});
}

// Rounds up, so that a partly filled last group is still dispatched: with 64 threads, 64 items
// need 1 group, 65 need (65 + 63) / 64 = 2, and 0 items need none. The surplus invocations of the
// last group are why the kernels compare their index with the item count. A thread size of 0 gives
// 0 groups instead of a division by zero.
std::int32_t CalculateKernelGroupCount(std::size_t items, std::uint32_t threadsX) {
    if (threadsX == 0) {
        return 0;
    }
    return static_cast<std::int32_t>((items + threadsX - 1) / threadsX);
}

// Packs each plane as normal in xyz and distance in w, the form the culling kernel evaluates: a
// point p is inside when dot(normal, p) + w is not negative.
std::array<math::types::Vector4, 6> CameraFrustumPlanes(const engine::Camera& camera) {
    std::array<math::types::Vector4, 6> result;
    const auto planes = camera.CalculateFrustumPlanes();
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const math::types::Vector3& n = planes[i].normal();
        result[i] = {n.x, n.y, n.z, planes[i].distance()};
    }
    return result;
}

// Builds separate triangles stacked along z that share no vertex, so the mesh has exactly 3 *
// triangles indices. RunValidation depends on this: meshes with different triangle counts have
// different index counts and fall into different procedural groups. For 2 triangles the indices
// are 0 to 5, at z = 0 and z = 1.
std::shared_ptr<streaming::MeshStorage::Mesh> GenerateTestMesh(std::int32_t triangles,
                                                               streaming::MeshStorage& storage) {
    auto mesh = streaming::MeshStorage::Mesh::Create(storage);
    std::vector<math::types::Vector3> vertices;
    std::vector<streaming::NumberCompressor::CompressedNormal> normals;
    std::vector<std::int32_t> indices;
    for (std::int32_t i = 0; i < triangles; ++i) {
        const auto z = static_cast<float>(i);
        vertices.insert(vertices.end(), {{-1, 0, z}, {1, 0, z}, {0, 1, z}});
        // One normal and one index per corner keep both lists as long as the vertex list.
        for (std::int32_t k = 0; k < 3; ++k) {
            normals.push_back(streaming::NumberCompressor::CompressedNormal::Create({0, 0, 1}));
            indices.push_back(3 * i + k);
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetIndices(indices);
    return mesh;
}

}  // namespace ShapeRendererPasses

namespace {

namespace Passes = ShapeRendererPasses;

// Spelled with a capital because the support log lines use this form, and the GPU test searches
// for it literally.
std::string Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

// Runs again on every ValidateDriver call and replaces the materials and compute programs each
// time. Only the counter buffer is kept once it exists.
void ShapeRenderer::InitializeResources() {
    _layer = engine::LayerMask::NameToLayer("ModelGeometry");
    Passes::RegisterShaders();
    _opaqueMaterial = std::make_shared<engine::Material>(Passes::OpaqueShaderName);
    _transparentMaterial = std::make_shared<engine::Material>(Passes::TransparentShaderName);
    // Overrides the shader default of 0, so that the vertex program passes on each instance's own
    // colour.
    _opaqueMaterial->SetInt("UseMaterialColor", 1);
    _transparentMaterial->SetInt("UseMaterialColor", 1);
    ApplyRenderMode();
    _materialProperties = std::make_shared<engine::MaterialPropertyBlock>();
    // One 32-bit counter: the kernels use it to hand out run starts, and after a culling it holds
    // the total number of visible instances.
    if (!_nextMeshIndexBuffer) {
        _nextMeshIndexBuffer = std::make_shared<engine::StructuredBuffer>(1, 4);
    }
    _selectMeshesShader = Passes::CreateSelectMeshesShader();
    _initializeShader = Passes::CreateInitializeShader();
    _updateIndirectArgumentsShader = Passes::CreateUpdateIndirectArgumentsShader();
    // Kernel indices belong to the program objects just created, so they are looked up again
    // whenever the programs are replaced.
    _normalKernelIndex = _selectMeshesShader->FindKernel("UpdateCommandsWithoutShadows");
    _shadowsKernelIndex = _selectMeshesShader->FindKernel("UpdateCommandsWithShadows");
    _initializeKernelIndex = _initializeShader->FindKernel("Initialize");
    _allocateIndirectArgumentsKernelIndex =
        _updateIndirectArgumentsShader->FindKernel("AllocateIndirectArguments");
    _updateIndirectArgumentsKernelIndex =
        _updateIndirectArgumentsShader->FindKernel("UpdateIndirectArguments");
}

// Combines the device's abilities, the platform and a real trial run into _isSupported, then logs
// each input so that a refusal can be traced to its cause.
void ShapeRenderer::UpdateSupportState() {
    const bool compute = engine::SystemInfo::supportsComputeShaders();
    const bool instancing = engine::SystemInfo::supportsInstancing();
    const std::int32_t computeBuffers = engine::SystemInfo::maxComputeBufferInputsCompute();
    const std::int32_t vertexBuffers = engine::SystemInfo::maxComputeBufferInputsVertex();
    const std::int32_t fragmentBuffers = engine::SystemInfo::maxComputeBufferInputsFragment();
    const std::string platform = engine::SystemInfo::platform();
    // More than 3 means at least 4 storage buffers: the selection kernel alone binds four, namely
    // the records, slots, usages and mesh groups.
    const bool capable =
        compute && instancing && computeBuffers > 3 && vertexBuffers > 3 && fragmentBuffers > 3;
    const bool platformAllowed = platform != "Android";
    // The trial run comes last in the condition, so it is skipped on a device that lacks an
    // ability or on Android. The log then reports the driver as False although it was not tried.
    const bool driver = capable && platformAllowed && ValidateDriver();
    _isSupported = capable && platformAllowed && driver;

    core::IDebugLogger& log = core::Logger();
    log.Log("ShapeRender supported: " + Flag(_isSupported));
    log.Log("Driver supported: " + Flag(driver));
    log.Log("Platform (Android not supported): " + platform);
    log.Log("Compute programs supported (required): " + Flag(compute));
    log.Log("Instanced drawing supported (required): " + Flag(instancing));
    log.Log("Storage buffers in compute programs (4 required): " + std::to_string(computeBuffers));
    log.Log("Storage buffers in vertex programs (4 required): " + std::to_string(vertexBuffers));
    log.Log("Storage buffers in fragment programs (4 required): " + std::to_string(fragmentBuffers));
}

// Rebuilds the resources and runs the known set up to five times, stopping at the first failure.
// An exception from setup or from a run counts as a failure and is logged, so callers just get
// false. The test adds and removes real instances in this renderer and overwrites its frustum
// planes.
bool ShapeRenderer::ValidateDriver() {
    _supportValidationEnabled = false;
    bool passed = false;
    try {
        InitializeResources();
        // Six inward-facing planes form a box from -1000 to 1000 on each axis, which holds every
        // test instance. Both the view set (from 0) and the shadow set (from 6) get it, and they
        // keep it afterwards until they are updated again.
        const std::array<math::types::Vector4, 6> box{{{1, 0, 0, 1000},
                                                       {-1, 0, 0, 1000},
                                                       {0, 1, 0, 1000},
                                                       {0, -1, 0, 1000},
                                                       {0, 0, 1, 1000},
                                                       {0, 0, -1, 1000}}};
        _frustumPlanes.UpdatePlaneData(box, 0);
        _frustumPlanes.UpdatePlaneData(box, 6);
        auto storage = std::make_shared<streaming::MeshStorage>();
        // Set only once the setup has succeeded; the loop condition needs it to be true for the
        // first run.
        passed = true;
        // Each run starts after the previous one has removed its instances, so the later runs also
        // exercise slots and groups that were used and freed.
        for (int run = 0; run < 5 && passed; ++run) {
            passed = RunValidation(*storage);
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Shape renderer validation failed: ") + error.what());
        passed = false;
    }
    _supportValidationEnabled = true;
    return passed;
}

// Draws up 25 instances, five of each of five meshes, culls them and checks that every one comes
// back exactly once. It expects slots 0 to 24 and five procedural groups in total, so no other
// instances may be in the renderer while it runs.
bool ShapeRenderer::RunValidation(streaming::MeshStorage& storage) {
    // Sets rather than ordered lists, because records reserve their runs and slots take their
    // entries in whatever order the GPU runs them. Each match is erased, so a value that turns up
    // twice fails the second time.
    std::unordered_multiset<std::uint32_t> expectedStarts;
    std::unordered_multiset<std::uint32_t> expectedSlots;
    std::vector<ShapeRendererIdentifier> added;
    // Removes the test instances on every way out, including the early failures and exceptions, so
    // the renderer is left without them.
    struct RemoveAll {
        ShapeRenderer& renderer;
        std::vector<ShapeRendererIdentifier>& added;
        ~RemoveAll() {
            for (const ShapeRendererIdentifier id : added) {
                renderer.RemoveMesh(id);
            }
            added.clear();
        }
    } removeAll{*this, added};

    for (std::int32_t k = 0; k < 5; ++k) {
        // The runs have five entries each, so the starts are 0, 5, 10, 15 and 20, taken here as
        // the number of instances added before this mesh.
        expectedStarts.insert(static_cast<std::uint32_t>(added.size()));
        // One more triangle each time gives 3, 6, 9, 12 and 15 indices, which puts each mesh in a
        // procedural group of its own.
        const auto mesh = Passes::GenerateTestMesh(k + 1, storage);
        for (std::int32_t j = 0; j < 5; ++j) {
            expectedSlots.insert(static_cast<std::uint32_t>(added.size()));
            added.push_back(
                AddMesh(mesh,
                        streaming::MeshTransform({static_cast<float>(k), static_cast<float>(j), 0},
                                                 math::types::Quaternion::identity, {1, 1, 1}),
                        math::types::Color32(255, 255, 255, 255), 0.0F, 10000.0F));
        }
    }
    // The instances have to be uploaded first: the culling works on the slot and record counts
    // last sent.
    UpdateBuffers();
    // The known set is checked whole, whatever the program clips at the moment.
    struct Unclipped {
        // Switches culling by the clipping boxes back on when the function ends, whichever return
        // or exception ends it.
        bool& cull;
        ~Unclipped() { cull = true; }
    } unclipped{_cullByClipping};
    _cullByClipping = false;
    // Takes the kernel that knows both plane sets. The camera stands about 1000 away from the
    // instances, well inside their band of 0 to 10000, so all 25 should pass.
    ExecuteComputeShaders(true, {0, 0, -1000});

    auto fail = [](const std::string& message) {
        core::Logger().LogWarning(message);
        return false;
    };
    // The allocation adds every record's count to this counter, so it must end at 25. A different
    // total means that the selection or the atomic adds went wrong.
    const std::uint32_t next = ReadNextMeshIndex();
    if (next != added.size()) {
        return fail(core::Format("Invalid nextMeshIndex (expected: {0}, actual: {1}", added.size(), next));
    }
    if (ProceduralGroupsCount() != 5) {
        return fail(core::Format("Invalid proceduralGroupsCount (expected: {0}, actual: {1}", 5,
                                 ProceduralGroupsCount()));
    }
    const std::vector<std::uint32_t>& arguments = IndirectArgumentsReadback();
    const std::vector<MeshSlotData> slots = ReadMeshSlots();
    for (const auto& group : _proceduralGroups) {
        // Freed groups leave empty entries in the list; the count checked above covers only the
        // live ones.
        if (!group) {
            continue;
        }
        // The test colour has alpha 255, which the kernel reads as 1.0 and therefore not
        // transparent, so the instances are counted in the group's opaque record.
        const auto at =
            static_cast<std::size_t>(CalculateIndirectArgumentIndex(group->Identifier, false, false));
        if (arguments[at + 1] != 5) {
            return fail(
                core::Format("Invalid meshesCount (expected: {0}, actual: {1}", 5, arguments[at + 1]));
        }
        // Word 6 counts the entries actually filled in, word 1 those counted by the selection.
        // They agree only when each counted slot also found its place in the run.
        if (arguments[at + 6] != 5) {
            return fail(core::Format("Invalid meshesRelativeIndex (expected: {0}, actual: {1}", 5,
                                     arguments[at + 6]));
        }
        const std::uint32_t start = arguments[at + 5];
        auto found = expectedStarts.find(start);
        if (found == expectedStarts.end()) {
            return fail(core::Format("Invalid meshesStartIndices ({0}", start));
        }
        expectedStarts.erase(found);
        for (std::uint32_t entry = 0; entry < 5; ++entry) {
            const std::size_t position = start + entry;
            // A start that points past the slots yields ~0U, which is in no expected set, so a bad
            // value is reported as a failure instead of being used to read beyond the vector.
            const std::uint32_t slot = position < slots.size() ? slots[position].MeshUsage.MeshIndex : ~0U;
            auto expected = expectedSlots.find(slot);
            if (expected == expectedSlots.end()) {
                return fail(core::Format("Invalid meshIndex ({0}", slot));
            }
            // Five groups with five entries make 25 erasures, so reaching the end proves that the
            // visible list names each of the 25 slots once.
            expectedSlots.erase(expected);
        }
    }
    return true;
}

// Runs one complete culling with the planes currently held in _frustumPlanes, which the caller
// must have updated; with shadows the second set of six counts too. Returns false without
// dispatching when nothing has been uploaded or the programs do not exist. The order of the
// dispatches matters, since each one reads what the one before wrote.
bool ShapeRenderer::ExecuteComputeShaders(bool shadowsActive, const math::types::Vector3& cameraPosition) {
    // Dropped before the early return as well, so that whatever was remembered about an earlier
    // culling never outlasts a call of this method.
    _culledFor.reset();
    const std::size_t s = _sentMeshDefinitionsCount;
    const std::size_t a = _sentIndirectArgumentsCount;
    if (s == 0 || a == 0 || !_selectMeshesShader) {
        return false;
    }
    // The sent count is in 32-bit values while the kernels count whole records, so 28 values of 7
    // per record make 4 records. The divisor has to agree with RECORD_WORDS in the shaders.
    const std::size_t r = a / _indirectArgumentElementsCount;
    const auto records = static_cast<std::int32_t>(r);
    const auto meshCount = static_cast<std::int32_t>(s);

    engine::ComputeProgram& initialize = *_initializeShader;
    initialize.SetBuffer(_initializeKernelIndex, "IndirectArguments", _indirectArgumentsBuffer);
    initialize.SetBuffer(_initializeKernelIndex, "NextMeshIndex", _nextMeshIndexBuffer);
    initialize.SetInt("IndirectArgumentsCount", records);
    // Must come before the selection, which only adds to the counts: without the reset they would
    // pile up from one culling to the next.
    initialize.Dispatch(
        _initializeKernelIndex,
        Passes::CalculateKernelGroupCount(r, initialize.GetKernelThreadGroupSizes(_initializeKernelIndex)[0]),
        1, 1);

    engine::ComputeProgram& select = *_selectMeshesShader;
    // The shadow kernel keeps an instance that lies inside either plane set, the normal one looks
    // at the first six planes only.
    const std::int32_t kernel = shadowsActive ? _shadowsKernelIndex : _normalKernelIndex;
    select.SetVector("CameraPosition", {cameraPosition.x, cameraPosition.y, cameraPosition.z, 0.0F});
    select.SetVectorArray("FrustumPlaneNormalsWithDistance", _frustumPlanes.FrustumPlaneNormalsWithDistance);
    select.SetVectorArray("FrustumPlaneSigns", _frustumPlanes.FrustumPlaneSigns);
    select.SetBuffer(kernel, "IndirectArguments", _indirectArgumentsBuffer);
    select.SetBuffer(kernel, "MeshSlots", _meshSlotsBuffer);
    select.SetBuffer(kernel, "GroupUsages", _groupUsagesBuffer);
    select.SetBuffer(kernel, "MeshGroups", _meshGroupsBuffer);
    select.SetInt("MeshCount", meshCount);
    // Sends one optional box as two corners, with the switch in w. A missing box is sent as zeros
    // with w = 0 rather than left out, because otherwise the corners of an earlier box would stay
    // in the uniforms and go on culling.
    const auto corners = [&select](const char* minName, const char* maxName,
                                   const std::optional<math::types::Bounds>& box) {
        const math::types::Vector3 low = box ? box->min() : math::types::Vector3{};
        const math::types::Vector3 high = box ? box->max() : math::types::Vector3{};
        const float on = box ? 1.0F : 0.0F;
        select.SetVector(minName, {low.x, low.y, low.z, on});
        select.SetVector(maxName, {high.x, high.y, high.z, on});
    };
    const GraphicsClipping& clipping = _clipping;
    // RunValidation clears _cullByClipping, and then both boxes are sent as off even if the
    // program is clipping at the time.
    corners("ClipBoxMin", "ClipBoxMax", _cullByClipping ? clipping.VolumeBounds : std::nullopt);
    corners("InvertedClipBoxMin", "InvertedClipBoxMax",
            _cullByClipping ? clipping.InvertedBounds : std::nullopt);
    select.Dispatch(kernel, Passes::CalculateKernelGroupCount(s, select.GetKernelThreadGroupSizes(kernel)[0]),
                    1, 1);

    engine::ComputeProgram& update = *_updateIndirectArgumentsShader;
    // Buffers are bound per kernel, so each binding is made for both, while the integers below are
    // set once for the whole program.
    for (const std::int32_t k :
         {_allocateIndirectArgumentsKernelIndex, _updateIndirectArgumentsKernelIndex}) {
        update.SetBuffer(k, "IndirectArguments", _indirectArgumentsBuffer);
        update.SetBuffer(k, "GroupUsages", _groupUsagesBuffer);
        update.SetBuffer(k, "MeshSlots", _meshSlotsBuffer);
        update.SetBuffer(k, "NextMeshIndex", _nextMeshIndexBuffer);
    }
    update.SetInt("MeshCount", meshCount);
    update.SetInt("IndirectArgumentsCount", records);
    // The member is a byte offset, but the shader addresses the buffer as 32-bit words: byte 7600
    // becomes word 1900.
    update.SetInt("InstanceCopiesStart", static_cast<std::int32_t>(_instanceCopiesStart / 4));
    // Covers the records, while the next dispatch covers the slots. All runs need their start
    // before the first slot takes an entry, so the two cannot be merged or swapped.
    update.Dispatch(_allocateIndirectArgumentsKernelIndex,
                    Passes::CalculateKernelGroupCount(
                        r, update.GetKernelThreadGroupSizes(_allocateIndirectArgumentsKernelIndex)[0]),
                    1, 1);
    update.Dispatch(_updateIndirectArgumentsKernelIndex,
                    Passes::CalculateKernelGroupCount(
                        s, update.GetKernelThreadGroupSizes(_updateIndirectArgumentsKernelIndex)[0]),
                    1, 1);

    // The records on the GPU have just changed, so the copy on the CPU is out of date. In
    // EveryFrame mode it is fetched at once, otherwise by the first caller that asks for it.
    _readbackCurrent = false;
    if (_drawCountsReadBack == DrawCountsReadBack::EveryFrame) {
        IndirectArgumentsReadback();
    }
    return true;
}

// Fetches the records at most once per culling and serves further calls from the member. The
// result is a reference to that member, so a caller that wants to compare two cullings has to copy
// the first. Before anything has been uploaded it returns the vector as it stands.
const std::vector<std::uint32_t>& ShapeRenderer::IndirectArgumentsReadback() {
    if (!_readbackCurrent && _indirectArgumentsBuffer && _sentIndirectArgumentsCount > 0) {
        // Limits the read to what was sent and to what the vector can hold; values past that keep
        // their old content.
        const std::size_t values = std::min(_sentIndirectArgumentsCount, _indirectArgumentsReadback.size());
        _indirectArgumentsBuffer->GetData(
            std::span<std::uint32_t>(_indirectArgumentsReadback.data(), values));
        _readbackCurrent = true;
    }
    return _indirectArgumentsReadback;
}

// Reads the counter straight from the GPU on each call, without a cached copy. Gives 0 while the
// buffer does not exist, the same as for a culling that found nothing visible.
std::uint32_t ShapeRenderer::ReadNextMeshIndex() {
    std::uint32_t value = 0;
    if (_nextMeshIndexBuffer) {
        _nextMeshIndexBuffer->GetData(std::span<std::uint32_t>(&value, 1));
    }
    return value;
}

// Returns all uploaded slots, read anew on each call. In element n, MeshUsage is entry n of the
// visible list while the other fields describe slot n. Only entries below the value of
// ReadNextMeshIndex were written by the last culling; those after it can be left over from earlier
// ones.
std::vector<MeshSlotData> ShapeRenderer::ReadMeshSlots() {
    std::vector<MeshSlotData> slots(_sentMeshDefinitionsCount);
    if (_meshSlotsBuffer && !slots.empty()) {
        _meshSlotsBuffer->GetData(std::span<MeshSlotData>(slots));
    }
    return slots;
}

}  // namespace qzr::model::render
