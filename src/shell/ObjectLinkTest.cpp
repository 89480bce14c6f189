#include "shell/ObjectLink.h"

#include <gtest/gtest.h>

namespace qzr::shell {
namespace {

TEST(CreateObjectLinkTest, TheLinkCarriesNoCredentialsAndAnEncodedPath) {
    const core::Guid uid = *core::Guid::TryParse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const struct {
        const char* path;
        const char* link;
    } cases[] = {
        {"/data/plant", "qzrapi:///data/plant?uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Select&CMD!Fit"},
        {"/data/my plant&x=1#a",
         "qzrapi:///data/my%20plant%26x%3D1%23a?uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Select&CMD!Fit"},
        {"https://anna:secret@models.example.com:8443/p/Plant%201?token=abc#frag",
         "qzrapi://https://models.example.com:8443/p/Plant%25201?uid=0f8fad5b-d9cb-469f-a165-70867728950e"
         "&CMD!Select&CMD!Fit"},
        {"https://models.example.com",
         "qzrapi://https://models.example.com?uid=0f8fad5b-d9cb-469f-a165-70867728950e"
         "&CMD!Select&CMD!Fit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateObjectLink(c.path, uid), c.link) << c.path;
    }
}

}  // namespace
}  // namespace qzr::shell
