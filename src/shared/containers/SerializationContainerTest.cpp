/*
 * Checks that SerializationContainer reads back what it writes and turns away archives it must not
 * accept. Containers built in memory go through Serialize and Parse and are compared, while
 * archives with planted faults are assembled with RawZip or made by patching finished bytes with
 * PatchHeaders. ReadWithLibzip looks at written archives without Parse, so that an error shared by
 * writer and reader can't hide. Later tests give Parse damaged, padded, deeply nested and strongly
 * swelling data, and check which error comes out or which nested container is kept as stored while
 * the rest is read.
 */
#include "shared/containers/SerializationContainer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "shared/containers/ZipArchiveWriter.h"
#include "testing/base/PeakMemory.h"

namespace qzr::shared {
namespace {

// The view carries its own length. A literal passed directly ends at its first zero byte, which is
// why binary data with a zero in it is passed as a std::string of explicit length.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The identifiers and the date are fixed, so that metadata can be compared as a whole after a
// round trip and the report text is known in advance. Containers made with this differ only in
// type and name.
Metadata Info(FeatureTypes type, std::string name) {
    Metadata info;
    info.Identifier = core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    info.VersionIdentifier = core::Guid::Parse("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    info.Name = std::move(name);
    info.FeatureType = type;
    info.MajorVersion = 6;
    info.MinorVersion = 1;
    info.ViewerVersion = "0.1.0";
    info.CreatedDate = core::DateTime(2026, 3, 4, 5, 6, 7, 890, core::DateTimeKind::Utc);
    return info;
}

// The name is pasted into the JSON unescaped, so it must hold no quote or backslash. The content
// has no white space outside its strings, so reading leaves it as written and tests can compare it
// exactly.
std::shared_ptr<SerializationContainer> Leaf(FeatureTypes type, std::string name) {
    auto c = std::make_shared<SerializationContainer>();
    c->Info = Info(type, name);
    c->Content = "{\"name\":\"" + name + "\"}";
    return c;
}

// An exception from the member function passes through, which the EXPECT_THROW checks rely on.
std::vector<std::uint8_t> Serialize(const SerializationContainer& c) {
    std::vector<std::uint8_t> bytes;
    c.Serialize(bytes);
    return bytes;
}

// Gives the keys in the map's enumeration order, so comparing the result with a vector checks the
// order as well as the names.
template <typename Map>
std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : map) {
        keys.push_back(k);
    }
    return keys;
}

// A zip written entry by entry with libzip itself, so tests can make archives our writer refuses.
struct RawZip {
    zip_source_t* source;
    zip_t* archive;
    std::deque<std::string> keep;  // libzip reads the data only when the archive is closed
    RawZip() {
        source = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        // The archive takes over the source and zip_close frees it. The extra reference keeps the
        // buffer alive until Finish has read the archive out of it.
        zip_source_keep(source);
        archive = zip_open_from_source(source, ZIP_TRUNCATE, nullptr);
    }
    // Returns the entry's index in the archive, which the link test needs to set attributes on it.
    zip_int64_t Add(const std::string& name, const std::string& data) {
        // A deque leaves its elements where they are when it grows at the end, so the pointers
        // given to libzip earlier stay valid. A vector could move the strings, and short ones hold
        // their characters inside the object.
        keep.push_back(data);
        auto* s = zip_source_buffer(archive, keep.back().data(), keep.back().size(), 0);
        return zip_file_add(archive, name.c_str(), s, 0);
    }
    // Can be called once: zip_close writes the archive into the buffer and discards the handle,
    // and zip_source_free gives up the last reference to the buffer. Before the close there is
    // nothing to read.
    std::vector<std::uint8_t> Finish() {
        zip_close(archive);
        zip_stat_t st;
        zip_source_stat(source, &st);
        std::vector<std::uint8_t> out(st.size);
        zip_source_open(source);
        zip_source_read(source, out.data(), out.size());
        zip_source_close(source);
        zip_source_free(source);
        return out;
    }
};

// The metadata for archives built entry by entry. Without an info.json, Parse would report an
// invalid container format instead of reaching the fault that a test plants.
const std::string kInfoJson = R"({"FeatureType":1,"MajorVersion":1})";

// The entries of an archive as libzip reads them, by name.
std::map<std::string, std::string> ReadWithLibzip(const std::vector<std::uint8_t>& bytes) {
    zip_error_t error;
    // The source refers to the caller's bytes without copying or owning them; the archive is
    // closed before the function returns, so nothing outlives them.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    std::map<std::string, std::string> entries;
    if (archive == nullptr) {
        // A failed open leaves the source with the caller. The empty result then fails the test's
        // check that an entry is there.
        zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, data.data(), data.size());
        zip_fclose(file);
        entries.emplace(st.name, std::move(data));
    }
    zip_close(archive);
    return entries;
}

