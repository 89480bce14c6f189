/*
 * Pins down the exact URLs and flags that the provider produces, mostly by comparing with paths
 * written out by hand. Path tests use a web prefix or none; the mapping tests fill the provider's
 * public tables themselves before they look anything up. The remaining cases cover escaping, link
 * resolution and the error type or text for bad arguments.
 */
#include "model/files/ModelFilePathProvider.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::model {
namespace {

// Ends with a slash because the expected URLs are formed by plain joining, as in kWeb + "Data/".
const std::string kWeb = "https://plant.example.com/models/unit1/";

// The constants below fill these by position, so reordering the fields would change their meaning
// without a compile error.
struct Flags {
    bool optional;
    bool model;
    bool showError;
};

// Uses EXPECT so that one call can report several mismatches, and prints the URL with a flag
// failure, since many files share the same flags.
void ExpectPath(const platform::RequestPath& path, const std::string& url, Flags flags) {
    EXPECT_EQ(path.Url, url);
    EXPECT_EQ(path.IsOptionalFile, flags.optional) << url;
    EXPECT_EQ(path.IsModelFile, flags.model) << url;
    EXPECT_EQ(path.ShowErrorInStatus, flags.showError) << url;
}

// In these four kinds showError is the opposite of optional: the absence of an optional file is
// normal and stays silent.
constexpr Flags kRequired{false, true, true};
constexpr Flags kOptional{true, true, false};
constexpr Flags kOptionalNotModel{true, false, false};
constexpr Flags kPlain{false, false, true};

TEST(ModelFilePathProvider, PackageFilesWithTheirKinds) {
    const ModelFilePathProvider p(kWeb);
    const auto data = kWeb + "Data/";
    ExpectPath(p.GetProjectInfoFilePath(), data + "projectInfo.bytes", kRequired);
    ExpectPath(p.GetOctreeFilePath(), data + "octree.bytes", kRequired);
    ExpectPath(p.GetOctreeNodeFilePath({17, streaming::NodeType::Mesh, 2}), data + "lod2nodes/17.bytes",
               kRequired);
    ExpectPath(p.GetOctreeNodeFilePath({17, streaming::NodeType::Procedural, 2}),
               data + "proceduralNodes/17.bytes", kRequired);
    ExpectPath(p.GetAttributeKeysFilePath(AttributeSource::SorviPid), data + "attributeKeysSorviPid.bytes",
               kOptional);
    ExpectPath(p.GetAttributeSetMappingFileName(AttributeSource::Default),
               data + "attributeSets/AttributeSetMapping.bytes", kOptional);
    ExpectPath(p.GetAttributeSetMappingFileName(AttributeSource::SorviPid),
               data + "attributeSetsSorviPid/AttributeSetMapping.bytes", kOptional);
    // The same mapping file is required for one source and optional for the other, so the two
    // kinds here differ on purpose.
    ExpectPath(p.GetAttributeLookupGroupMappingFileName(AttributeSource::Default),
               data + "attributeLookupGroups/AttributeLookupMapping.bytes", kRequired);
    ExpectPath(p.GetAttributeLookupGroupMappingFileName(AttributeSource::SorviPid),
               data + "attributeLookupGroupsSorviPid/AttributeLookupMapping.bytes", kOptional);
    ExpectPath(p.GetAttributeSetFilePath(AttributeSource::SorviPid, 4),
               data + "attributeSetsSorviPid/4.bytes", kRequired);
    ExpectPath(p.GetTextureFilePath(12), data + "textures/12.bytes", kRequired);
    ExpectPath(p.GetDefaultConfigFile(), kWeb + "defaultConfig.qzr", kOptionalNotModel);
    ExpectPath(p.GetDefaultFilesFile(), data + "default.qzrf", kOptionalNotModel);
    ExpectPath(p.GetCustomAttributeDefaultDataFile(), data + "attributeData.xlsx", kOptionalNotModel);
    ExpectPath(p.GetColorFilePath("red.txt"), data + "colorfiles/red.txt", kPlain);
    // The input extension is replaced, not kept: .fbx goes in and .obj comes out.
    ExpectPath(p.GetObjectFilePath("crane.fbx"), data + "objects/crane.obj", kPlain);
    ExpectPath(p.GetTexturedPlanesConfigurationFilePath("plan.pdf"), data + "texturedPlanes/plan.json",
               kOptional);
    ExpectPath(p.GetSketchCatalogueFile(AttributeSource::SorviPid), data + "qzrsorvipidsketchitemindex.txt",
               kOptional);
    // A foreign host shows that no package prefix is put before the user's URL.
    ExpectPath(p.AsUserInput("https://other.example.com/x.pdf"), "https://other.example.com/x.pdf", kPlain);
    const auto images = p.GetProjectMessageImageFiles();
    // Must be an ASSERT, as images[2] below would read past the end of a shorter list.
    ASSERT_EQ(images.size(), 3u);
    ExpectPath(images[2], data + "projectMessage.jpeg", kOptional);
    EXPECT_EQ(p.GetDataPath(), data);
}

TEST(ModelFilePathProvider, DrawingNamesWithBlanksAndHashesAreEscaped) {
    const ModelFilePathProvider p(kWeb);
    // An unescaped '#' would start the URL's fragment and cut the file name short. The '&' has no
    // such effect in a path and stays.
    EXPECT_EQ(p.GetDrawingPdfFilePath("P&ID 12#3").Url, kWeb + "Data/drawings/P&ID%2012%233.pdf");
    EXPECT_EQ(p.GetDocumentPdfFilePath("manual #1.pdf").Url, kWeb + "Data/docs/manual%20%231.pdf");
    EXPECT_EQ(ModelFilePathProvider::Escape("//server/share/a b.pdf"), "file://server/share/a%20b.pdf");
}

TEST(ModelFilePathProvider, WithoutPrefixEveryPathIsRelative) {
    const ModelFilePathProvider p;
    EXPECT_EQ(p.GetOctreeFilePath().Url, "Data/octree.bytes");
    EXPECT_EQ(p.GetDefaultConfigFile().Url, "defaultConfig.qzr");
    EXPECT_FALSE(p.ModelPath().has_value());
}

TEST(ModelFilePathProvider, LinksResolveUnderThePackageAndNeverClimbOutOfIt) {
    const ModelFilePathProvider p(kWeb);
    // Starts as true so that the expected false after the first call proves the method wrote it.
    bool isRelative = true;
    EXPECT_EQ(p.GetLinkUrl("https://docs.example.com/a b.pdf", isRelative),
              "https://docs.example.com/a%20b.pdf");
    EXPECT_FALSE(isRelative);
    EXPECT_EQ(p.GetLinkUrl("docs/a.pdf", isRelative), kWeb + "docs/a.pdf");
    EXPECT_TRUE(isRelative);
    // The two steps up would leave the package folder, so the text is returned without the prefix.
    EXPECT_EQ(p.GetLinkUrl("../../secret.txt", isRelative), "../../secret.txt");
    EXPECT_FALSE(isRelative);
    // The blanks make this prefix invalid as a URI, which leads to plain joining, including its
    // trailing blank.
    const ModelFilePathProvider unparsable("not a uri ");
    EXPECT_EQ(unparsable.GetLinkUrl("x", isRelative), "not a uri x");
    EXPECT_FALSE(isRelative);
}

TEST(ModelFilePathProvider, AttributeFilesAreFoundThroughTheSourcesMappings) {
    // Not const, unlike in the other tests, because the mapping tables are filled below.
    ModelFilePathProvider p(kWeb);
    // With no mapping for the source at all, the error type is the same as for an unknown name in
    // an existing mapping.
    EXPECT_THROW(p.GetAttributeSetFilePath(AttributeSource::Default, "Name"), base::KeyNotFoundError);
    p.AttributeSetMappings[AttributeSource::SorviPid].AttributeSetLookup.insert({"Tag", 3});
    EXPECT_EQ(p.GetAttributeSetFilePath(AttributeSource::SorviPid, "TAG").Url,
              kWeb + "Data/attributeSetsSorviPid/3.bytes");
    try {
        // Caught by hand because EXPECT_THROW does not check the text. ADD_FAILURE covers the case
        // that nothing is thrown.
        p.GetAttributeSetFilePath(AttributeSource::SorviPid, "Size");
        ADD_FAILURE() << "no error";
    } catch (const base::KeyNotFoundError& error) {
        EXPECT_STREQ(error.what(), "Attribute [Size] not found in source SorviPid");
    }
    auto& lookup = p.AttributeLookupGroupMappings[AttributeSource::Default];
    // The position of a bound is its file number, so two bounds mean the files 0.bytes and
    // 1.bytes.
    lookup.AttributeFileBounds = {core::Guid::FromHalves(10, 0), core::Guid::FromHalves(20, 0)};
    const auto paths = p.GetAllAttributeLookupGroupFilePaths(AttributeSource::Default);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1].Url, kWeb + "Data/attributeLookupGroups/1.bytes");
    // A Guid exactly on the second bound must land in file 1, the edge where a wrong comparison
    // would pick a neighbour.
    EXPECT_EQ(p.GetAttributeLookupGroupFilePath(AttributeSource::Default, lookup.AttributeFileBounds[1]).Url,
              kWeb + "Data/attributeLookupGroups/1.bytes");
}

TEST(ModelFilePathProvider, BadArgumentsAreRefused) {
    const ModelFilePathProvider p(kWeb);
    // The casts here and below make values that are no valid source. Zero is among them, so a
    // zero-initialised source is refused too.
    EXPECT_THROW(p.GetAttributeKeysFilePath(static_cast<AttributeSource>(2)), base::ArgumentOutOfRangeError);
    EXPECT_THROW(p.GetAttributeLookupGroupFilePath(static_cast<AttributeSource>(0), 1),
                 base::ArgumentOutOfRangeError);
    EXPECT_THROW(p.GetSketchCatalogueFile(static_cast<AttributeSource>(11)), base::ArgumentOutOfRangeError);
    try {
        p.GetOctreeNodeFilePath({1, streaming::NodeType::Unknown, 0});
        ADD_FAILURE() << "no error";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Unknown node type Unknown");
    }
    try {
        // The parameter is a pointer, so null is a possible input; it must give an error instead
        // of a list of paths.
        p.GetAllPossibleFilePaths(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "null not allowed");
    }
}

}  // namespace
}  // namespace qzr::model
