#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

using math::types::Color;
using math::types::Color32;
using math::types::Vector3;

Color32 At(const std::vector<Color32>& pixels, int width, int x, int y) {
    return pixels[static_cast<std::size_t>(y) * width + x];
}

// A camera at z = -10 looking at the z = 0 plane, orthographic, 10 pixels a unit over 4 × 2 units.
Camera* Eye(std::shared_ptr<RenderTexture> target) {
    SceneObject* object = SceneObject::Create("Camera");
    object->transform().setPosition({0, 0, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->setEnabled(false);
    camera->setOrthographic(true);
    camera->setOrthographicSize(1.0F);
    camera->setClearFlags(CameraClearFlags::SolidColor);
    camera->setBackgroundColor(Color::black);
    camera->setTargetTexture(std::move(target));
    return camera;
}

// A material of `shader` sampling a picture of two pixels, left and right, point for point.
std::shared_ptr<Material> TwoPixelMaterial(const char* shader, Color32 left, Color32 right) {
    auto texture = std::make_shared<Texture2D>(2, 1, false);
    texture->setFilterMode(FilterMode::Point);
    texture->SetPixel(0, 0, left);
    texture->SetPixel(1, 0, right);
    texture->Apply();
    auto material = std::make_shared<Material>(shader);
    material->setMainTexture(texture);
    return material;
}

SceneObject* Show(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    SceneObject* object = SceneObject::Create("Shown");
    object->AddComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    object->AddComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
    return object;
}

#pragma pack(push, 1)
struct CompactVertex {
    float x, y, z;
    std::int8_t nx, ny, nz, ignored;
    std::uint8_t r, g, b, a;
};
#pragma pack(pop)
static_assert(sizeof(CompactVertex) == 20);

// The model meshes' compact layout: 8-bit signed normals and 8-bit colours, lit by the specular program.
TEST(MaterialGpuTest, CompactVertexLayoutIsLitThroughItsPackedNormals) {
    QZR_REQUIRE_GPU();
    Scene scene;
    const Color ambient = RenderSettings::ambientLight();
    RenderSettings::setAmbientLight(Color::black);
    SceneObject* sun = SceneObject::Create("Sun");
    sun->AddComponent<Light>();  // shines along +z, into the screen: towards the light is −z
    // Left quad faces the light (normal −z), right quad faces away (normal +z).
    std::vector<CompactVertex> vertices;
    auto quad = [&](float x0, std::int8_t nz) {
        for (const auto& [x, y] : {std::pair{x0, -1.0F}, {x0, 1.0F}, {x0 + 1.5F, 1.0F}, {x0 + 1.5F, -1.0F}}) {
            vertices.push_back({x, y, 0, 0, 0, nz, 0, 200, 100, 50, 255});
        }
    };
    quad(-1.75F, -127);
    quad(0.25F, 127);
    auto mesh = std::make_shared<Mesh>("Compact");
    mesh->SetVertexBufferParams(8, {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
                                    {VertexAttribute::Normal, VertexAttributeFormat::SNorm8, 4, 0},
                                    {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 0}});
    mesh->SetVertexBufferData(std::span<const CompactVertex>(vertices), 0, 0, 8);
    const std::vector<std::uint16_t> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    mesh->SetIndexBufferParams(12, IndexFormat::UInt16);
    mesh->SetIndexBufferData(std::span<const std::uint16_t>(indices), 0, 0, 12);
    mesh->setSubMeshCount(1);
    mesh->SetSubMesh(0, SubMeshDescriptor{0, 12});
    mesh->setBounds(math::types::Bounds({0, 0, 0}, {4, 2, 1}));
    auto material = std::make_shared<Material>("Custom/SpecularWithoutCulling");
    material->SetFloat("_SpecularStrength", 0.0F);
    Show(mesh, material);
    auto target = std::make_shared<RenderTexture>(40, 20, 24);

    Eye(target)->Render();
    RenderSettings::setAmbientLight(ambient);
    const auto pixels = gputest::ReadTexture(*target);
    const Color32 lit = At(pixels, 40, 10, 10);
    EXPECT_NEAR(lit.r, 200, 2);
    EXPECT_NEAR(lit.g, 100, 2);
    EXPECT_NEAR(lit.b, 50, 2);
    EXPECT_EQ(At(pixels, 40, 30, 10), Color32(0, 0, 0, 255));  // turned away: no light, no ambient
}

TEST(MaterialGpuTest, TexturesSampleAndRendererOverridesWinOverTheSharedMaterial) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto material = TwoPixelMaterial("Unlit/Texture", Color32(255, 0, 0, 255), Color32(0, 0, 255, 255));
    auto mesh = [](float x0) {
        auto m = std::make_shared<Mesh>("Textured");
        m->SetVertices({{x0, -1, 0}, {x0, 1, 0}, {x0 + 2, 1, 0}, {x0 + 2, -1, 0}});
        m->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
        m->SetTriangles(indices);
        return m;
    };
    Show(mesh(-2), material);
    SceneObject* tinted = Show(mesh(0), material);
    MaterialPropertyBlock overrides;
    overrides.SetColor("_Color", Color(0.0F, 1.0F, 1.0F, 1.0F));  // keeps green and blue only
    tinted->GetComponent<MeshRenderer>()->SetPropertyBlock(overrides);
    auto target = std::make_shared<RenderTexture>(40, 20, 24);

    Eye(target)->Render();
    const auto pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 40, 5, 10), Color32(255, 0, 0, 255));   // left texel of the shared material
    EXPECT_EQ(At(pixels, 40, 15, 10), Color32(0, 0, 255, 255));  // right texel
    EXPECT_EQ(At(pixels, 40, 25, 10), Color32(0, 0, 0, 255));    // red tinted away by the override
    EXPECT_EQ(At(pixels, 40, 35, 10), Color32(0, 0, 255, 255));
    EXPECT_EQ(material->color(), Color::white);  // the shared material is untouched
}