TEST(SerializationContainerTest, InfoMembersAndEntriesOfOtherWritersAreWrittenBack) {
    RawZip zip;
    zip.Add("info.json", R"({"FeatureType":1,"MajorVersion":2,"Future":{"x":[1,2]},"Note":"kept"})");
    zip.Add("content.json", "{}");
    // A folder entry, stored as "extra/". It must not appear among OtherEntries, although the file
    // below it does.
    zip_dir_add(zip.archive, "extra", 0);
    zip.Add("extra/notes.txt", "newer data");
    zip.Add("Thumbs.db", std::string("\0\1\2", 3));
    const auto read = SerializationContainer::Parse(zip.Finish());
    EXPECT_EQ(read.Info->MajorVersion, 2);
    EXPECT_EQ(Keys(read.OtherEntries), (std::vector<std::string>{"extra/notes.txt", "Thumbs.db"}));

    const auto entries = ReadWithLibzip(Serialize(read));
    ASSERT_TRUE(entries.contains("extra/notes.txt"));
    EXPECT_EQ(entries.at("extra/notes.txt"), "newer data");
    ASSERT_TRUE(entries.contains("Thumbs.db"));
    EXPECT_EQ(entries.at("Thumbs.db"), std::string("\0\1\2", 3));
    // Compared as parsed JSON, so the order and spacing of the written members do not matter.
    const auto info = nlohmann::json::parse(entries.at("info.json"));
    EXPECT_EQ(info.at("Future"), nlohmann::json::parse(R"({"x":[1,2]})"));
    EXPECT_EQ(info.at("Note"), "kept");
    EXPECT_EQ(info.at("MajorVersion"), 2);
    // Read again, nothing is doubled and ours stay ours.
    const auto again = SerializationContainer::Parse(Serialize(read));
    EXPECT_EQ(again.OtherEntries.size(), 2u);
    EXPECT_EQ(again.Info, read.Info);
}

