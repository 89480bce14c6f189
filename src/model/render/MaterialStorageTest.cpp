#include "model/render/MaterialStorage.h"

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace qzr::model {
namespace {

TEST(MaterialStorageTest, OnlyAFullyOpaqueColourGetsTheOpaqueMaterial) {
    const MaterialStorage storage;
    EXPECT_EQ(storage.Opaque()->shader()->name(), "Custom/SpecularWithoutCulling");
    EXPECT_EQ(storage.Transparent()->shader()->name(), "Custom/SpecularTransparentWithoutCulling");
    for (const auto& material : {storage.Opaque(), storage.Transparent()}) {
        EXPECT_EQ(material->GetInt("UseMaterialColor"), 1);
    }
    EXPECT_EQ(storage.GetMaterialByColor({0.2F, 0.3F, 0.4F, 1.0F}), storage.Opaque());
    EXPECT_EQ(storage.GetMaterialByColor({0.2F, 0.3F, 0.4F, 0.999F}), storage.Transparent());
    EXPECT_EQ(storage.GetMaterialByColor({1, 1, 1, 0}), storage.Transparent());
}

}  // namespace
}  // namespace qzr::model
