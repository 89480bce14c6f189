/*
 * Pins the wire format of the schema messages byte by byte and checks that reading undoes writing.
 * Expected output is spaced hex text, and hex input is turned back into bytes by shared helpers,
 * so a case can be read as tag, length and payload. A probe message, private to these tests,
 * brings in further field kinds through a message table of its own. The tests go from exact output
 * through tolerant reading and full round trips to malformed input, refused objects and the lookup
 * from type to key.
 */
#include "model/schema/DocumentTestBytes.h"
#include "model/schema/MeshSerializer.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Errors.h"
#include "model/files/ZipUtils.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/MeshSerializerImpl.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/ProjectInfo.h"

namespace qzr::model {
namespace {

// Messages of the shapes that the later schema families use (GUID lists, plain maps, pair-list maps with
// GUID keys, a -1 default), so that those wire rules are pinned here too.
struct ShapeProbe {
    // The initializer has to match the default given in the message table: -1 is not written, so a
    // reader gets it back only from here.
    std::int32_t TextureId = -1;
    std::vector<core::Guid> Guids;
    // In this map kind a missing key reads as an empty string and a repeated key replaces the
    // earlier value, whereas a repeated key in the GUID map below is an error.
    core::OrderedMap<std::string, std::int32_t> Plain;
    core::OrderedMap<core::Guid, std::vector<std::int32_t>> ByGuid;
    // Presence is what counts here: a zero that was set is written, an unset value is not.
    std::optional<std::int32_t> Nullable;
};

}  // namespace
}  // namespace qzr::model

// A specialization must be declared before the first use that would instantiate it, and it cannot
// sit inside the unnamed namespace, which does not enclose the template. That is why the
// namespaces are closed above and opened again below.
template <>
struct qzr::model::wire::MessageTable<qzr::model::ShapeProbe> {
    using T = qzr::model::ShapeProbe;
    // The numbers are the field numbers on the wire: 2 with a length gives tag 12, and 5 as a
    // varint gives 28. The wrapper around each entry decides when the field is written and how
    // repeated keys are treated.
    static inline const auto Fields =
        std::tuple{NonDefault<Int32>(1, &T::TextureId, -1), Repeated<Guid>(2, &T::Guids),
                   PlainMap<String, Int32>(3, &T::Plain), PairMap<Guid, Int32>(4, &T::ByGuid),
                   WhenPresent<Int32>(5, &T::Nullable)};
};

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using Bytes = std::vector<std::uint8_t>;
using testbytes::FromHex;
using testbytes::Hex;
using testbytes::Read;
using testbytes::Written;

const core::Guid kExampleGuid = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");

// Everything but LodInfos stays at its default, so a call without arguments gives a part whose
// subtype field is empty.
std::shared_ptr<SM::MeshPartInfo> MeshPart(std::vector<SM::MeshLodInfo> lods = {}) {
    auto part = std::make_shared<SM::MeshPartInfo>();
    part->LodInfos = std::move(lods);
    return part;
}