// Takes one tree through Serialize and Parse. The insertion orders are not alphabetical (b, A, c,
// and Zeta before alpha), so a map that sorted its keys would fail, and the lookups in another
// case check that keys ignore case.
TEST(SerializationContainerTest, RoundTripKeepsNestedContainersFilesPreviewsAndTheirOrder) {
    SerializationContainer root;
    root.Info = Info(FeatureTypes::Files, "Project");
    root.Content = "{}";
    root.FileDependencies.insert({"Zeta.pdf", Bytes("%PDF-1.4 zeta")});
    root.FileDependencies.insert({"alpha.txt", Bytes("")});
    root.PreviewFiles.insert({"default.jpg", Bytes("\xff\xd8\xff jpeg")});
    auto folder = Leaf(FeatureTypes::Folder, "Folder");
    folder->Dependencies.insert({"Sketch", Leaf(FeatureTypes::Sketch, "inner sketch")});
    folder->Dependencies.insert({"Sketch(1)", Leaf(FeatureTypes::Sketch, "second")});
    folder->FileDependencies.insert({"sub/dir/n\xc3\xa4me.bin", Bytes(std::string("\0\1\2", 3))});
    root.Dependencies.insert({"b", folder});
    root.Dependencies.insert({"A", Leaf(FeatureTypes::View, "view")});
    root.Dependencies.insert({"c", Leaf(FeatureTypes::Markup, "markup")});

    std::stringstream stream;
    const std::string report = root.Serialize(stream);
    EXPECT_NE(report.find("Files v6.1 id: 0f8fad5b-d9cb-469f-a165-70867728950e/v7c9e6679"), std::string::npos)
        << report;
    // The counts cover what the root holds directly: the two sketches inside the folder are not
    // among the 3 containers.
    EXPECT_NE(report.find("2 files, 1 previews, 3 containers"), std::string::npos) << report;

    const auto back = SerializationContainer::Parse(stream);
    ASSERT_TRUE(back.Info);
    EXPECT_EQ(*back.Info, *root.Info);
    EXPECT_EQ(back.Info->CreatedDate.Kind(), core::DateTimeKind::Utc);
    EXPECT_EQ(back.Content, "{}");
    EXPECT_EQ(Keys(back.Dependencies), (std::vector<std::string>{"b", "A", "c"}));
    EXPECT_EQ(Keys(back.FileDependencies), (std::vector<std::string>{"Zeta.pdf", "alpha.txt"}));
    EXPECT_EQ(back.FileDependencies.at("ZETA.PDF"), Bytes("%PDF-1.4 zeta"));
    EXPECT_TRUE(back.FileDependencies.at("alpha.txt").empty());
    EXPECT_EQ(back.PreviewFiles.at("Default.JPG"), Bytes("\xff\xd8\xff jpeg"));

    const auto& inner = *back.Dependencies.at("B");
    EXPECT_EQ(inner.Info->FeatureType, FeatureTypes::Folder);
    EXPECT_EQ(Keys(inner.Dependencies), (std::vector<std::string>{"Sketch", "Sketch(1)"}));
    EXPECT_EQ(inner.Dependencies.at("sketch(1)")->Content, "{\"name\":\"second\"}");
    // The stored name has a small a-umlaut (C3 A4) and the lookup a capital one (C3 84), so case
    // must be folded beyond ASCII. The slashes are part of the key.
    EXPECT_EQ(inner.FileDependencies.at("SUB/DIR/N\xc3\x84ME.BIN"), Bytes(std::string("\0\1\2", 3)));
    EXPECT_EQ(back.Dependencies.at("a")->Info->Name, "view");
}

// An empty content counts as present: Serialize accepts it, and it comes back as an empty string
// and not as a missing value.
TEST(SerializationContainerTest, EmptyContentAndNoNameRoundTrip) {
    SerializationContainer c;
    c.Info = Metadata{};
    c.Content = "";
    const auto back = SerializationContainer::Parse(Serialize(c));
    EXPECT_EQ(back.Content, "");
    EXPECT_EQ(back.Info->Name, "");
    EXPECT_TRUE(back.Info->Identifier.IsEmpty());
}

// Only an info.json at the root counts, so the one under sub/ does not help. The error type tells
// a readable zip that is no container (ArgumentError) from bytes that are no zip (FormatError).
TEST(SerializationContainerTest, ArchiveWithoutInfoAtItsRootIsAnInvalidContainer) {
    ZipArchiveWriter zip;
    zip.Add("content.json", std::string_view("{}"));
    zip.Add("sub/info.json", std::string_view(kInfoJson));
    const auto bytes = zip.Finish();
    try {
        SerializationContainer::Parse(bytes);
        FAIL() << "parsed";
    } catch (const base::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid container format");
    }
    // So is an empty archive.
    EXPECT_THROW(SerializationContainer::Parse(ZipArchiveWriter().Finish()), base::ArgumentError);
    // Bytes that are no archive at all are unreadable data.
    EXPECT_THROW(SerializationContainer::Parse(Bytes("not a zip")), base::FormatError);
}