TEST(MaterialGpuTest, AnOverrideOfOneRendererDoesNotShowInTheNextRenderersDraw) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto red = std::make_shared<Texture2D>(1, 1, false);
    red->SetPixel(0, 0, Color32(255, 0, 0, 255));
    red->Apply();
    auto shared = std::make_shared<Material>("Unlit/Texture");  // no texture of its own
    auto square = [](float x0) {
        auto m = std::make_shared<Mesh>("Square");
        m->SetVertices({{x0, -1, 0}, {x0, 1, 0}, {x0 + 2, 1, 0}, {x0 + 2, -1, 0}});
        m->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
        m->SetTriangles(indices);
        return m;
    };
    SceneObject* first = Show(square(-2), shared);
    Show(square(0), shared);
    MaterialPropertyBlock overrides;
    overrides.SetTexture("_MainTex", red);
    first->GetComponent<MeshRenderer>()->SetPropertyBlock(overrides);
    auto target = std::make_shared<RenderTexture>(40, 20, 24);

    Eye(target)->Render();
    const auto pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 40, 10, 10), Color32(255, 0, 0, 255));
    EXPECT_EQ(At(pixels, 40, 30, 10).r, 0);  // samples no texture, not the first renderer's
}

constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 inPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * (_ObjectToWorld * vec4(inPosition, 1.0)); }
)";

constexpr const char* kFlatFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";

TEST(MaterialGpuTest, ReplacementShaderDrawsObjectsWhoseTagMatches) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto square = [](float x0) {
        auto m = std::make_shared<Mesh>("Square");
        m->SetVertices({{x0, -1, 0}, {x0, 1, 0}, {x0 + 2, 1, 0}, {x0 + 2, -1, 0}});
        const std::int32_t indices[] = {0, 1, 2, 0, 2, 3};
        m->SetTriangles(indices);
        return m;
    };
    Show(square(-2), std::make_shared<Material>("Unlit/Color"));                              // "Opaque"
    Show(square(0), std::make_shared<Material>("Custom/SpecularTransparentWithoutCulling"));  // "Transparent"
    RenderState state;
    state.cull = CullMode::Off;
    auto flat = ShaderLibrary::Register("Test/Flat", kFlatVertex, kFlatFragment, state);
    flat->SetTag("RenderType", "Opaque");
    auto target = std::make_shared<RenderTexture>(40, 20, 24);
    Camera* camera = Eye(target);

    camera->SetReplacementShader(flat, "");
    camera->Render();
    auto pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 40, 10, 10), Color32(0, 255, 0, 255));
    EXPECT_EQ(At(pixels, 40, 30, 10), Color32(0, 255, 0, 255));

    camera->ResetReplacementShader();
    camera->RenderWithShader(flat, "RenderType");
    EXPECT_EQ(camera->replacementShader(), nullptr);
    pixels = gputest::ReadTexture(*target);
    EXPECT_EQ(At(pixels, 40, 10, 10), Color32(0, 255, 0, 255));
    EXPECT_EQ(At(pixels, 40, 30, 10), Color32(0, 0, 0, 255));  // other tag value: not drawn
}

