#include "engine/render/Graphics.h"

#include <utility>

#include "base/Errors.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/StructuredBuffer.h"
#include "engine/render/Texture.h"

namespace qzr::engine {

using math::types::Matrix4x4;
using math::types::Vector4;

namespace {

// The values every pass may declare, by id: the per-draw path looks up no names.
const PropertyId kMatrixV = ShaderPropertyId("_MatrixV");
const PropertyId kMatrixP = ShaderPropertyId("_MatrixP");
const PropertyId kMatrixVP = ShaderPropertyId("_MatrixVP");
const PropertyId kWorldSpaceCameraPos = ShaderPropertyId("_WorldSpaceCameraPos");
const PropertyId kScreenParams = ShaderPropertyId("_ScreenParams");
const PropertyId kMainLightDirection = ShaderPropertyId("_MainLightDirection");
const PropertyId kMainLightColor = ShaderPropertyId("_MainLightColor");
const PropertyId kAmbientColor = ShaderPropertyId("_AmbientColor");
const PropertyId kObjectToWorld = ShaderPropertyId("_ObjectToWorld");
const PropertyId kWorldToObject = ShaderPropertyId("_WorldToObject");

std::vector<QueuedDraw>& Queue() {
    static std::vector<QueuedDraw> queue;
    return queue;
}

}  // namespace

CameraValues& Graphics::currentCameraValues() {
    static CameraValues values;
    return values;
}

bool Graphics::BindPass(GraphicsDevice& device, Shader& shader, std::int32_t pass,
                        const MaterialPropertyBlock* materialValues, const MaterialPropertyBlock* overrides) {
    if (pass < 0 || pass >= shader.passCount()) {
        return false;
    }
    const ProgramHandle program = shader.Program(device, pass);
    if (!program) {
        return false;
    }
    device.UseProgram(program);
    device.SetRenderState(shader.pass(pass).state);
    Shader::globals().Apply(device);
    shader.defaults().Apply(device);
    const CameraValues& camera = currentCameraValues();
    device.BindValue(kMatrixV, camera.view);
    device.BindValue(kMatrixP, camera.projection);
    device.BindValue(kMatrixVP, camera.projection * camera.view);
    device.BindValue(kWorldSpaceCameraPos,
                     Vector4(camera.position.x, camera.position.y, camera.position.z, 1.0F));
    const float width = static_cast<float>(std::max(1, camera.targetWidth));
    const float height = static_cast<float>(std::max(1, camera.targetHeight));
    device.BindValue(kScreenParams, Vector4(width, height, 1.0F + 1.0F / width, 1.0F + 1.0F / height));
    device.BindValue(kMainLightDirection, Vector4(camera.lightDirection.x, camera.lightDirection.y,
                                                  camera.lightDirection.z, 0.0F));
    device.BindValue(kMainLightColor, Vector4(camera.lightColor.r, camera.lightColor.g, camera.lightColor.b,
                                              camera.lightColor.a));
    device.BindValue(kAmbientColor, Vector4(camera.ambientColor.r, camera.ambientColor.g,
                                            camera.ambientColor.b, camera.ambientColor.a));
    if (materialValues != nullptr) {
        materialValues->Apply(device);
    }
    if (overrides != nullptr) {
        overrides->Apply(device);
    }
    return true;
}

void Graphics::Submit(GraphicsDevice& device, Mesh& mesh, std::int32_t subMesh, const Matrix4x4& matrix,
                      StructuredBuffer* arguments, std::size_t argumentsOffset,
                      std::int64_t argumentsTriangles) {
    if (subMesh < 0 || subMesh >= mesh.subMeshCount()) {
        return;
    }
    const VertexBindingHandle binding = mesh.Prepare(device);
    if (!binding) {
        return;
    }
    device.BindValue(kObjectToWorld, matrix);
    // Inverting costs more than the rest of a small draw's binding: only for programs that read it.
    if (device.Declares(kWorldToObject)) {
        device.BindValue(kWorldToObject, matrix.inverse());
    }
    const SubMeshDescriptor& sub = mesh.GetSubMesh(subMesh);
    DrawCommand command;
    command.vertexBinding = binding;
    command.indexFormat = mesh.indexFormat();
    command.topology = sub.topology;
    command.indexStart = sub.indexStart;
    command.indexCount = sub.indexCount;
    command.baseVertex = sub.baseVertex;
    if (arguments != nullptr) {
        if (arguments->type() != StructuredBufferType::IndirectArguments || argumentsOffset % 4 != 0 ||
            argumentsOffset + 20 > arguments->count() * arguments->stride()) {
            throw base::ArgumentError(
                "The indirect arguments buffer does not hold five values at that offset.");
        }
        command.argumentsBuffer = arguments->Handle(device);
        command.argumentsOffset = argumentsOffset;
        command.argumentsTriangles = argumentsTriangles;
    } else if (sub.indexCount == 0) {
        return;
    }
    device.Draw(command);
}

void Graphics::DrawMeshNow(Mesh& mesh, const Matrix4x4& matrix, std::int32_t subMesh) {
    Submit(GraphicsDevice::RequireCurrent(), mesh, subMesh, matrix);
}

void Graphics::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix,
                        std::shared_ptr<Material> material, std::int32_t layer, const Camera* camera,
                        std::int32_t subMesh, std::shared_ptr<MaterialPropertyBlock> properties) {
    if (!mesh || !material) {
        throw base::ArgumentNullError(!mesh ? "mesh" : "material");
    }
    QueuedDraw draw;
    draw.bounds = mesh->bounds();
    draw.mesh = std::move(mesh);
    draw.subMesh = subMesh;
    draw.material = std::move(material);
    draw.matrix = matrix;
    draw.properties = std::move(properties);
    draw.layer = layer;
    draw.camera = camera;
    Queue().push_back(std::move(draw));
}