// Each step removes one cause before the next is tried: first Info is missing, then Content, and
// at last the root is complete and only the nested container lacks its Content.
TEST(SerializationContainerTest, SerializeNeedsInfoAndContentEverywhere) {
    SerializationContainer c;
    c.Content = "{}";
    EXPECT_THROW(Serialize(c), base::ArgumentNullError);
    c.Info = Metadata{};
    c.Content.reset();
    EXPECT_THROW(Serialize(c), base::ArgumentNullError);
    c.Content = "{}";
    auto nested = std::make_shared<SerializationContainer>();
    nested->Info = Metadata{};
    c.Dependencies.insert({"n", nested});
    EXPECT_THROW(Serialize(c), base::ArgumentNullError);
}

TEST(SerializationContainerTest, SerializeRefusesNamesThatCouldNotBeReadBack) {
    // The names come after the prefix files/, so the empty one and dir/ would give entries that
    // end in a slash like folders, which Parse leaves out. The others climb out of the folder or
    // are absolute.
    for (const std::string name : {"", "../x", "a/../../x", "/etc/passwd", "C:\\x", "dir/"}) {
        SerializationContainer c;
        c.Info = Metadata{};
        c.Content = "{}";
        c.FileDependencies.insert({name, Bytes("x")});
        EXPECT_THROW(Serialize(c), base::ArgumentError) << name;
    }
}