TEST(MeshSerializer, WritesTheSpecifiedBytes) {
    // The write step is a callback, so it runs in the loop below and a mismatch is reported with
    // the name of its case.
    struct Case {
        const char* name;
        std::function<std::string()> write;
        std::string expected;
    };
    // A tag is the field number times eight plus the wire type, so 0a is field 1 with a length.
    // The default ModelInfo shows the nesting: 0a 04 encloses two empty vectors, 0a 00 and 12 00,
    // and the last 12 00 is the translation. Such message fields are written even when empty,
    // unlike zero scalars.
    const std::vector<Case> cases = {
        {"zero vector root", [] { return Written(SM::Vector3D{}); }, ""},
        {"default octree root keeps its bounds and translation", [] { return Written(SM::ModelInfo{}); },
         "0a 04 0a 00 12 00 12 00"},
        {"zero GUID field is left out", [] { return Written(SM::ObjectInfo{}); }, ""},
        {"GUID halves in the bytes' order",
         [] {
             // The halves are fixed64 fields 1 and 2, tags 09 and 11, nine bytes each, hence the
             // length 12 in hex. In the first half each of the text's first three groups is
             // reversed, 00112233 becoming 33 22 11 00; the second half keeps the text's order.
             SM::ObjectInfo o;
             o.Uid = kExampleGuid;
             return Written(o);
         },
         "0a 12 09 33 22 11 00 55 44 77 66 11 88 99 aa bb cc dd ee ff"},
        {"zero GUID in a list is an empty sub-message",
         [] {
             // Leaving the element out, as is done for a single zero GUID field, would shorten the
             // list.
             ShapeProbe p;
             p.Guids = {core::Guid()};
             return Written(p);
         },
         "12 00"},
        {"zero vector field is an empty sub-message", [] { return Written(SM::SessionInfo{}); }, "1a 00"},
        {"negative int32 takes ten bytes",
         [] {
             // The value is sign-extended to 64 bits before encoding. At seven bits a byte that
             // takes nine bytes of ff and a last 01.
             SM::ProjectInfo p;
             p.DataModelMajorVersion = -1;
             return Written(p);
         },
         "08 ff ff ff ff ff ff ff ff ff 01"},
        {"a -1 default is not written", [] { return Written(ShapeProbe{}); }, ""},
        {"a nullable zero is written",
         [] {
             ShapeProbe p;
             p.Nullable = 0;
             return Written(p);
         },
         "28 00"},
        {"false is not written, a zero splash time with a value is",
         [] {
             // The two-byte tag cd 01 is 77 + 128 = 205, which is field 25 with wire type 5, a
             // fixed32.
             SM::ProjectInfo p;
             p.AllowDownload = false;
             p.SplashTextTime = 0.0f;
             return Written(p);
         },
         "cd 01 00 00 00 00"},
        {"empty string is written, absent string is not",
         [] {
             // 12 00 is the empty file name and 1a 00 the translation, which is written
             // regardless.
             SM::SessionInfo s;
             s.SessionFile = "";
             return Written(s);
         },
         "12 00 1a 00"},
        {"plain map entry with an empty key writes no key",
         [] {
             // Inside an entry both sides follow the zero rule: the first entry has only its
             // value, 10 07, and the second only its key, 0a 01 6b.
             ShapeProbe p;
             p.Plain.insert({"", 7});
             p.Plain.insert({"k", 0});
             return Written(p);
         },
         "1a 02 10 07 1a 03 0a 01 6b"},
        {"part: subtype first, then bounds and an empty colour",
         [] {
             // The tag a2 01 is 34 + 128 = 162, field 20 with a length. Its empty message takes
             // three bytes, the bounds six and the colour two, which makes the enclosing length
             // 0b.
             SM::ObjectInfo o;
             o.Parts.push_back(MeshPart());
             return Written(o);
         },
         "12 0b a2 01 00 12 04 0a 00 12 00 22 00"},
        {"procedural part carries its node inside the subtype field",
         [] {
             // Tag aa 01 is field 21. Its eight bytes are an empty detail level, 52 00, one
             // holding 5, and the node, 58 03. The part's Id follows outside as 08 02 because it
             // belongs to the base.
             auto part = std::make_shared<SM::ProceduralPartInfo>();
             part->NodeId = 3;
             part->LodInfos = {{}, {5}};
             part->Id = 2;
             SM::ObjectInfo o;
             o.Parts.push_back(part);
             o.SessionIndex = 1;
             return Written(o);
         },
         "12 15 aa 01 08 52 00 52 02 08 05 58 03 08 02 12 04 0a 00 12 00 22 00 18 01"},
        {"aspect 0 keeps its number, a null name has no field 2",
         [] {
             // The text has three characters for each byte, so 24 skips the eight bytes of default
             // bounds and translation that start a ModelInfo.
             SM::ModelInfo m;
             m.Aspects.insert({0, "a"});
             m.Aspects.insert({5, std::nullopt});
             return Written(m).substr(24);
         },
         "22 05 08 00 12 01 61 22 02 08 05"},
        {"raster size 0.0 is written",
         [] {
             SM::ModelInfo m;
             m.RasterSizePerLod = {0.0f};
             return Written(m).substr(24);
         },
         "2d 00 00 00 00"},
        {"vertex at the origin, indexes unpacked with zeros",
         [] {
             // Each index has its own tag 20, and zeros keep their place in the list. 300 is ac
             // 02: 44 plus 2 times 128.
             SM::MeshObject m;
             m.Vertices = {{}};
             m.TriangleIndexes = {0, 1, 300};
             return Written(m);
         },
         "1a 00 20 00 20 01 20 ac 02"},
        {"colour bytes as varints",
         [] {
             // Zero components are left out, and 255 needs two varint bytes, ff 01.
             return Written(SM::MaterialColor{1, 0, 255, 0});
         },
         "08 01 18 ff 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), c.expected);
    }
}

// Reading accepts more forms than writing produces. The writer gives each index its own tag, yet
// 22 03 followed by 01 ac 02 adds two values, 1 and 300, to the same list.
TEST(MeshSerializer, ReadsTheWireRules) {
    // Packed and unpacked runs of one list mix.
    EXPECT_EQ(Read<SM::MeshObject>("20 00 22 03 01 ac 02 20 05").TriangleIndexes,
              (std::vector<std::int32_t>{0, 1, 300, 5}));
    EXPECT_EQ(Read<SM::MeshObject>("22 04 00 01 ac 02").TriangleIndexes,
              Read<SM::MeshObject>("20 00 20 01 20 ac 02").TriangleIndexes);
    // Floats of an array read packed too.
    EXPECT_EQ(Read<SM::ModelInfo>("2a 08 00 00 80 3f 00 00 00 40").RasterSizePerLod,
              (std::vector<float>{1, 2}));
    // Bytes occurrences concatenate.
    EXPECT_EQ(Read<SM::ProjectInfo>("a2 01 02 01 02 a2 01 01 03").DataHash, (Bytes{1, 2, 3}));
    // Two separate runs of sessions make one list in file order.
    const auto info = Read<SM::ProjectInfo>("4a 02 20 2f 08 06 4a 02 20 5c");
    // Field 1 stands between the two runs, so the list must be extended when its tag returns, not
    // started again. 2f and 5c are the codes of slash and backslash.
    ASSERT_EQ(info.Sessions.size(), 2u);
    EXPECT_EQ(info.Sessions[0].PathSeparator, u'/');
    EXPECT_EQ(info.Sessions[1].PathSeparator, u'\\');
    EXPECT_EQ(info.DataModelMajorVersion, 6);
    // Unknown fields of every wire type are skipped.
    EXPECT_EQ(Read<SM::SessionInfo>("48 05 51 01 02 03 04 05 06 07 08 5a 02 aa bb 65 01 02 03 04 20 2f")
                  .PathSeparator,
              u'/');
    // So are unknown groups, nested ones and those holding fields of every wire type.
    EXPECT_EQ(Read<SM::SessionInfo>("4b 08 01 52 01 aa 5b 0d 01 02 03 04 5c 4c 20 2f").PathSeparator, u'/');
    // An empty group at the very end: 4b opens field 9 and 4c closes it, with nothing after it to
    // read.
    EXPECT_EQ(Read<SM::SessionInfo>("20 2f 4b 4c").PathSeparator, u'/');
    // A message field occurring twice merges; a scalar's last occurrence wins.
    const auto merged = Read<SM::SessionInfo>(
        "1a 09 09 00 00 00 00 00 00 f0 3f 20 01 1a 09 11 00 00 00 00 00 00 00 40 20 02");
    // The first occurrence holds only X and the second only Y, so seeing both proves a merge; a
    // replacement would have lost X.
    EXPECT_EQ(merged.Translation, (SM::Vector3D{1, 2, 0}));
    EXPECT_EQ(merged.PathSeparator, 2);
    // GUID halves in either order, other fields skipped; a zero GUID reads as zero.
    EXPECT_EQ(Read<SM::ObjectInfo>("0a 14 11 88 99 aa bb cc dd ee ff 18 01 09 33 22 11 00 55 44 77 66").Uid,
              kExampleGuid);
    EXPECT_EQ(Read<SM::ObjectInfo>("0a 00").Uid, core::Guid());
    // A plain map entry without key reads with key "", a later entry replaces an earlier one.
    const auto probe = wire::ParseRoot<ShapeProbe>(std::string_view("\x1a\x02\x10\x07\x1a\x02\x10\x09", 8));
    // Both entries lack a key and so fall together under the empty one, where the second value, 9,
    // wins.
    ASSERT_EQ(probe.Plain.size(), 1u);
    EXPECT_EQ(probe.Plain.at(""), 9);
    EXPECT_EQ(probe.TextureId, -1);
    // Enumerations keep undefined values.
    EXPECT_EQ(static_cast<int>(Read<SM::ProjectInfo>("50 07").CommonViewsMode), 7);
    // An absent optional stays empty and does not turn into zero.
    EXPECT_FALSE(Read<SM::ProjectInfo>("").SplashTextTime.has_value());
}

TEST(MeshSerializer, RoundTripsTheOctreeMessages) {
    SM::ModelInfo model;
    model.ViewBounds = {{1, 2, 3}, {4, 5, 6}};
    model.GeometryTranslation = {-7.5, 0, 1e9};
    model.Aspects.insert({1, "Pipe"});
    model.RasterSizePerLod = {0.5f, 1, 2, 4, 8, 16};
    SM::ObjectInfo object;
    object.Uid = kExampleGuid;
    object.SessionIndex = 2;
    // The last level is all zeros and becomes an empty sub-message; the count after reading shows
    // whether it was kept.
    object.Parts.push_back(MeshPart({{10, 1}, {5, 2}, {0, 0}}));
    object.Parts.back()->Id = 1;
    object.Parts.back()->DefaultColor = {10, 20, 30, 255};
    auto procedural = std::make_shared<SM::ProceduralPartInfo>();
    procedural->NodeId = 9;
    procedural->LodInfos = {{100}};
    procedural->Aspect = 1;
    object.Parts.push_back(procedural);
    // The second object has only default values. It must still occupy a place in the list, as the
    // size check below requires.
    model.ObjectInfos = {object, SM::ObjectInfo{}};

    // The bytes also pass through the zip layer, so this covers compression and typed extraction
    // together with the message format.
    const auto back =
        ZipUtils::Extract<SM::ModelInfo>(ZipUtils::Zip(MeshSerializer::SerializeToBytes(model)));
    EXPECT_EQ(back.ViewBounds, model.ViewBounds);
    EXPECT_EQ(back.GeometryTranslation, model.GeometryTranslation);
    EXPECT_EQ(back.RasterSizePerLod, model.RasterSizePerLod);
    EXPECT_EQ(back.Aspects.at(1), "Pipe");
    ASSERT_EQ(back.ObjectInfos.size(), 2u);
    const auto& parts = back.ObjectInfos[0].Parts;
    ASSERT_EQ(parts.size(), 2u);
    // The list holds pointers to the base, so the dynamic type shows that each part came back as
    // its own subtype and in its place.
    const auto* mesh = dynamic_cast<const SM::MeshPartInfo*>(parts[0].get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->LodInfos, (std::vector<SM::MeshLodInfo>{{10, 1}, {5, 2}, {0, 0}}));
    EXPECT_EQ(mesh->DefaultColor, (SM::MaterialColor{10, 20, 30, 255}));
    const auto* proc = dynamic_cast<const SM::ProceduralPartInfo*>(parts[1].get());
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->NodeId, 9);
    EXPECT_EQ(proc->Aspect, 1);
    EXPECT_EQ(back.ObjectInfos[0].Uid, kExampleGuid);
    EXPECT_EQ(back.ObjectInfos[0].SessionIndex, 2);
    EXPECT_TRUE(back.ObjectInfos[1].Parts.empty());

    SM::ProjectInfo project;
    project.DataModelMajorVersion = 6;
    project.ConverterVersion = "6.2.1";
    // Bits 62 and 0 are both set: cutting the value to 32 bits would lose the first, and passing
    // it through a double would lose the second.
    project.ConversionDate = 0x4000'0000'0000'0001;
    project.AllowDownload = true;
    project.Sessions = {{"a.qzrc", "s", {1, 2, 3}, u'/'}};
    project.CommonViewsMode = SM::WebViewerCommonViewsMode::XYZ;
    // An empty hash, like the empty caption text below, sends a value without content through the
    // comparison of the whole object.
    project.DataHash = Bytes{};
    project.TitleText = "T";
    project.TitleTextTime = 2.5f;
    project.WindowCaptionText = "";
    EXPECT_EQ(MeshSerializer::Deserialize<SM::ProjectInfo>(MeshSerializer::SerializeToBytes(project)),
              project);

    SM::CachedMeshObject cached;
    cached.Vertices = {{1, 0, 0}, {}};
    cached.TriangleIndexes = {0, 1, 1};
    cached.Uvs = {{0.5, 0}};
    EXPECT_EQ(MeshSerializer::Deserialize<SM::CachedMeshObject>(MeshSerializer::SerializeToBytes(cached)),
              cached);
    SM::MeshCollection collection;
    // The zero vertex and the zero texture coordinate come first in their lists, so dropping them
    // would shift what the indexes refer to.
    collection.MeshObjects = {SM::MeshObject{kExampleGuid, 3, {{}, {1, 1, 1}}, {0, 1, 0}, {{}, {1, 0}}}};
    EXPECT_EQ(MeshSerializer::Deserialize<SM::MeshCollection>(MeshSerializer::SerializeToBytes(collection)),
              collection);
}