TEST(MaterialGpuTest, ThickLinesAreDrawnAfterTheCameraRendered) {
    QZR_REQUIRE_GPU();
    Scene scene;
    // A horizontal line through the middle, drawn immediately after the render with the line shader, and a
    // vertical ribbon of a line renderer 0.4 units (4 pixels) wide.
    auto line = std::make_shared<Mesh>("Line");
    line->SetVertices({{-1.5F, 0, 0}, {1.5F, 0, 0}});
    const std::int32_t ends[] = {0, 1};
    line->SetIndices(ends, MeshTopology::Lines);
    auto material = std::make_shared<Material>("Lines/Color Multi");
    material->setColor(Color(1.0F, 1.0F, 0.0F, 1.0F));
    material->SetFloat("_Thickness", 4.0F);
    auto* ribbon = SceneObject::Create("Ribbon")->AddComponent<LineRenderer>();
    ribbon->SetPositions({{1.75F, -1, 0}, {1.75F, 1, 0}});
    ribbon->SetWidth(0.4F);
    ribbon->SetColor(Color(1.0F, 0.0F, 1.0F, 1.0F));
    auto target = std::make_shared<RenderTexture>(40, 20, 24);
    Camera* camera = Eye(target);
    const auto token = Camera::onPostRender().Subscribe([&](Camera& c) {
        if (&c == camera && material->SetPass(0)) {
            Graphics::DrawMeshNow(*line, math::types::Matrix4x4::identity);
        }
    });

    camera->Render();
    Camera::onPostRender().Unsubscribe(token);
    const auto pixels = gputest::ReadTexture(*target);
    for (int y : {8, 9, 10, 11}) {
        EXPECT_EQ(At(pixels, 40, 20, y), Color32(255, 255, 0, 255)) << "row " << y;
    }
    EXPECT_EQ(At(pixels, 40, 20, 5), Color32(0, 0, 0, 255));
    EXPECT_EQ(At(pixels, 40, 37, 3), Color32(255, 0, 255, 255));  // on the ribbon
    EXPECT_EQ(At(pixels, 40, 39, 3), Color32(0, 0, 0, 255));      // beside it
}

// A picture painted with its colours multiplied by their opacity, drawn after the camera rendered with the
// overlay picture shader: blended once over what is there, whatever its depth; transparent pixels leave it.
TEST(MaterialGpuTest, APremultipliedOverlayPictureBlendsOverTheRenderedPicture) {
    QZR_REQUIRE_GPU();
    Scene scene;
    const Color32 red(255, 0, 0, 255);
    auto wall = std::make_shared<Mesh>("Wall");
    wall->SetVertices({{-2, -1, 0}, {-2, 1, 0}, {2, 1, 0}, {2, -1, 0}});
    wall->SetColors32({red, red, red, red});
    const std::int32_t quad[] = {0, 1, 2, 0, 2, 3};
    wall->SetTriangles(quad);
    Show(wall, std::make_shared<Material>("Unlit/Color"));
    // Left: half-opaque blue, premultiplied; right: nothing.
    auto material = TwoPixelMaterial("UI/Overlay Picture", Color32(0, 0, 128, 128), Color32(0, 0, 0, 0));
    // Over the whole viewport in clip space, at the far plane: behind the wall by depth.
    auto picture = std::make_shared<Mesh>("Picture");
    picture->SetVertices({{-1, -1, 0.99F}, {-1, 1, 0.99F}, {1, 1, 0.99F}, {1, -1, 0.99F}});
    picture->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    picture->SetTriangles(quad);
    auto target = std::make_shared<RenderTexture>(40, 20, 24);
    Camera* camera = Eye(target);
    const auto token = Camera::onPostRender().Subscribe([&](Camera& c) {
        CameraValues& values = Graphics::currentCameraValues();
        const CameraValues seen = values;
        values.view = values.projection = math::types::Matrix4x4::identity;
        if (&c == camera && material->SetPass(0)) {
            Graphics::DrawMeshNow(*picture, math::types::Matrix4x4::identity);
        }
        values = seen;
    });

    camera->Render();
    Camera::onPostRender().Unsubscribe(token);
    const auto pixels = gputest::ReadTexture(*target);
    const Color32 blended = At(pixels, 40, 10, 10);
    EXPECT_NEAR(blended.r, 127, 2);  // red through the half-opaque blue
    EXPECT_EQ(blended.g, 0);
    EXPECT_NEAR(blended.b, 128, 2);
    EXPECT_EQ(At(pixels, 40, 30, 10), red);
}