// Archives that try to leave the folder they would be unpacked to, or point elsewhere.
TEST(SerializationContainerTest, UnsafeEntryNamesAndLinksAreRefused) {
    // Covers both kinds of slash, a drive letter, and paths whose climb shows only when the parts
    // are counted: previews/a/../../../b goes down two levels and up three.
    for (const std::string name :
         {"files/../../evil.txt", "../info.json", "/abs/path", "\\windows\\x", "files\\..\\..\\evil",
          "C:/evil", "files//etc/passwd", "containers/..", "previews/a/../../../b"}) {
        RawZip zip;
        zip.Add("info.json", kInfoJson);
        zip.Add(name, "boom");
        EXPECT_THROW(SerializationContainer::Parse(zip.Finish()), base::FormatError) << name;
    }

    RawZip zip;
    zip.Add("info.json", kInfoJson);
    const auto link = zip.Add("files/link", "/etc/passwd");
    // The upper 16 bits of the external attributes hold the Unix mode. Octal 0120777 is a symbolic
    // link with all permissions, and the entry's data is then its target.
    zip_file_set_external_attributes(zip.archive, link, 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    EXPECT_THROW(SerializationContainer::Parse(zip.Finish()), base::FormatError);
}

// Patches every local and central header of the entry `name`: the stored name or the declared size.
void PatchHeaders(std::vector<std::uint8_t>& zip, const std::string& name, const std::string* newName,
                  const std::uint32_t* newSize) {
    // The scan goes byte by byte and finds headers by their signature, so the name is compared as
    // well before anything is changed; a chance signature in compressed data should not be taken
    // for a header. 46 is the fixed length of a central header, the longer of the two kinds.
    for (std::size_t i = 0; i + 46 < zip.size(); ++i) {
        const bool local = zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 3 && zip[i + 3] == 4;
        const bool central = zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2;
        if (!local && !central) {
            continue;
        }
        const std::size_t nameOffset = i + (local ? 30 : 46);
        // Two bytes, the low one first: for files/b they are 7 and 0.
        const std::size_t nameLength = zip[i + (local ? 26 : 28)] | (zip[i + (local ? 27 : 29)] << 8);
        if (nameLength != name.size() || nameOffset + nameLength > zip.size() ||
            std::string(zip.begin() + nameOffset, zip.begin() + nameOffset + nameLength) != name) {
            continue;
        }
        if (newName != nullptr) {
            // The length field is left alone, so the new name must be as long as the old one, as
            // files/a is for files/b.
            std::copy(newName->begin(), newName->end(), zip.begin() + nameOffset);
        }
        if (newSize != nullptr) {
            const std::size_t sizeOffset = i + (local ? 22 : 24);
            for (int b = 0; b < 4; ++b) {
                // Little-endian: 900,000,000 is 0x35A4E900 and is written as 00 E9 A4 35. The
                // compressed size and the checksum stay as they were.
                zip[sizeOffset + b] = static_cast<std::uint8_t>(*newSize >> (8 * b));
            }
        }
    }
}

TEST(SerializationContainerTest, DuplicateNamesAreRefused) {
    {
        RawZip zip;
        zip.Add("info.json", kInfoJson);
        zip.Add("files/a", "1");
        zip.Add("files/b", "2");
        auto bytes = zip.Finish();
        const std::string a = "files/a";
        // libzip refuses to add a second entry under a name already in the archive, so the
        // duplicate is made afterwards by renaming files/b in the finished bytes.
        PatchHeaders(bytes, "files/b", &a, nullptr);
        EXPECT_THROW(SerializationContainer::Parse(bytes), base::FormatError);
    }
    {
        // Different in the archive, the same key in a map that ignores case.
        RawZip zip;
        zip.Add("info.json", kInfoJson);
        zip.Add("containers/Sketch", "x");
        zip.Add("files/Report.PDF", "1");
        zip.Add("files/report.pdf", "2");
        EXPECT_THROW(SerializationContainer::Parse(zip.Finish()), base::FormatError);
    }
}

TEST(SerializationContainerTest, ExpansionBeyondTheLimitsIsRefused) {
    // Deflate shrinks zeros by about 1000 to 1, so 8 MiB become a few kilobytes: a small archive
    // whose expansion lies above the 4 MiB limit set below. With the default limits the same bytes
    // read whole.
    const std::string zeros(8 << 20, '\0');
    RawZip zip;
    zip.Add("info.json", kInfoJson);
    zip.Add("files/zeros", zeros);
    auto bomb = zip.Finish();
    ASSERT_LT(bomb.size(), 64u << 10);

    ContainerReadLimits small;
    small.Zip.MaxTotalUncompressedBytes = 4 << 20;
    EXPECT_THROW(SerializationContainer::Parse(bomb, small), base::FormatError);
    EXPECT_EQ(SerializationContainer::Parse(bomb).FileDependencies.at("zeros").size(), zeros.size());

    // A header that understates the size does not let more through than it declares.
    const std::uint32_t lie = 100;
    // The data still inflates to 8 MiB while both headers now say 100 bytes.
    PatchHeaders(bomb, "files/zeros", nullptr, &lie);
    EXPECT_THROW(SerializationContainer::Parse(bomb), base::FormatError);

    // Nor does one that overstates it get more than the data holds (or memory for what it claims).
    const std::uint32_t boast = 900'000'000;
    PatchHeaders(bomb, "files/zeros", nullptr, &boast);
    EXPECT_THROW(SerializationContainer::Parse(bomb), base::FormatError);

    ContainerReadLimits fewEntries;
    fewEntries.Zip.MaxEntries = 1;
    EXPECT_THROW(SerializationContainer::Parse(bomb, fewEntries), base::FormatError);
}

TEST(SerializationContainerTest, WhiteSpaceOutsideStringsIsSqueezedAsTheContentIsRead) {
    struct Case {
        std::string stored;
        std::string read;
    };
    // In the first case a line break with two spaces becomes the line break, two tabs become one,
    // and \r\n with two spaces becomes \r. The spaces around the escaped quote stay, since that
    // quote does not end the string.
    const std::vector<Case> cases = {
        {"{\n  \"a\" : [ 1,\t\t2 ],\r\n  \"b\":\"x  \\\"  y\"\n}\n",
         "{\n\"a\" : [ 1,\t2 ],\r\"b\":\"x  \\\"  y\"\n}\n"},
        // A text that is no JSON keeps its tokens apart.
        {"tru   e", "tru e"},
        {"\"unclosed   string", "\"unclosed   string"},
        {"", ""},
    };
    for (const auto& c : cases) {
        RawZip zip;
        zip.Add("info.json", kInfoJson);
        zip.Add("content.json", c.stored);
        EXPECT_EQ(SerializationContainer::Parse(zip.Finish()).Content, c.read) << c.stored;
    }

    RawZip zip;
    zip.Add("info.json", kInfoJson);
    // 5004 bytes, all but four of them inside a string, where nothing is squeezed, so the text
    // stays above 4096.
    zip.Add("content.json", "[\"" + std::string(5000, 'x') + "\"]");
    ContainerReadLimits small;
    small.MaxContentBytes = 4096;
    try {
        SerializationContainer::Parse(zip.Finish(), small);
        ADD_FAILURE() << "a content above the limit was read";
    } catch (const base::FormatError& e) {
        EXPECT_STREQ(e.what(), "The container content is larger than 4096 bytes");
    }
}

// The 300 MB of spaces exceed the default MaxContentBytes (256 MiB, about 268 MB), yet the text is
// read, because the limit counts what is kept. The memory bound fails if the whole text is held at
// once before it is squeezed.
TEST(SerializationContainerTest, AContentOfHundredsOfMegabytesOfSpacesCostsNoMemory) {
#if defined(QZR_TEST_SANITIZED)
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#else
    std::vector<std::uint8_t> bytes;
    {
        // The padded text and the writer are gone at the end of this block, before the peak is
        // reset, so their memory is not charged to Parse.
        std::string padded = "{\"Drawings\":" + std::string(300'000'000, ' ') + "[]}";
        ZipArchiveWriter writer(9);
        writer.Add("info.json", kInfoJson);
        writer.Add("content.json", padded);
        bytes = writer.Finish();
    }
    ASSERT_LT(bytes.size(), 1u << 20);
    testing::ResetPeakMemory();
    const std::int64_t before = testing::PeakKilobytes();
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    const SerializationContainer read = SerializationContainer::Parse(stream);
    // Before, the inflated text was held twice over and more: 1.3 GB.
    EXPECT_LT(testing::PeakKilobytes() - before, 32 * 1024);
    ASSERT_TRUE(read.Content);
    ASSERT_LT(read.Content->size(), 64u);
    // The run of spaces is kept as its first one, which leaves 16 bytes.
    EXPECT_EQ(*read.Content, "{\"Drawings\": []}");
#endif
}

// Damaged archives either read or fail with one of our errors; nothing else may happen to them.
TEST(SerializationContainerTest, DamagedArchivesFailCleanly) {
    SerializationContainer root;
    root.Info = Info(FeatureTypes::Files, "Project");
    root.Content = "{}";
    root.FileDependencies.insert({"a.txt", Bytes("some text that deflates somewhat, some text")});
    root.Dependencies.insert({"inner", Leaf(FeatureTypes::Sketch, "inner")});
    const auto bytes = Serialize(root);
    std::uint32_t seed = 99;
    int failures = 0;
    // An exception other than a base::Error leaves the loop and fails the test; a round that reads
    // is as good as one that throws. The fixed seed gives the same damage in each run.
    for (int round = 0; round < 500; ++round) {
        auto damaged = bytes;
        for (int flips = 0; flips < 2; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            // The mask lies between 1 and 255 and is never 0, so each flip changes its byte: a top
            // byte of 255 gives 1, one of 254 gives 255.
            damaged[seed % damaged.size()] ^= static_cast<std::uint8_t>(1 + (seed >> 24) % 255);
        }
        try {
            SerializationContainer::Parse(damaged);
        } catch (const base::Error&) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST(SerializationContainerTest, NestedContainersShareOneBudgetAndAreBoundedInDepth) {
    // Wraps a leaf in `levels` further containers. chain(5) thus has five levels below the
    // outermost one, just what a MaxNestingDepth of 5 admits, and chain(6) has one too many.
    auto chain = [](int levels) {
        auto c = Leaf(FeatureTypes::Folder, "level");
        for (int i = 0; i < levels; ++i) {
            auto outer = Leaf(FeatureTypes::Folder, "level");
            outer->Dependencies.insert({"inner", c});
            c = outer;
        }
        return Serialize(*c);
    };
    ContainerReadLimits limits;
    limits.MaxNestingDepth = 5;
    EXPECT_NO_THROW(SerializationContainer::Parse(chain(5), limits));
    EXPECT_THROW(SerializationContainer::Parse(chain(6), limits), base::FormatError);

    // Ten nested containers of 1 MiB each: each one is within the limit, together they are not.
    SerializationContainer root;
    root.Info = Metadata{};
    root.Content = "{}";
    for (int i = 0; i < 10; ++i) {
        auto nested = Leaf(FeatureTypes::Sketch, "s");
        nested->FileDependencies.insert({"blob", std::vector<std::uint8_t>(1 << 20, 7)});
        root.Dependencies.insert({"s" + std::to_string(i), nested});
    }
    // Ten nested containers draw at most 10 MiB of base, less than the pool of 16 MiB, so the
    // proportion rule does not come into play. What stops the read is the total of 5 MiB, and that
    // refuses the whole file.
    limits.Zip.MaxTotalUncompressedBytes = 5 << 20;
    EXPECT_THROW(SerializationContainer::Parse(Serialize(root), limits), base::FormatError);
}

}  // namespace
}  // namespace qzr::shared

namespace qzr::shared {
namespace {

// A container whose content is `bytes` bytes of "{}," : a few kilobytes once deflated, and a few hundred
// bytes once its archive is deflated again as a nested container.
std::shared_ptr<SerializationContainer> Swelling(const std::string& name, std::size_t bytes) {
    auto c = Leaf(FeatureTypes::View, name);
    std::string content = "[";
    content.reserve(bytes + 4);
    // For 6 bytes the loop stops at "[{},{}," with 7 characters, and the ending makes it
    // "[{},{},{}]" with 10. The array stays valid JSON and has no white space, so reading does not
    // shorten it.
    while (content.size() < bytes) {
        content += "{},";
    }
    content += "{}]";
    c->Content = std::move(content);
    return c;
}

// Bytes that deflate does not shrink.
std::vector<std::uint8_t> Noise(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t seed = 12345;
    for (auto& b : bytes) {
        // Only the top byte is used, since the low bits of this kind of generator repeat after
        // short cycles, which deflate would find.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

TEST(SerializationContainerTest, ANestedContainerThatSwellsOutOfProportionIsKeptAsStoredAndTheRestRead) {
    SerializationContainer root;
    root.Info = Info(FeatureTypes::Files, "project");
    root.Content = "{}";
    root.Dependencies.insert({"Before", Leaf(FeatureTypes::Comment, "Before")});
    // Stored, it takes so few bytes that its allowance stays near the 1 MiB base, far below 24
    // MiB. Pictures may expand to 256 times its roughly 6 MiB and passes easily.
    root.Dependencies.insert({"View 1", Swelling("View 1", 24u << 20)});
    // Large, but no larger than what it takes in the file.
    auto pictures = Leaf(FeatureTypes::Screenshot, "Pictures");
    pictures->PreviewFiles.insert({"default.jpg", Noise(6u << 20)});
    root.Dependencies.insert({"Pictures", pictures});
    const auto stored = Serialize(root);
    ASSERT_LT(stored.size(), (6u << 20) + (64u << 10));

    const auto read = SerializationContainer::Parse(stored);
    // The refused container keeps its place in the order, between its neighbours.
    ASSERT_EQ(Keys(read.Dependencies), (std::vector<std::string>{"Before", "View 1", "Pictures"}));
    EXPECT_EQ(read.Dependencies.at("Before")->Content, Leaf(FeatureTypes::Comment, "Before")->Content);
    EXPECT_EQ(read.Dependencies.at("Pictures")->PreviewFiles.at("default.jpg").size(), 6u << 20);
    const auto& refused = *read.Dependencies.at("View 1");
    ASSERT_TRUE(refused.RefusedArchive.has_value());
    EXPECT_FALSE(refused.Info.has_value());
    EXPECT_FALSE(refused.Content.has_value());
    EXPECT_NE(refused.RefusedCause.find("\"View 1\""), std::string::npos) << refused.RefusedCause;
    EXPECT_LT(refused.RefusedArchive->size(), 256u << 10);

    // Written again as it was read: the refused archive byte for byte.
    const auto again = SerializationContainer::Parse(Serialize(read));
    // A refused container has no Info and no Content, which would otherwise be an error on
    // writing; the stored archive stands in for both.
    ASSERT_TRUE(again.Dependencies.at("View 1")->RefusedArchive.has_value());
    EXPECT_EQ(*again.Dependencies.at("View 1")->RefusedArchive, *refused.RefusedArchive);
    // Taken out and opened as a file of its own, it reads whole.
    EXPECT_EQ(SerializationContainer::Parse(*refused.RefusedArchive).Content->size(),
              Swelling("View 1", 24u << 20)->Content->size());
}

TEST(SerializationContainerTest, ManySmallNestedContainersShareOneBaseAmongThemAll) {
    // Each swells to a little less than the base alone would let it, beyond its bytes per stored byte;
    // together they may not.
    SerializationContainer root;
    root.Info = Info(FeatureTypes::Files, "project");
    root.Content = "{}";
    for (int i = 0; i < 40; ++i) {
        const std::string name = "View " + std::to_string(i);
        // Each content is about 0.88 MiB, below the 1 MiB base, so one of them alone would be
        // read.
        root.Dependencies.insert({name, Swelling(name, 900u << 10)});
    }
    const auto read = SerializationContainer::Parse(Serialize(root));
    std::size_t refused = 0;
    for (const auto& [name, nested] : read.Dependencies) {
        refused += nested->RefusedArchive ? 1 : 0;
    }
    // 16 MiB of base for all of them: about 18 read, the rest kept as stored.
    EXPECT_GT(refused, 15u);
    // Of 40, the two bounds allow 16 to 24 refused and so also 16 to 24 read. 16 MiB divided by
    // 900 KiB gives 18.2, and the bytes per stored byte add a little.
    EXPECT_LT(refused, 25u);
    // The pool is used up in entry order, so the first container is read and the last one is not.
    EXPECT_FALSE(read.Dependencies.at("View 0")->RefusedArchive.has_value());
    EXPECT_TRUE(read.Dependencies.at("View 39")->RefusedArchive.has_value());
}

TEST(SerializationContainerTest, AContainerNestedInANestedOneIsRefusedAloneAndItsHolderRead) {
    auto middle = Leaf(FeatureTypes::Folder, "middle");
    // Even the whole allowance of middle, 1 MiB plus 256 times its stored 64 KiB or so, comes to
    // about 17 MiB, so the 24 MiB of inner are too much in either case.
    middle->Dependencies.insert({"inner", Swelling("inner", 24u << 20)});
    middle->FileDependencies.insert({"noise", Noise(64u << 10)});
    SerializationContainer root;
    root.Info = Info(FeatureTypes::Files, "project");
    root.Content = "{}";
    root.Dependencies.insert({"middle", middle});
    const auto read = SerializationContainer::Parse(Serialize(root));
    const auto& readMiddle = *read.Dependencies.at("middle");
    // The refusal stops at inner: its holder has its Info and its files as usual.
    ASSERT_TRUE(readMiddle.Info.has_value());
    EXPECT_EQ(readMiddle.FileDependencies.at("noise").size(), 64u << 10);
    EXPECT_TRUE(readMiddle.Dependencies.at("inner")->RefusedArchive.has_value());
}

}  // namespace
}  // namespace qzr::shared