TEST(MeshSerializer, MalformedMessagesAreFormatErrors) {
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    // The inputs are close to valid ones. Ten varint bytes are a legal -1, and here there are
    // eleven. In 0a 02 0a 05 the five bytes do follow, but outside the two that the outer message
    // owns. 80 02 is 256 and 80 80 04 is 65536, each one above the largest value of its field.
    const std::vector<Case> cases = {
        {"truncated length", [] { Read<SM::SessionInfo>("1a 05 09 00"); }},
        {"truncated varint", [] { Read<SM::ProjectInfo>("08 ff"); }},
        {"overlong varint", [] { Read<SM::ProjectInfo>("08 ff ff ff ff ff ff ff ff ff ff 01"); }},
        {"length past the enclosing message", [] { Read<SM::ModelInfo>("0a 02 0a 05 00 00 00 00 00"); }},
        {"field number 0", [] { Read<SM::ProjectInfo>("00 00"); }},
        {"wrong wire type", [] { Read<SM::ProjectInfo>("09 00 00 00 00 00 00 00 00"); }},
        {"string from a varint", [] { Read<SM::ProjectInfo>("18 01"); }},
        {"group wire type of a known field", [] { Read<SM::ProjectInfo>("0b 0c"); }},
        {"unclosed group", [] { Read<SM::SessionInfo>("4b 08 01"); }},
        {"end of a group never started", [] { Read<SM::SessionInfo>("4c 20 2f"); }},
        {"group closed by another field's end", [] { Read<SM::SessionInfo>("4b 5c"); }},
        {"group holding a cut length", [] { Read<SM::SessionInfo>("4b 52 05 aa 4c"); }},
        {"bool 2", [] { Read<SM::ProjectInfo>("40 02"); }},
        {"byte 256", [] { Read<SM::MaterialColor>("08 80 02"); }},
        {"char 65536", [] { Read<SM::SessionInfo>("20 80 80 04"); }},
        {"packed run cut inside a value", [] { Read<SM::ModelInfo>("2a 03 00 00 80"); }},
        {"duplicate aspect number", [] { Read<SM::ModelInfo>("22 02 08 01 22 04 08 01 12 00"); }},
        {"duplicate GUID key",
         [] {
             // Both entries carry a zero GUID as their key, and the second adds a value. The view
             // needs its explicit length of 10 because the bytes contain zeros.
             wire::ParseRoot<ShapeProbe>(std::string_view("\x22\x02\x0a\x00\x22\x04\x0a\x00\x10\x01", 10));
         }},
        {"part without subtype", [] { Read<SM::ObjectInfo>("12 02 08 01"); }},
        {"part with a base field before the subtype", [] { Read<SM::ObjectInfo>("12 05 08 01 a2 01 00"); }},
        {"part with two subtypes", [] { Read<SM::ObjectInfo>("12 06 a2 01 00 aa 01 00"); }},
        {"abstract root without subtype", [] { MeshSerializer::DeserializeAbstract<SM::BasePartInfo>({}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), base::FormatError);
    }
    // The accepted counterpart to the refused parts above: subtype field 21 comes first with node
    // 4, then the base's own Id of 3.
    const auto part = MeshSerializer::DeserializeAbstract<SM::BasePartInfo>(FromHex("aa 01 02 58 04 08 03"));
    ASSERT_NE(dynamic_cast<SM::ProceduralPartInfo*>(part.get()), nullptr);
    EXPECT_EQ(part->Id, 3);
}

// A subtype that has no field number in the base's message table, so there is no tag to write it
// under.
struct UnknownPart final : SM::BasePartInfo {};

TEST(MeshSerializer, RefusesToWriteNullElementsAndUnknownSubtypes) {
    SM::ObjectInfo object;
    // A null element cannot be skipped or written as an empty part, since a part without a subtype
    // is refused on reading.
    object.Parts.push_back(nullptr);
    EXPECT_THROW(MeshSerializer::SerializeToBytes(object), base::ArgumentNullError);
    object.Parts = {std::make_shared<UnknownPart>()};
    try {
        MeshSerializer::SerializeToBytes(object);
        ADD_FAILURE() << "no error";
    } catch (const base::InvalidOperationError& error) {
        // Searching for the bare name leaves the rest of the wording open, such as how the type's
        // namespace is spelled.
        EXPECT_NE(std::string(error.what()).find("UnknownPart"), std::string::npos) << error.what();
    }
}

// A subtype answers with its base's key, so a part found through this lookup is handled as the
// abstract message that carries the subtype field. -1 marks a type outside the table.
TEST(MeshSerializer, TypeTableGivesSubtypesTheKeyOfTheirBase) {
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(SM::MeshPartInfo)), 58);
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(SM::ProceduralPartInfo)), 58);
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(SM::ModelInfo)), 71);
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(SM::ProjectInfo)), 73);
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(SM::CachedMeshObject::MeshIdentifier)), 82);
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(int)), -1);
}

}  // namespace
}  // namespace qzr::model
