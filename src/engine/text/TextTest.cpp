#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontFace.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextGraphic.h"

namespace qzr::engine {
namespace {

TEST(FontLibraryTest, FamilyListsSplitAndSheetFamiliesFindInstalledFaces) {
    EXPECT_EQ(FontLibrary::SplitFamilies(" 'Times New Roman', \"Arial\" ,, serif "),
              (std::vector<std::string>{"Times New Roman", "Arial", "serif"}));
    EXPECT_TRUE(FontLibrary::SplitFamilies("  ").empty());

    // The families sheets name get their metric-compatible faces; a family nobody has falls back.
    struct Case {
        FontRequest request;
        std::string family;
    };
    const Case cases[] = {
        {{"Arial"}, "Liberation Sans"},
        {{"Times New Roman"}, "Liberation Serif"},
        {{"Courier New"}, "Liberation Mono"},
        {{"NoSuchFamily, Arial"}, "Liberation Sans"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FontLibrary::Match(c.request).family, c.family) << c.request.family;
    }
    EXPECT_FALSE(FontLibrary::Match({"Georgia"}).file.empty());
    EXPECT_NE(FontLibrary::Match({"Arial", true}).file, FontLibrary::Match({"Arial"}).file);
    FontLibrary fonts;
    EXPECT_EQ(fonts.Get({"Arial"}), fonts.Get({"Arial"}));
    // Requests that match one file share its face.
    EXPECT_EQ(fonts.Get({"NoSuchFamily, Arial"}), fonts.Get({"Arial"}));
    EXPECT_NE(fonts.Get({"Arial", true}), fonts.Get({"Arial"}));
}

TEST(FontFaceTest, ShapingAdvancesKernsAndGlyphsLandInTheAtlas) {
    FontLibrary fonts;
    auto face = fonts.Get({"Arial"});
    const ShapedText one = face->Shape("i");
    const ShapedText two = face->Shape("ii");
    ASSERT_EQ(one.glyphs.size(), 1U);
    ASSERT_EQ(two.glyphs.size(), 2U);
    EXPECT_NEAR(two.advance, 2 * one.advance, 1e-5F);
    EXPECT_NEAR(two.glyphs[1].x, one.advance, 1e-5F);
    // Liberation Sans is metric-compatible with Arial: "W" is 0.944 em wide.
    EXPECT_NEAR(face->Shape("W").advance, 0.944F, 0.002F);
    EXPECT_GT(face->ascender(), 0.5F);
    EXPECT_LT(face->descender(), 0.0F);
    EXPECT_TRUE(face->Shape("").glyphs.empty());

    const GlyphImage& h = face->Glyph(face->Shape("H").glyphs[0].glyph);
    ASSERT_TRUE(h.drawn);
    EXPECT_NEAR(h.box.height, 0.716F, 0.05F);  // cap height
    EXPECT_NEAR(h.box.y, 0.0F, 0.03F);         // sits on the baseline
    EXPECT_FALSE(face->Glyph(face->Shape(" ").glyphs[0].glyph).drawn);
    // The middle of the H's left stem is covered in the atlas.
    const auto& atlas = face->AtlasTexture();
    const int x = static_cast<int>((h.uv.xMin() + h.uv.width * 0.1F) * atlas->width());
    const int y = static_cast<int>((h.uv.yMin() + h.uv.height * 0.5F) * atlas->height());
    EXPECT_GT(atlas->GetPixel32(x, y).a, 200);
}

TEST(GlyphAtlasTest, ShelvesFillRowByRowFlipRowsAndReportWhenFull) {
    GlyphAtlas atlas(16);
    const std::uint8_t glyph[] = {255, 0, 0, 0, 0, 0};  // 3 × 2, top left pixel set
    const auto a = atlas.Add(3, 2, glyph, 3);
    const auto b = atlas.Add(3, 2, glyph, 3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->x, GlyphAtlas::Padding);
    EXPECT_EQ(b->x, a->x + 3 + GlyphAtlas::Padding);
    EXPECT_EQ(atlas.texture()->GetPixel32(a->x, a->y + 1).a, 255);  // top row goes highest
    EXPECT_EQ(atlas.texture()->GetPixel32(a->x, a->y).a, 0);
    const auto c = atlas.Add(3, 2, glyph, 3);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->y, a->y + 2 + GlyphAtlas::Padding);  // next shelf
    EXPECT_FALSE(atlas.Add(20, 2, glyph, 3));
    EXPECT_FALSE(atlas.Add(3, 12, glyph, 3));
}

TEST(TextGraphicTest, AlignmentMovesTheTextAboutItsOriginAndSizeScalesIt) {
    FontLibrary fonts;
    Scene scene;
    auto* text = SceneObject::Create("label")->AddComponent<TextGraphic>(fonts);
    text->setFont({"Arial"});
    text->setText("Pump P-101");
    text->setFontSize(10);
    const float width = text->preferredWidth();
    EXPECT_GT(width, 40.0F);
    const auto left = text->TextBounds();
    EXPECT_NEAR(left.xMin(), 0.0F, 1.0F);
    EXPECT_NEAR(left.xMax(), width, 1.0F);
    EXPECT_LT(left.yMin(), 0.0F);  // "p" descends below the baseline
    text->setAlignment(TextAlignment::Right);
    EXPECT_NEAR(text->TextBounds().xMax(), 0.0F, 1.0F);
    text->setAlignment(TextAlignment::Center);
    EXPECT_NEAR(text->TextBounds().center().x, 0.0F, 1.0F);
    text->setFontSize(20);
    EXPECT_NEAR(text->preferredWidth(), 2 * width, 1e-3F);
    EXPECT_EQ(text->GetMesh().vertexCount(), 9 * 4);  // one quad per visible glyph
    EXPECT_EQ(text->sharedMaterial()->shader()->name(), TextGraphic::ShaderName);
}

TEST(TextGraphicTest, TextsDrawWithTheAtlasOfTheirOwnFaceAndLibrary) {
    Scene scene;
    // Libraries made and let go one after another: a face loaded later, perhaps where a freed one lay,
    // draws its own atlas, never the material of the face that went.
    for (int round = 0; round < 4; ++round) {
        FontLibrary fonts;
        auto* sans = SceneObject::Create("sans")->AddComponent<TextGraphic>(fonts);
        auto* again = SceneObject::Create("sans again")->AddComponent<TextGraphic>(fonts);
        auto* serif = SceneObject::Create("serif")->AddComponent<TextGraphic>(fonts);
        serif->setFont({"Times New Roman"});
        for (TextGraphic* text : {sans, again, serif}) {
            text->setText("Valve V-7");
            const std::shared_ptr<FontFace> face = text->face();
            ASSERT_NE(text->sharedMaterial(), nullptr) << round;
            EXPECT_EQ(text->sharedMaterial(), face->TextMaterial()) << round;
            EXPECT_EQ(text->sharedMaterial()->mainTexture(), face->AtlasTexture()) << round;
            EXPECT_EQ(text->sharedMaterial()->shader()->name(), TextGraphic::ShaderName);
        }
        // The texts of one face share its material; another face has its own.
        EXPECT_EQ(sans->sharedMaterial(), again->sharedMaterial());
        EXPECT_NE(sans->sharedMaterial(), serif->sharedMaterial());
        for (TextGraphic* text : {sans, again, serif}) {
            DestroyImmediate(&text->sceneObject());
        }
    }
}

}  // namespace
}  // namespace qzr::engine
