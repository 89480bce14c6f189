#include "model/projects/ProjectCacheLoader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qzr::model::projects {
namespace {

TEST(ProjectCacheLoaderTest, TheMaterialFileOfAnObjectIsReadAsTheObjReaderReadsIt) {
    struct Case {
        std::vector<std::string> lines;
        std::optional<std::string> material;
    };
    const Case cases[] = {
        {{"# made by hand", "o pump", "v 0 0 0", "mtllib pump.mtl", "f 1 1 1"}, "pump.mtl"},
        {{"mtllib  pump.mtl  "}, "pump.mtl"},
        {{"mtllib first.mtl", "mtllib second.mtl"}, "second.mtl"},
        {{"mtllib pump.mtl extra words"}, "pump.mtl"},
        {{"v 0 0 0", "f 1 1 1"}, std::nullopt},
        {{" mtllib pump.mtl", "MTLLIB pump.mtl", "mtllibpump.mtl"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectCacheLoader::ObjMaterialFile(c.lines), c.material)
            << ::testing::PrintToString(c.lines);
    }
}

}  // namespace
}  // namespace qzr::model::projects
