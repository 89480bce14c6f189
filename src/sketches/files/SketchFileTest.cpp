/*
 * These tests pin the sketch file format from both sides: what CreateSketchContainer writes is
 * checked with command-line programs, and what ReadSketchFile accepts, repairs or refuses is
 * checked on built inputs. The helpers at the top make bytes, an OBJ text and a small model, and
 * the tests below share them. Old versions run through ReadSketchFile, then CheckVersion, then
 * FixLoadedSketch, and the repair is made in the model itself, so the order matters. Refusals are
 * compared by a part of their message, which makes the wording of the errors part of what is
 * tested.
 */
#include "sketches/files/SketchFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/json/JsonSerializerSettings.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shared/containers/ZipArchiveWriter.h"
#include "shared/images/ImageCodec.h"
#include "sketches/importing/ObjImporter.h"
#include "testing/base/RunCommand.h"
#include "testing/core/TempFolder.h"

namespace qzr::sketches::files {
namespace {

using core::OrderedJson;
using qzr::testing::CommandOutput;
using qzr::testing::RunCommand;
using qzr::testing::TempFolder;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A file that cannot be opened gives an empty vector, not an error, so a caller sees the fault
// only in what it does with the bytes.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so another program can read
// the file as soon as this returns.
void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One triangle with the corners (0, 0, 0), (2, 0, 0) and (0, 3, 0). Its largest coordinates, 2, 3
// and 0, are the maximum point that assimp has to report in the zip test.
std::string ObjText() {
    importing::ObjMesh mesh;
    mesh.Vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
    mesh.Triangles = {0, 1, 2};
    std::ostringstream out;
    importing::ObjWriter(out, "Sketch").Write(mesh);
    return out.str();
}

// CameraRotation is left unset so that the written file must hold null for it. The GUID is fixed,
// so two calls give models that compare equal in HiddenObjects.
SketchModel TwoItemModel() {
    SketchModel model;
    model.ApplicationVersion = "9.1.0";
    model.CameraPosition = {1.5, 2, 3};
    model.SketchViewCreateCounter = 4;
    model.SketchItems.push_back(OrderedJson::parse(R"({"Type": 100, "Name": "Cube", "LengthX": 1.0})"));
    // The Path names the OBJ file that the zip test embeds; the record and the entry under files/
    // are tied together by this name alone.
    model.SketchItems.push_back(
        OrderedJson::parse(R"({"Type": 9999, "Name": "Pump", "Path": "customObj_0.obj"})"));
    model.HiddenObjects.push_back(core::Guid::Parse("0c1d2e3f-0000-4000-8000-000000000001"));
    // BoundsD takes a centre and a size: the centre (0, 0, 1) less half of (2, 2, 2) gives the
    // minimum (-1, -1, 0) that is expected below.
    model.AffectedArea.push_back(math::BoundsD(math::Vector3D(0, 0, 1), math::Vector3D(2, 2, 2)));
    return model;
}

TEST(SketchFileTest, TheWrittenFileIsAZipThatOtherProgramsRead) {
    // Asked for first, so that a missing program fails the test by its name and not as an odd
    // difference in some later output.
    for (const char* tool : {"unzip", "jq", "djpeg", "assimp"}) {
        ASSERT_FALSE(CommandOutput(std::string("command -v ") + tool).empty())
            << tool << " is not installed (scripts/setup installs it)";
    }
    shared::Image picture;
    picture.width = 8;
    picture.height = 6;
    // Four bytes a pixel for 8 by 6 pixels, 192 bytes in all, as the encoder reads RGBA.
    picture.rgba.assign(8 * 6 * 4, 200);
    const auto jpeg = shared::ImageCodec::EncodeJpeg(picture, 90);
    const auto identifier = core::Guid::Parse("11111111-2222-4333-8444-555555555555");
    // The same name is given twice on purpose. The listing below must show it once, and assimp
    // must find the triangle in it, which holds only if the later bytes win over "stale".
    const auto container =
        CreateSketchContainer(TwoItemModel(), jpeg, "Pumps", identifier,
                              {{"customObj_0.obj", Bytes("stale")}, {"customObj_0.obj", Bytes(ObjText())}});
    std::vector<std::uint8_t> bytes;
    container.Serialize(bytes);

    TempFolder folder("qzr-sketch-file-");
    const auto file = folder / "Pumps.qzrsk";
    WriteAll(file, bytes);
    // Single quotes keep the shell from splitting the path; they work as long as the temporary
    // folder's name holds no single quote itself.
    const std::string path = "'" + file.string() + "'";
    int status = 0;
    const auto test = RunCommand("unzip -t " + path, status);
    EXPECT_EQ(status, 0) << test;
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    // The names come in the order in which the archive lists them, so this pins the order of the
    // entries as well as their names.
    const auto names = CommandOutput("unzip -Z1 " + path);
    EXPECT_EQ(names, "info.json\ncontent.json\nfiles/customObj_0.obj\npreviews/default.jpg\n");

    EXPECT_EQ(CommandOutput("unzip -p " + path +
                            " info.json | jq -c '[.FeatureType, .MajorVersion, "
                            ".MinorVersion, .Name, .Identifier]'"),
              "[1,6,1,\"Pumps\",\"11111111-2222-4333-8444-555555555555\"]\n");
    // With keys_unsorted jq leaves the keys in file order; plain keys would sort them and hide a
    // change of order.
    EXPECT_EQ(
        CommandOutput("unzip -p " + path + " content.json | jq -c 'keys_unsorted'"),
        "[\"FileVersionMajor\",\"FileVersionMinor\",\"ApplicationVersion\",\"CameraEulerRotation\","
        "\"CameraRotation\",\"CameraPosition\",\"CameraTarget\",\"SketchViewCreateCounter\",\"SketchItems\","
        "\"HiddenObjects\",\"AffectedArea\"]\n");
    // The number 2.0 is expected here as 2, so this output cannot show how it was spelled; the
    // grep further down looks at the raw text for that.
    EXPECT_EQ(
        CommandOutput("unzip -p " + path +
                      " content.json | jq -c '[.CameraRotation, .CameraPosition, "
                      ".SketchItems[1].Path, .HiddenObjects[0], .AffectedArea[0].Min]'"),
        "[null,{\"X\":1.5,\"Y\":2,\"Z\":3},\"customObj_0.obj\",\"0c1d2e3f-0000-4000-8000-000000000001\","
        "{\"X\":-1,\"Y\":-1,\"Z\":0}]\n");
    // Whole numbers keep their ".0".
    EXPECT_EQ(CommandOutput("unzip -p " + path + " content.json | grep -c '\"Y\": 2.0'"), "1\n");
    // Indented by two blanks.
    EXPECT_EQ(CommandOutput("unzip -p " + path + " content.json | sed -n 2p"),
              "  \"FileVersionMajor\": 6,\n");

    // The PNM form of a colour picture begins with P6 and that of a grey one with P5, so two bytes
    // show that the JPEG decodes and kept its colours.
    const auto image = CommandOutput("unzip -p " + path + " previews/default.jpg | djpeg -pnm | head -c 2");
    EXPECT_EQ(image, "P6");
    // The flag -o overwrites without asking; a question from unzip would leave the test waiting
    // for an answer.
    CommandOutput("cd '" + folder.Path().string() + "' && unzip -q -o Pumps.qzrsk files/customObj_0.obj");
    const auto info =
        CommandOutput("assimp info '" + (folder / "files/customObj_0.obj").string() + "' -r 2>&1");
    EXPECT_NE(info.find("Maximum point      (2.000000 3.000000 0.000000)"), std::string::npos) << info;

    // And it reads back as it was written.
    const auto read = ReadSketchFile(bytes, ".qzrsk");
    EXPECT_EQ(read.Container.Info->Name, "Pumps");
    EXPECT_EQ(read.Model.SketchItems.size(), 2U);
    EXPECT_EQ(read.Model.CameraPosition.X, 1.5);
    EXPECT_EQ(read.Model.HiddenObjects, TwoItemModel().HiddenObjects);
    // Compared byte for byte: the preview has to be stored as it was given and not encoded again.
    EXPECT_EQ(read.Container.PreviewFiles.at("default.jpg"), jpeg);
}

// Writes a sketch of an older version the way those versions stored it: a container with the version
// in its metadata and the model, or the plain model as a ".json" file.
std::vector<std::uint8_t> OldSketch(int major, int minor, const std::string& items, bool plainJson) {
    // The quaternion has lower-case keys, unlike the vectors of the other records. Its y and w of
    // 0.7071068 are the sine and cosine of 45 degrees, a turn of 90 degrees about y.
    const std::string model = "{\"FileVersionMajor\": " + std::to_string(major) +
                              ", \"FileVersionMinor\": " + std::to_string(minor) +
                              ", \"CameraRotation\": {\"x\": 0, \"y\": 0.7071068, \"z\": 0, \"w\": 0.7071068}"
                              ", \"SketchItems\": [" +
                              items + "]}";
    // There is no metadata in this form, so the version the test later finds in Container.Info
    // must have been taken from the model's own two version fields.
    if (plainJson) {
        return Bytes(model);
    }
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Sketch;
    info.MajorVersion = major;
    info.MinorVersion = minor;
    info.Name = "Old";
    container.Info = info;
    container.Content = model;
    std::vector<std::uint8_t> bytes;
    container.Serialize(bytes);
    return bytes;
}

// One record for each repair, and the test reaches them by index: 0 has the property that gains a
// prefix, 1 the place that gives the piping origin, 2 a container with a child to move, 3 a clone
// whose ShowSourceObject is false. A new record belongs at the end, or the indices shift.
const char* kOldItems =
    R"({"Type": 3001, "DynamicProperties": {"Height": "2"}},)"
    R"({"Type": 410, "Position": {"X": 1.25, "Y": 2.1, "Z": 3}},)"
    R"({"Type": 3002, "Position": {"X": 10, "Y": 20, "Z": 30},)"
    R"( "ChildItems": [{"Type": 100, "Position": {"X": 1, "Y": 2, "Z": 3}, "Rotation": {"X": -90, "Y": 0, "Z": 0}}]},)"
    R"({"Type": 9999, "Clone": true, "ShowSourceObject": false})";

// The rows stand on both sides of each limit: the prefix is for 2.0 alone, the piping origin for
// 2.0 and 2.1, the moved children for versions up to 5, the clone rule for those below 6.1. A
// later minor version such as 6.9 still loads, while 7.0 is refused.
TEST(SketchFileTest, OlderVersionsLoadWithTheirRepairsAndOthersAreRefused) {
    const struct {
        int major;
        int minor;
        bool plainJson;
        std::string refusal;  // empty: loads
        bool symbolPrefix;
        bool pipingOrigin;
        bool childrenMoved;
        bool showSourceFromClone;
    } cases[] = {
        {1, 5, false, "Files below version 2 are not supported anymore.", false, false, false, false},
        {1, 0, true, "Files below version 2 are not supported anymore.", false, false, false, false},
        {2, 0, false, "", true, true, true, true},
        {2, 0, true, "", true, true, true, true},
        {2, 1, false, "", false, true, true, true},
        {3, 4, false, "", false, false, true, true},
        {5, 9, true, "", false, false, true, true},
        {6, 0, false, "", false, false, false, true},
        {6, 1, false, "", false, false, false, false},
        {6, 9, false, "", false, false, false, false},
        {7, 0, false, "The file you are trying to load was saved with a more recent version of the Skelvane.",
         false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto label =
            std::to_string(c.major) + "." + std::to_string(c.minor) + (c.plainJson ? " json" : "");
        // The extension is passed once in capitals and once without its dot, and both must be
        // understood.
        auto file = ReadSketchFile(OldSketch(c.major, c.minor, kOldItems, c.plainJson),
                                   c.plainJson ? ".JSON" : "qzrsk");
        const auto& info = *file.Container.Info;
        EXPECT_EQ(info.FeatureType, shared::FeatureTypes::Sketch) << label;
        EXPECT_EQ(info.MajorVersion, c.major) << label;
        const auto refusal = CheckVersion(info);
        if (!c.refusal.empty()) {
            // ASSERT ends the test here when there is no refusal, because the next lines read
            // through the optional.
            ASSERT_TRUE(refusal.has_value()) << label;
            EXPECT_EQ(refusal->Message, c.refusal);
            EXPECT_EQ(refusal->Title, "Incompatible Version");
            if (c.major > 6) {
                EXPECT_EQ(refusal->Log,
                          "File was saved with a newer Version, current Version: 6.1 file version: " +
                              info.ToString());
            }
            // A refused file is not repaired, so the expectations below do not apply to it.
            continue;
        }
        ASSERT_FALSE(refusal.has_value()) << label << ": " << refusal->Message;
        const auto origin = FixLoadedSketch(file.Model, info.MajorVersion, info.MinorVersion);
        const auto& items = file.Model.SketchItems;
        // Together with the next check this shows a rename: exactly one of the two names is there,
        // before and after the repair.
        EXPECT_EQ(items[0]["DynamicProperties"].contains("Symbol Attributes/Height"), c.symbolPrefix)
            << label;
        EXPECT_EQ(items[0]["DynamicProperties"].contains("Height"), !c.symbolPrefix) << label;
        EXPECT_EQ(origin.has_value(), c.pipingOrigin) << label;
        if (origin) {
            // The origin holds floats, and 2.1 as a double is not equal to 2.1F, so the literal
            // needs its suffix.
            EXPECT_EQ(origin->y, 2.1F);
        }
        const auto& child = items[2]["ChildItems"][0];
        const auto position =
            std::vector<double>{child["Position"]["X"].get<double>(), child["Position"]["Y"].get<double>(),
                                child["Position"]["Z"].get<double>()};
        // Relative in scene axes (1, 2, 3) is (1, 3, 2) in engineering axes, added to the container's place;
        // a scene rotation of -90 + 90 about x is none.
        const std::vector<double> moved{11, 23, 32};
        const std::vector<double> kept{1, 2, 3};
        EXPECT_EQ(position, c.childrenMoved ? moved : kept) << label;
        EXPECT_NEAR(child["Rotation"]["X"].get<double>(), c.childrenMoved ? 0.0 : -90.0, 1e-4) << label;
        // The file says false and Clone is true, so true can only come from the repair.
        EXPECT_EQ(items[3]["ShowSourceObject"].get<bool>(), c.showSourceFromClone) << label;
        EXPECT_EQ(file.Model.CameraRotation.has_value(), true) << label;
    }
}

// A child whose place cannot be read is left for its own reader to refuse; the other children are
// repaired and the file still reads (found by the fuzz target).
TEST(SketchFileTest, AnUnreadableChildPlaceCostsOnlyThatChild) {
    // The first child spells its third coordinate "ZX" and so has no Z. Version 5.0 is one whose
    // children are moved, which makes the repair meet that child.
    auto file = ReadSketchFile(
        OldSketch(
            5, 0,
            R"({"Type": 3002, "Position": {"X": 10, "Y": 0, "Z": 0}, "ChildItems": [)"
            R"({"Type": 100, "Position": {"X": 1, "Y": 0, "ZX": 0}}, {"Type": 100, "Position": {"X": 1, "Y": 0, "Z": 0}}]})",
            false),
        ".qzrsk");
    EXPECT_NO_THROW(FixLoadedSketch(file.Model, 5, 0));
    const auto& children = file.Model.SketchItems[0]["ChildItems"];
    EXPECT_FALSE(children[0]["Position"].contains("Z")) << "left as it was";
    // The container's 10 plus the child's 1. The good child stands behind the bad one, so this
    // also shows that the loop went on.
    EXPECT_EQ(children[1]["Position"]["X"].get<double>(), 11.0);
}

// The generated script writes each archive with Python's zipfile, which takes names such as a path
// leading upwards as they are given. The cases cover entry names, expanded size, entry count,
// nesting depth and records of the wrong kind.
TEST(SketchFileTest, DamagedAndHostileFilesAreRefusedWithTheirCause) {
    const struct {
        std::string python;  // writes the archive to the path in sys.argv[1]
        std::string message;
    } cases[] = {
        {"z.writestr('info.json', '{\"FeatureType\": 1, \"MajorVersion\": 6}')\n"
         "z.writestr('content.json', '{}')\n"
         "z.writestr('files/../../escaped.obj', 'v 0 0 0')\n",
         "Zip entry name not allowed: files/../../escaped.obj"},
        {"z.writestr('info.json', '{}')\nz.writestr('/etc/sketch.obj', 'v 0 0 0')\n",
         "Zip entry name not allowed"},
        {"z.writestr('info.json', '{}')\nz.writestr('content.json', ' ' * (8 << 20))\n",
         "Zip archive expands beyond the allowed size"},
        {"z.writestr('info.json', '{}')\n"
         "for i in range(10001): z.writestr('files/%d.obj' % i, '')\n",
         "Zip archive has too many entries"},
        {"z.writestr('info.json', '{}')\nz.writestr('content.json', '[' * 200 + ']' * 200)\n", "levels deep"},
        {"z.writestr('info.json', '{}')\nz.writestr('content.json', '{\"SketchItems\": [1]}')\n",
         "is no object"},
        {"z.writestr('info.json', '{}')\nz.writestr('content.json', '{\"HiddenObjects\": [\"x\"]}')\n",
         "no GUID"},
    };
    TempFolder folder("qzr-sketch-hostile-");
    SketchFileLimits limits;
    // 4 MiB, half of the 8 MiB of blanks in the third case, which therefore runs into this limit
    // after shrinking to a small archive.
    limits.Container.Zip.MaxTotalUncompressedBytes = 4 << 20;
    for (const auto& c : cases) {
        const auto file = folder / "hostile.qzrsk";
        // The stream is a temporary, so the script is flushed and closed before Python is started
        // on it.
        std::ofstream(folder / "make.py") << "import sys, zipfile\n"
                                             "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                          << c.python << "z.close()\n";
        int status = 0;
        const auto made =
            RunCommand("python3 '" + (folder / "make.py").string() + "' '" + file.string() + "'", status);
        ASSERT_EQ(status, 0) << made;
        const auto bytes = ReadAll(file);
        // Stays as it is when nothing is thrown, and the comparison below then fails with a
        // readable text.
        std::string message = "no error";
        try {
            // The extension is empty, and the bytes are still expected to be read as an archive.
            ReadSketchFile(bytes, "", limits);
        } catch (const base::Error& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message << "\nfor\n" << c.python;
        std::filesystem::remove(file);
    }
    // Nothing was written outside, or anywhere: the folder holds only the generator.
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "escaped.obj"));
    // The walk also lists folders, so even an empty files folder left behind by the reader would
    // be found.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"make.py"});

    try {
        ReadSketchFile(Bytes("{}"), ".txt");
        // FAIL records the failure and returns; it does not throw, so the handler cannot swallow
        // it.
        FAIL();
    } catch (const base::FormatError& e) {
        EXPECT_STREQ(e.what(), "Unknown file extension [.txt]");
    }
}

// A sketch file costs what a sketch can hold, in proportion to its size: records and values beyond that,
// and content that expands out of proportion to the file, are refused naming the limit, before the model is
// built. A sketch as the program writes it reads as it is.
TEST(SketchFileTest, FilesBeyondWhatASketchHoldsOrOutOfProportionToTheirSizeAreRefused) {
    // Joins count copies with commas, without a trailing one: records("{}", 3) gives {},{},{}.
    const auto records = [](const std::string& record, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += (i == 0 ? "" : ",") + record;
        }
        return text;
    };
    // The version is the current 6.1, so nothing but size and number can be the cause of a
    // refusal.
    const auto file = [](const std::string& items) {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = shared::FeatureTypes::Sketch;
        info.MajorVersion = 6;
        info.MinorVersion = 1;
        container.Info = info;
        container.Content = R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)" + items + "]}";
        std::vector<std::uint8_t> bytes;
        container.Serialize(bytes);
        return bytes;
    };
    // A fresh GUID and a different name in each box keep this text from shrinking almost to
    // nothing, as the repeated records of the other cases do.
    std::string real;
    for (int i = 0; i < 2000; ++i) {
        real += std::string(i == 0 ? "" : ",") + R"({"Type": 100, "ObjectId": ")" + core::Guid::NewGuid().ToString() +
                R"(", "Name": "Box )" + std::to_string(i) + R"(", "Position": {"X": )" + std::to_string(i * 0.5) +
                R"(, "Y": 1, "Z": 2}, "LengthX": 1, "LengthY": 2, "LengthZ": 0.5})";
    }
    // The two cases of 100 001 are one past the limit, at the top level and inside a container, so
    // children count too. The empty records are refused with another message, that of the limit on
    // values.
    const struct {
        std::string what;
        std::vector<std::uint8_t> bytes;
        std::string outcome;  // a part of the refusal, or how many records were read
    } cases[] = {
        {"300 000 empty records", file(records("{}", 300'000)), "holds more than"},
        {"100 001 records", file(records(R"({"Type":1050})", 100'001)), "more than the 100000 a sketch may hold"},
        {"a container of 100 001 children",
         file(R"({"Type":3002,"ChildItems":[)" + records("{}", 100'001) + "]}"),
         "more than the 100000 a sketch may hold"},
        {"a name of 48 MB", file(R"({"Type":100,"Name":")" + std::string(48 << 20, 'a') + "\"}"),
         "expands beyond the allowed size"},
        {"2 000 boxes as the program writes them", file(real), "read 2000 records"},
    };
    for (const auto& c : cases) {
        std::string outcome;
        try {
            outcome = "read " + std::to_string(ReadSketchFile(c.bytes, ".qzrsk").Model.SketchItems.size()) + " records";
        } catch (const base::FormatError& e) {
            // Only a FormatError becomes an outcome; another kind of exception leaves the test and
            // fails it.
            outcome = e.what();
        }
        EXPECT_NE(outcome.find(c.outcome), std::string::npos) << c.what << " (" << c.bytes.size() << " bytes): "
                                                               << outcome;
    }
    // The limits follow the file's size up to what a sketch can hold.
    const SketchFileLimits limits;
    // Eight values for each byte of the file on top of the base: 1000 bytes allow 8000 more. At
    // 100 million bytes the fixed maximum takes over.
    EXPECT_EQ(limits.ForFile(1000).MaxJsonValues, limits.BaseValues + 8000);
    EXPECT_EQ(limits.ForFile(100'000'000).MaxJsonValues, limits.MaxJsonValues);
    // Expanded bytes grow by 256 for each byte of the file, so 1000 bytes allow 256 000 more.
    EXPECT_EQ(limits.ForFile(1000).Container.Zip.MaxTotalUncompressedBytes, limits.BaseBytes + 256'000);
    // One tebibyte, far past the point where the fixed maximum applies; the shift needs a size_t
    // of 64 bits.
    EXPECT_EQ(limits.ForFile(std::size_t{1} << 40).Container.Zip.MaxTotalUncompressedBytes,
              limits.Container.Zip.MaxTotalUncompressedBytes);
}

}  // namespace
}  // namespace qzr::sketches::files
