/*
 * Covers address parsing, address creation, the path helpers and the project path comparer, which
 * all depend on the same canonical address form. Tables hold the written form beside the expected
 * one, and the loops print the input when a row fails. Some expectations hold just where the
 * folder separator is "/", because file addresses then compare with regard to case. No test
 * touches the disk; the paths are plain text.
 */
#include "shared/uri/PathHelper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Errors.h"
#include "shared/collections/ProjectPathComparer.h"
#include "shared/uri/Uri.h"
#include "shared/uri/UriFactory.h"

namespace qzr::shared {
namespace {

// When absolute is nullptr the text must be refused, and local is not looked at.
struct UriCase {
    const char* text;
    const char* absolute;  // nullptr: no address
    const char* local;
};

TEST(UriTest, ParsesTheFormsPeopleWriteIntoOneCanonicalAddress) {
    // Scheme and host are lowered while the path keeps its case, and the default port 80 is
    // dropped but 8443 stays. In a plain path "#" and "?" belong to the name and are escaped; in
    // an http address they begin the fragment and the query. An existing "%23" is not escaped
    // again, and ".." cannot climb above the drive: "C:\..\..\x" gives "C:/x".
    const UriCase cases[] = {
        {"/home/anna/Models/Plant A", "file:///home/anna/Models/Plant%20A", "/home/anna/Models/Plant A"},
        {"C:\\Models\\Plant\\", "file:///C:/Models/Plant/", "C:/Models/Plant/"},
        {"c:/a/../b", "file:///c:/b", "c:/b"},
        {"C:\\..\\..\\x", "file:///C:/x", "C:/x"},
        {"\\\\Server\\share\\plant", "file://server/share/plant", "//server/share/plant"},
        {"file://server/share/plant", "file://server/share/plant", "//server/share/plant"},
        {"file:///C:/x/./y", "file:///C:/x/y", "C:/x/y"},
        {"file://C:/x", "file:///C:/x", "C:/x"},
        {"FILE:/tmp/x", "file:///tmp/x", "/tmp/x"},
        {"HTTP://Example.COM:80/A/b/../c?q=1&r=a b#Top", "http://example.com/A/c?q=1&r=a%20b#Top", "/A/c"},
        {"https://host:8443", "https://host:8443/", "/"},
        {"https://host\\models\\a", "https://host/models/a", "/models/a"},
        {"http://user@host/x", "http://user@host/x", "/x"},
        {"/tmp/a#b?c", "file:///tmp/a%23b%3Fc", "/tmp/a#b?c"},
        {"/tmp/%23x", "file:///tmp/%23x", "/tmp/#x"},
        {"/tmp/Grün", "file:///tmp/Gr%C3%BCn", "/tmp/Grün"},
        {"mailto:someone@example.com", "mailto:someone@example.com", "someone@example.com"},
        {"  /tmp/x  ", "file:///tmp/x", "/tmp/x"},
        {"", nullptr, nullptr},
        {"   ", nullptr, nullptr},
        {"models/plant", nullptr, nullptr},
        {"plant", nullptr, nullptr},
        {"http://", nullptr, nullptr},
        {"http://host:99999/", nullptr, nullptr},
        {"http://ho st/", nullptr, nullptr},
        {"1http://x", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto uri = Uri::TryParse(c.text);
        if (c.absolute == nullptr) {
            EXPECT_FALSE(uri.has_value()) << c.text;
            // Both entry points must agree: where TryParse gives nothing, Parse throws.
            EXPECT_THROW(Uri::Parse(c.text), base::FormatError) << c.text;
            continue;
        }
        // Stops the test before an empty optional is read below.
        ASSERT_TRUE(uri.has_value()) << c.text;
        EXPECT_EQ(uri->AbsoluteUri(), c.absolute) << c.text;
        EXPECT_EQ(uri->LocalPath(), c.local) << c.text;
        // The canonical form reads back as itself.
        EXPECT_EQ(Uri::Parse(uri->AbsoluteUri()).AbsoluteUri(), c.absolute) << c.text;
    }
}

TEST(UriTest, UnescapeDecodesValidUtf8AndLeavesEverythingElse) {
    // A "+" stays a plus; it does not stand for a space here.
    EXPECT_EQ(Uri::UnescapeDataString("a%20b+c"), "a b+c");
    EXPECT_EQ(Uri::UnescapeDataString("%C3%BC%3D"), "ü=");
    EXPECT_EQ(Uri::UnescapeDataString("100%"), "100%");
    // "zz" are no hex digits and "%4" has one digit too few, so both stay as written.
    EXPECT_EQ(Uri::UnescapeDataString("%zz%4"), "%zz%4");
    EXPECT_EQ(Uri::UnescapeDataString("%FF%41"), "%FFA");  // a byte that starts no character stays escaped
    // C3 opens a two-byte character whose second byte is absent, so the escape stays.
    EXPECT_EQ(Uri::UnescapeDataString("%C3"), "%C3");
}

TEST(UriFactoryTest, CreateEscapesHashesOnRequestAndReadsSharesAsFiles) {
    EXPECT_EQ(UriFactory::Create("/tmp/a#b", true).AbsoluteUri(), "file:///tmp/a%23b");
    // With the flag off "#" starts the fragment, which is returned with its "#"; with it on, the
    // same text becomes part of the path.
    EXPECT_EQ(UriFactory::Create("http://h/p#frag", false).Fragment(), "#frag");
    EXPECT_EQ(UriFactory::Create("http://h/p#frag", true).AbsoluteUri(), "http://h/p%23frag");
    EXPECT_EQ(UriFactory::Create("//server/share/x", false).AbsoluteUri(), "file://server/share/x");
    EXPECT_THROW(UriFactory::Create("relative/path", false), base::FormatError);

    std::optional<Uri> uri;
    EXPECT_TRUE(UriFactory::TryCreate("https://x/y", UriKind::Absolute, uri));
    EXPECT_EQ(uri->Host(), "x");
    // The optional still holds the https address from the call above, so this also shows that a
    // failure clears it.
    EXPECT_FALSE(UriFactory::TryCreate("y/z", UriKind::Absolute, uri));
    EXPECT_FALSE(uri.has_value());
}

TEST(PathHelperTest, AddUriProtocol) {
    // The prefix is recognised in any case but not rewritten, and "#" is escaped even in a web
    // address.
    EXPECT_EQ(PathHelper::AddUriProtocol("HTTPS://host/a#1"), "HTTPS://host/a%231");
    EXPECT_EQ(PathHelper::AddUriProtocol("file:///tmp/x"), "file:///tmp/x");
    EXPECT_EQ(PathHelper::AddUriProtocol("\\\\server\\share"), "file://server\\share");
    EXPECT_EQ(PathHelper::AddUriProtocol("/home/x"), "file:///home/x");
    EXPECT_EQ(PathHelper::AddUriProtocol("C:\\Models"), "file:///C:\\Models");
    // Just http, https and file count as schemes here, so any other text is treated as a path.
    EXPECT_EQ(PathHelper::AddUriProtocol("ftp://x"), "file:///ftp://x");
}

TEST(PathHelperTest, AbsoluteAndUserFriendlyForms) {
    struct Case {
        const char* path;
        PathType type;
        const char* absolute;
        const char* friendly;
    };
    // The same trailing slashes end differently by type: a folder is left with one, a file address
    // keeps "//". Relative and empty texts are no addresses and come back unchanged from both
    // methods.
    const Case cases[] = {
        {"/home/anna/models", PathType::Folder, "file:///home/anna/models/", "/home/anna/models/"},
        {"/home/anna/models///", PathType::Folder, "file:///home/anna/models/", "/home/anna/models/"},
        {"/home/anna/a b.xlsx", PathType::File, "file:///home/anna/a%20b.xlsx", "/home/anna/a b.xlsx"},
        {"C:\\Models\\PlantA", PathType::Folder, "file:///C:/Models/PlantA/", "C:/Models/PlantA/"},
        {"//server/share/plant", PathType::Folder, "file://server/share/plant/", "//server/share/plant/"},
        {"https://host/models/a", PathType::Folder, "https://host/models/a/", "https://host/models/a/"},
        {"https://host/models/a//", PathType::File, "https://host/models/a//", "https://host/models/a//"},
        {"https://host/doc.pdf", PathType::File, "https://host/doc.pdf", "https://host/doc.pdf"},
        {"relative/folder", PathType::Folder, "relative/folder", "relative/folder"},
        {"", PathType::File, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathHelper::ConvertPathToAbsolutePath(c.path, c.type), c.absolute) << c.path;
        EXPECT_EQ(PathHelper::ConvertPathToUserFriendlyPath(c.path, c.type), c.friendly) << c.path;
    }
}

TEST(PathHelperTest, PathEqualityAndTheProjectPathComparer) {
    // As a folder the missing slash is added before comparing; as a file, two lines below, the
    // same pair differs.
    EXPECT_TRUE(PathHelper::ArePathsEqual("/models/a", "file:///models/a/", PathType::Folder));
    EXPECT_TRUE(PathHelper::ArePathsEqual("/models/x/../a", "/models/a//", PathType::Folder));
    EXPECT_FALSE(PathHelper::ArePathsEqual("/models/a", "file:///models/a/", PathType::File));
    // This system's folder separator is "/": file addresses keep their case.
    EXPECT_FALSE(PathHelper::ArePathsEqual("/Models/A", "/models/a", PathType::Folder));
    // Scheme and host ignore case on every system; the path is already the same in both.
    EXPECT_TRUE(PathHelper::ArePathsEqual("HTTP://HOST/a", "http://host/a/", PathType::Folder));
    // Neither text is an address, so they are compared as written.
    EXPECT_TRUE(PathHelper::ArePathsEqual("plant", "plant", PathType::Folder));
    EXPECT_FALSE(PathHelper::ArePathsEqual("plant", "/plant", PathType::Folder));

    const ProjectPathComparer comparer;
    EXPECT_TRUE(comparer.Equals("C:\\Models\\A", "file:///C:/Models/A/"));
    // Equal paths need equal hashes, or a hashed container would not find one by the other's
    // spelling.
    EXPECT_EQ(comparer.GetHashCode("C:\\Models\\A"), comparer.GetHashCode("file:///C:/Models/A/"));
    // The hash ignores case. Paths that differ in case may share a hash without being equal.
    EXPECT_EQ(comparer.GetHashCode("/Models/A"), comparer.GetHashCode("/models/a"));
}

TEST(PathHelperTest, NamesJoinedToAFolderMustStayInside) {
    struct Case {
        const char* name;
        bool safe;
    };
    // The rows reach each kind of refusal: ".." in plain, padded and escaped form and behind
    // either separator, absolute paths, drives, schemes, blank names and a control character.
    // "a..b.txt" shows that two dots inside a name are allowed.
    const Case cases[] = {
        {"colors.txt", true},
        {"sub/colors.txt", true},
        {"a..b.txt", true},
        {"..", false},
        {"../secret", false},
        {"sub/../../x", false},
        {"sub\\..\\..\\x", false},
        {"%2e%2e/x", false},
        {"/etc/passwd", false},
        {"\\\\server\\x", false},
        {"C:\\x", false},
        {"http://host/x", false},
        {"file:///etc", false},
        {"", false},
        {"  ", false},
        {"a\nb", false},
        {" .. /x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathHelper::IsSafeRelativePath(c.name), c.safe) << c.name;
    }
    // A folder that already ends in a separator gets no second one, so both spellings give the
    // same path.
    EXPECT_EQ(PathHelper::CombineSafe("Data/colorfiles/", "a.txt"), "Data/colorfiles/a.txt");
    EXPECT_EQ(PathHelper::CombineSafe("Data/colorfiles", "a.txt"), "Data/colorfiles/a.txt");
    EXPECT_THROW(PathHelper::CombineSafe("Data/colorfiles", "../../x"), base::ArgumentError);
}

}  // namespace
}  // namespace qzr::shared
