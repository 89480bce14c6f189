// Neighbouring flat 2D drawables drawn by an orthographic camera on the device that counts draws: how
// many draws they take, what keeps a drawable out of a combined mesh, and which changes build a piece
// again.

#include "engine/render/CombinedDraws.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/MeshGraphic.h"

namespace qzr::engine {
namespace {

using math::types::Color;
using math::types::Vector3;

// A unit square in its object's plane.
class Square final : public MeshGraphic {
protected:
    void OnPopulateMesh(VertexHelper& vh) override {
        vh.AddVert({0, 0}, color());
        vh.AddVert({0, 1}, color());
        vh.AddVert({1, 1}, color());
        vh.AddVert({1, 0}, color());
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(0, 2, 3);
    }
};

constexpr int kCount = 1000;

// A thousand squares in rows of a hundred in front of an orthographic camera, all of one material.
struct Squares {
    Squares() {
        SceneObject* eye = SceneObject::Create("Camera");
        eye->transform().setPosition({50, 5, -10});
        camera = eye->AddComponent<Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(60);
        camera->setTargetTexture(std::make_shared<RenderTexture>(200, 200, 24));
        for (int i = 0; i < kCount; ++i) {
            SceneObject* object = SceneObject::Create("Square");
            object->transform().setPosition({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
            auto* square = object->AddComponent<Square>();
            square->setSharedMaterial(look);
            all.push_back(square);
        }
    }

    // The draws of the squares when those that `alone` picks are drawn on their own and the others in
    // pieces that end where CombinedDraws ends them.
    std::int64_t ExpectedDraws(const std::function<bool(int)>& alone) const {
        std::int64_t draws = 0;
        int run = 0;
        for (int i = 0; i < kCount; ++i) {
            if (alone(i)) {
                draws += run > 0 ? 2 : 1;
                run = 0;
            } else if (++run > 0 && CombinedDraws::EndsPiece(all[static_cast<std::size_t>(i)])) {
                ++draws;
                run = 0;
            }
        }
        return draws + (run > 0 ? 1 : 0);
    }

    Scene scene;
    Camera* camera = nullptr;
    std::shared_ptr<Material> look = std::make_shared<Material>("Unlit/Color");
    std::vector<Square*> all;
};

class CombinedDrawsTest : public ::testing::Test {
protected:
    void SetUp() override { GraphicsDevice::setCurrent(device); }
    void TearDown() override { GraphicsDevice::setCurrent(nullptr); }

    std::int64_t Draws(Camera& camera) {
        const std::int64_t before = device->drawCount();
        camera.Render();
        return device->drawCount() - before;
    }

    std::shared_ptr<NullGraphicsDevice> device = std::make_shared<NullGraphicsDevice>();
};

TEST_F(CombinedDrawsTest, NeighboursDrawInFewDrawsAndAChangeBuildsOnlyItsPieceAgain) {
    Squares squares;
    const std::int64_t combined = Draws(*squares.camera);
    EXPECT_EQ(combined, squares.ExpectedDraws([](int) { return false; }));
    EXPECT_LT(combined, kCount / 20);
    const std::uint64_t built = CombinedDraws::builtCount();
    EXPECT_EQ(Draws(*squares.camera), combined) << "a still scene draws the kept meshes";
    EXPECT_EQ(CombinedDraws::builtCount(), built);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a colour", [&] { squares.all[500]->setColor(Color::red); }},
        {"a move",
         [&] {
             squares.all[10]->transform().setPosition({3, 8.5F, 0});
         }},
        {"its parent's move",
         [&] {
             SceneObject* parent = SceneObject::Create("Parent");
             squares.all[700]->sceneObject().SetParent(parent, true);
             parent->transform().setPosition({1, 1, 0});
         }},
    };
    for (const Change& change : changes) {
        const std::uint64_t before = CombinedDraws::builtCount();
        change.make();
        EXPECT_EQ(Draws(*squares.camera), combined) << change.what;
        EXPECT_EQ(CombinedDraws::builtCount(), before + 1) << change.what;
    }
    // One leaving rebuilds at most the piece it was in and the one it ended.
    const std::uint64_t before = CombinedDraws::builtCount();
    squares.all[300]->setEnabled(false);
    Draws(*squares.camera);
    EXPECT_LE(CombinedDraws::builtCount(), before + 2);
    EXPECT_GE(CombinedDraws::builtCount(), before + 1);
}

TEST_F(CombinedDrawsTest, WhatCannotBeCombinedIsDrawnOnItsOwnBetweenThePieces) {
    struct Case {
        const char* what;
        std::function<void(Square&, int)> make;
    };
    const Case cases[] = {
        {"overrides",
         [](Square& s, int) {
             MaterialPropertyBlock block;
             block.SetColor("_Color", Color::red);
             s.SetPropertyBlock(block);
         }},
        {"another depth",
         [](Square& s, int i) {
             s.transform().setPosition(s.transform().position() + Vector3(0, 0, 1 + i * 0.01F));
         }},
        {"turned out of the plane",
         [](Square& s, int) {
             s.transform().setLocalEulerAngles({0, 30, 0});
         }},
        {"a material with values of its own",
         [](Square& s, int) {
             auto own = std::make_shared<Material>("Unlit/Color");
             own->setColor(Color::red);
             s.setSharedMaterial(own);
         }},
        {"a shader that does not take part",
         [](Square& s, int) {
             s.setSharedMaterial(std::make_shared<Material>("Custom/SpecularWithoutCulling"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Squares squares;
        for (int i : {100, 101, 600}) {
            c.make(*squares.all[static_cast<std::size_t>(i)], i);
        }
        EXPECT_EQ(Draws(*squares.camera),
                  squares.ExpectedDraws([](int i) { return i == 100 || i == 101 || i == 600; }));
    }
    Squares squares;
    // Another material of the same shader without values joins its neighbours.
    squares.all[400]->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    EXPECT_EQ(Draws(*squares.camera), squares.ExpectedDraws([](int) { return false; }));
    // Seen in perspective, or with a replacement shader, everything draws on its own.
    squares.camera->transform().setPosition({50, 5, -200});
    squares.camera->setOrthographic(false);
    EXPECT_EQ(Draws(*squares.camera), kCount);
    squares.camera->setOrthographic(true);
    squares.camera->SetReplacementShader(squares.look->shader(), {});
    EXPECT_EQ(Draws(*squares.camera), kCount);
}

}  // namespace
}  // namespace qzr::engine