void Graphics::DrawMeshInstancedIndirect(
    std::shared_ptr<Mesh> mesh, std::int32_t subMesh, std::shared_ptr<Material> material,
    const math::types::Bounds& bounds, std::shared_ptr<StructuredBuffer> arguments,
    std::size_t argumentsOffset, std::shared_ptr<MaterialPropertyBlock> properties, bool castShadows,
    bool receiveShadows, std::int32_t layer, const Camera* camera, std::int64_t knownTriangles) {
    if (!mesh || !material || !arguments) {
        throw base::ArgumentNullError(!mesh ? "mesh" : !material ? "material" : "bufferWithArgs");
    }
    if (!GraphicsDevice::current() || !GraphicsDevice::current()->capabilities().supportsIndirectDraw) {
        throw base::NotSupportedError("Indirect instanced drawing is not supported on this device.");
    }
    QueuedDraw draw;
    draw.mesh = std::move(mesh);
    draw.subMesh = subMesh;
    draw.material = std::move(material);
    draw.bounds = bounds;
    draw.arguments = std::move(arguments);
    draw.argumentsOffset = argumentsOffset;
    draw.argumentsTriangles = knownTriangles;
    // The per-draw values are copied, as the caller reuses one block for all its draws.
    if (properties) {
        draw.properties = std::make_shared<MaterialPropertyBlock>(*properties);
    }
    draw.castShadows = castShadows;
    draw.receiveShadows = receiveShadows;
    draw.layer = layer;
    draw.camera = camera;
    Queue().push_back(std::move(draw));
}

void Graphics::Blit(const std::shared_ptr<Texture>& source, RenderTexture* target, Material* material,
                    std::int32_t pass) {
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    static const std::shared_ptr<Shader> copy = ShaderLibrary::Get("Hidden/BlitCopy");
    static std::shared_ptr<Mesh> triangle = [] {
        auto mesh = std::make_shared<Mesh>("Blit triangle");
        mesh->SetVertices({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
        const std::int32_t indices[] = {0, 1, 2};
        mesh->SetTriangles(indices);
        return mesh;
    }();
    RenderTexture* previous = RenderTexture::active();
    RenderTexture* destination = target != nullptr ? target : previous;
    MaterialPropertyBlock values;
    values.SetTexture("_MainTex", source);
    const FramebufferHandle previousFramebuffer = device.boundFramebuffer();
    std::int32_t width = Screen::width();
    std::int32_t height = Screen::height();
    RenderTexture* drawTarget = destination != nullptr ? destination : Screen::offscreenTarget();
    if (drawTarget != nullptr) {
        drawTarget->BindForDrawing(device);
        width = drawTarget->width();
        height = drawTarget->height();
    } else {
        device.BindFramebuffer({});
    }
    device.SetViewport(IntRect{0, 0, width, height});
    Shader& shader = material != nullptr ? *material->shader() : *copy;
    // Binding the source as "_MainTex" must come after the material's values so it wins.
    if (BindPass(device, shader, material != nullptr ? pass : 0,
                 material != nullptr ? &material->values() : nullptr, &values)) {
        Submit(device, *triangle, 0, Matrix4x4::identity);
    }
    device.BindFramebuffer(previousFramebuffer);
}

void Graphics::SetRenderTarget(RenderTexture* target) {
    RenderTexture::setActive(target);
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    RenderTexture* drawTarget = target != nullptr ? target : Screen::offscreenTarget();
    if (drawTarget != nullptr) {
        drawTarget->BindForDrawing(device);
        device.SetViewport(IntRect{0, 0, drawTarget->width(), drawTarget->height()});
    } else {
        device.BindFramebuffer({});
        device.SetViewport(IntRect{0, 0, Screen::width(), Screen::height()});
    }
}

std::vector<QueuedDraw> Graphics::TakeQueuedDraws(const Camera& camera) {
    std::vector<QueuedDraw> result;
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->camera == &camera) {
            result.push_back(std::move(*it));
            it = queue.erase(it);
        } else {
            if (it->camera == nullptr) {
                result.push_back(*it);
            }
            ++it;
        }
    }
    return result;
}

void Graphics::ClearQueuedDraws() {
    Queue().clear();
}

std::size_t Graphics::queuedDrawCount() {
    return Queue().size();
}

}  // namespace qzr::engine