// The combined model meshes: opaque parts in sub-mesh 0, transparent ones in sub-mesh 1 with a blending
// material, drawn after everything opaque whatever the order of the objects.
TEST(MaterialGpuTest, TransparentSubMeshBlendsOverOpaqueGeometry) {
    QZR_REQUIRE_GPU();
    Scene scene;
    const Color32 glass(255, 255, 255, 128);
    const Color32 red(255, 0, 0, 255);
    auto mesh = std::make_shared<Mesh>("Combined");
    // Sub-mesh 1 (transparent) lies in front, over the left half; sub-mesh 0 (opaque) covers all, behind.
    mesh->SetVertices(
        {{-2, -1, -1}, {-2, 1, -1}, {0, 1, -1}, {0, -1, -1}, {-2, -1, 0}, {-2, 1, 0}, {2, 1, 0}, {2, -1, 0}});
    mesh->SetColors32({glass, glass, glass, glass, red, red, red, red});
    const std::int32_t front[] = {0, 1, 2, 0, 2, 3};
    const std::int32_t back[] = {4, 5, 6, 4, 6, 7};
    mesh->SetTriangles(back, 0);
    mesh->SetTriangles(front, 1);
    auto opaque = std::make_shared<Material>("Unlit/Color");
    auto blending = std::make_shared<Material>("Custom/SpecularTransparentWithoutCulling");
    SceneObject* object = SceneObject::Create("Combined");
    object->AddComponent<MeshFilter>()->setSharedMesh(mesh);
    object->AddComponent<MeshRenderer>()->setSharedMaterials({opaque, blending});
    auto target = std::make_shared<RenderTexture>(40, 20, 24);
    RenderSettings::setAmbientLight(Color::white);  // lit by ambient light alone: the glass stays white

    Eye(target)->Render();
    RenderSettings::setAmbientLight(Color(0.212F, 0.227F, 0.259F, 1.0F));
    const auto pixels = gputest::ReadTexture(*target);
    const Color32 blended = At(pixels, 40, 10, 10);
    EXPECT_NEAR(blended.r, 255, 2);
    EXPECT_NEAR(blended.g, 128, 3);  // half white over red
    EXPECT_NEAR(blended.b, 128, 3);
    EXPECT_EQ(At(pixels, 40, 30, 10), red);

    // Texture2D.ReadPixels copies from the active target into the texture's pixels.
    RenderTexture::setActive(target.get());
    Texture2D copy(4, 4, false);
    copy.ReadPixels(math::types::Rect(28, 8, 4, 4), 0, 0);
    RenderTexture::setActive(nullptr);
    EXPECT_EQ(copy.GetPixel32(3, 3), red);
}

TEST(MaterialGpuTest, BlitCopiesOneRenderTextureIntoAnother) {
    QZR_REQUIRE_GPU();
    Scene scene;
    auto source = std::make_shared<RenderTexture>(8, 8, 0, 4);
    Camera* camera = Eye(source);
    camera->setBackgroundColor(Color(0.0F, 0.0F, 1.0F, 1.0F));
    camera->Render();
    RenderTexture target(8, 8, 0);
    Graphics::Blit(source, &target);
    EXPECT_EQ(gputest::ReadTexture(target)[27], Color32(0, 0, 255, 255));
}

}  // namespace
}  // namespace qzr::engine
