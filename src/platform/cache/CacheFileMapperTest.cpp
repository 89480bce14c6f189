#include "platform/cache/CacheFileMapper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/Errors.h"
#include "platform/access/CustomIO.h"

namespace qzr::platform {
namespace {

TEST(CacheFileMapperTest, UrlsAreNumberedInOrderAndSurviveTheMapFile) {
    CacheFileMapper mapper;
    mapper.InitFileMapper("/cache/p 1");
    EXPECT_EQ(mapper.AddUrlToMapping("https://h/a"), "/cache/p 1/0");
    EXPECT_EQ(mapper.AddUrlToMapping("https://h/b"), "/cache/p 1/1");
    EXPECT_EQ(mapper.AddUrlToMapping("https://h/c"), "/cache/p 1/2");
    EXPECT_EQ(mapper.AddUrlToMapping("https://h/a"), "/cache/p 1/0");
    EXPECT_EQ(mapper.ToJson(),
              R"({"Links":[{"Link":"https://h/a","Index":0},{"Link":"https://h/b","Index":1},)"
              R"({"Link":"https://h/c","Index":2}]})");
    CacheFileMapper reread;
    reread.InitFileMapper("/cache/p 1");
    reread.FromJson(mapper.ToJson());
    EXPECT_EQ(reread.AddUrlToMapping("https://h/d"), "/cache/p 1/3");
    EXPECT_EQ(reread.GetCachedPath("https://h/b"), "file:///cache/p%201/1");
    EXPECT_FALSE(reread.GetCachedPath("https://h/HTTPS-case").has_value());
}

TEST(CacheFileMapperTest, NewNumbersNeverReuseOneInTheMap) {
    // A link listed twice keeps its last number; counting entries would hand out 1 again, and the file of
    // "https://h/b" would be overwritten by the next download.
    CacheFileMapper mapper;
    mapper.InitFileMapper("/c");
    mapper.FromJson(R"({"Links":[{"Link":"https://h/a","Index":0},{"Link":"https://h/b","Index":1},)"
                    R"({"Link":"https://h/a","Index":2}]})");
    EXPECT_EQ(mapper.Count(), 2u);
    EXPECT_EQ(mapper.GetCachedPath("https://h/a"), "file:///c/2");
    EXPECT_EQ(mapper.AddUrlToMapping("https://h/new"), "/c/3");
    EXPECT_THROW(mapper.FromJson("{\"Links\":[{\"Link\":1}]}"), base::FormatError);
}

TEST(CacheFileMapperTest, AFileNumberThatIsNoWholeNumberOf32BitsIsADamagedMap) {
    // Cut to 32 bits, 4294967297 would name the file of the link numbered 1.
    for (const char* index : {"14444444444444444444444444", "4294967297", "-2147483649", "1.5", "1e300",
                              "\"1\"", "true", "null"}) {
        SCOPED_TRACE(index);
        CacheFileMapper mapper;
        mapper.InitFileMapper("/c");
        mapper.FromJson(R"({"Links":[{"Link":"https://h/a","Index":1}]})");
        EXPECT_THROW(
            mapper.FromJson(
                std::string(R"({"Links":[{"Link":"https://h/b","Index":1},{"Link":"https://h/x","Index":)") +
                index + "}]}"),
            base::FormatError);
        EXPECT_EQ(mapper.GetCachedPath("https://h/a"), "file:///c/1");
    }
    CacheFileMapper mapper;
    mapper.InitFileMapper("/c");
    mapper.FromJson(
        R"({"Links":[{"Link":"https://h/a","Index":2147483647},{"Link":"https://h/b","Index":7.0}]})");
    EXPECT_EQ(mapper.GetCachedPath("https://h/a"), "file:///c/2147483647");
    EXPECT_EQ(mapper.GetCachedPath("https://h/b"), "file:///c/7");
    // No number is left after the highest: a new link is refused, not given a number in use.
    EXPECT_THROW(mapper.AddUrlToMapping("https://h/c"), base::OverflowError);
    EXPECT_FALSE(mapper.Contains("https://h/c"));
    // A map read later numbers on from its own highest number; a damaged one changes nothing.
    EXPECT_THROW(mapper.FromJson(R"({"Links":[{"Link":"https://h/a","Index":1.5}]})"), base::FormatError);
    EXPECT_THROW(mapper.AddUrlToMapping("https://h/c"), base::OverflowError);
    mapper.FromJson(R"({"Links":[{"Link":"https://h/a","Index":3}]})");
    EXPECT_EQ(mapper.AddUrlToMapping("https://h/c"), "/c/4");
    EXPECT_TRUE(mapper.Contains("https://h/c"));
}

TEST(CacheFileMapperTest, TheMapFileIsReadOnlyFromAnExistingFolder) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("qzr-map-" + std::to_string(rd()));
    CacheFileMapper absent;
    EXPECT_NO_THROW(absent.InitFileMapper(dir.string(), "projectCacheMapping"));
    std::filesystem::create_directories(dir);
    CacheFileMapper missingFile;
    EXPECT_ANY_THROW(missingFile.InitFileMapper(dir.string(), "projectCacheMapping"));
    CustomIO::FileWriteAllText((dir / "projectCacheMapping").string(),
                               R"({"Links":[{"Link":"https://h/a","Index":4}]})", TextEncoding::Utf8Bom);
    CacheFileMapper mapper;
    mapper.InitFileMapper(dir.string(), "projectCacheMapping");
    EXPECT_EQ(mapper.GetCachedPath("https://h/a"), "file://" + (dir / "4").string());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::platform
