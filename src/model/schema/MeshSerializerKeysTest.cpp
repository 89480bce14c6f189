/*
 * Drives the serializer by numeric key instead of by static type and pins what the keys read and
 * write. One table pairs keys with C++ types; the first two tests walk it, checking the lookup
 * from type to key and then the dispatch from key to routine. Later tests take single keys and
 * compare their bytes with those of the typed root writer, which bypasses the keys, or with
 * literal wire bytes. Two small helpers carry values through std::any, where an empty one means
 * that no value was given. Start values, merging, abstract bases, unknown keys and refused input
 * are covered as well.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "model/schema/DrawingElement.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/DocumentFieldsImpl.h"
#include "model/schema/DocumentMessages.h"
#include "model/schema/DrawingMappingMessages.h"
#include "model/schema/ExternalFrameworkMessages.h"
#include "model/schema/LinkMessages.h"
#include "model/schema/MeshCollection.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ModelInfo.h"
#include "model/schema/PanoramaMessages.h"
#include "model/schema/PictureMessages.h"
#include "model/schema/ProceduralCollection.h"
#include "model/schema/ProceduralShapes.h"
#include "model/schema/ProjectInfo.h"
#include "model/schema/TextureMessages.h"
#include "model/schema/ValueMessages.h"
#include "model/schema/WireFormat.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
namespace PGS = SM::ProceduralGeometryShapes;
namespace EF = SM::ExternalFramework;

using StringId = SM::StringIdentifier;
using Int32List = std::vector<std::int32_t>;
using GuidList = std::vector<core::Guid>;

// The sixteen bytes all differ, so a swapped half or a wrong byte order changes the value instead
// of going unnoticed.
const core::Guid kGuid = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");

// Serializes by key alone, with an empty std::any standing for an absent value. The inner scope
// destroys the writer while the string it fills is still in place, so whatever the writer does on
// destruction is finished before the bytes are returned.
std::string Write(int key, const std::any& value) {
    std::string buffer;
    {
        wire::Writer writer(buffer);
        MeshSerializer::Serialize(key, value, writer);
    }
    return buffer;
}

// The value passed in is where reading starts: fields found in the bytes are laid over it, and an
// empty std::any starts from nothing. The reader only points into the bytes, which the caller
// keeps alive for the whole call.
std::any Read(int key, std::any value, const std::string& bytes) {
    wire::Reader reader(bytes.data(), bytes.size());
    return MeshSerializer::Deserialize(key, std::move(value), reader);
}

// Gives the expected bytes by static type with no key involved, so a comparison with the keyed
// writer checks the dispatch.
template <class T>
std::string Root(const T& value) {
    return wire::WriteRoot(value);
}

// The fields of a message as (number, payload) for length-delimited fields.
std::vector<std::pair<std::uint32_t, std::string>> SubMessages(const std::string& bytes) {
    std::vector<std::pair<std::uint32_t, std::string>> fields;
    wire::Reader reader(bytes.data(), bytes.size());
    // Each pass has to consume its field, by view or by skip, before next() is called again.
    while (reader.next()) {
        if (reader.wire_type() == wire::WireType::length_delimited) {
            // The tag first: protozero clears it in debug builds once the value is consumed.
            const auto tag = reader.tag();
            const auto view = reader.get_view();
            // The payload is copied, so the list stays usable after the input string is gone.
            fields.emplace_back(tag, std::string(view.data(), view.size()));
        } else {
            // Varints and fixed-size fields leave no entry, so a size check on the result counts
            // length-delimited fields only.
            reader.skip();
        }
    }
    return fields;
}

// Holding a reference works because type_info objects live until the program ends. It also means
// that entries can be copied but not assigned.
struct KeyType {
    int key;
    const std::type_info& type;
};

// The type table as the schema defines it; keys 0 to 28 are the subtypes.
const std::vector<KeyType>& SchemaTable() {
    // Built once, on the first call. Rows carry their key explicitly, so a row's position means
    // nothing: there is no row for 97, and keys 85 and 92 name the same C++ type.
    static const std::vector<KeyType> table = {
        {0, typeid(SM::ProceduralPartInfo)},
        {1, typeid(SM::MeshPartInfo)},
        {2, typeid(PGS::ProceduralLine)},
        {3, typeid(PGS::ProceduralBox)},
        {4, typeid(PGS::ProceduralCone)},
        {5, typeid(PGS::ProceduralCylinder)},
        {6, typeid(PGS::ProceduralEccentricCircularCone)},
        {7, typeid(PGS::ProceduralEccentricRectangularPrism)},
        {8, typeid(PGS::ProceduralEccentricTransitionElement)},
        {9, typeid(PGS::ProceduralExtrudedSolid)},
        {10, typeid(PGS::ProceduralHexagonalSolid)},
        {11, typeid(PGS::ProceduralOctagonalSolid)},
        {12, typeid(PGS::ProceduralPolygonObject)},
        {13, typeid(PGS::ProceduralRectangularTorus)},
        {14, typeid(PGS::ProceduralRotationalSolid)},
        {15, typeid(PGS::ProceduralSphere)},
        {16, typeid(PGS::ProceduralSphericalSegment)},
        {17, typeid(PGS::ProceduralTorus)},
        {18, typeid(PGS::ProceduralTransitionElement)},
        {19, typeid(PGS::ProceduralTriangularSolid)},
        {20, typeid(PGS::ProceduralTruncatedRectangularPrism)},
        {21, typeid(PGS::ProceduralDetectionCircles)},
        {22, typeid(EF::DownloadChunk)},
        {23, typeid(EF::HttpRequestMessage)},
        {24, typeid(EF::DownloadSummary)},
        {25, typeid(EF::QzrcExport::QzrcShapeDefintionExport)},
        {26, typeid(EF::QzrcExport::QzrcExportStatistics)},
        {27, typeid(EF::AvailabilityTest::TestMessage)},
        {28, typeid(EF::AvailabilityTest::TestResult)},
        {29, typeid(SM::AttributeLookupGroupContainer)},
        {30, typeid(SM::AttributeSetContainer)},
        {31, typeid(SM::AttributeSetMapping)},
        {32, typeid(SM::AttributeSetCollection)},
        {33, typeid(SM::AttributeSetRepresentation)},
        {34, typeid(SM::AttributeStringStore)},
        {35, typeid(SM::AttributeLookupGroupMapping)},
        {36, typeid(SM::DocumentSearchIndex)},
        {37, typeid(SM::DocumentSearchIndexEntry)},
        {38, typeid(SM::SorviPidDrawingObjectMapping)},
        {39, typeid(SM::LinkData)},
        {40, typeid(SM::LinkMapping)},
        {41, typeid(SM::AttributeLookupGroupCollection)},
        {42, typeid(SM::TextureCollection)},
        {43, typeid(SM::Texture)},
        {44, typeid(SM::ExifData)},
        {45, typeid(SM::Picture)},
        {46, typeid(SM::Panorama)},
        {47, typeid(SM::PicturesCollection)},
        {48, typeid(SM::PanoramaCollection)},
        {49, typeid(StringId)},
        {50, typeid(SM::TextureFrame)},
        {51, typeid(SM::TextureInfo)},
        {52, typeid(SM::TextureFrameCollection)},
        {53, typeid(SM::TextureInfoCollection)},
        {54, typeid(SM::TextureLodInfo)},
        {55, typeid(SM::Vector2D)},
        {56, typeid(SM::PidGraphicObjectMapping)},
        {57, typeid(SM::MeshLodInfo)},
        {58, typeid(SM::BasePartInfo)},
        {59, typeid(SM::ProceduralLodInfo)},
        {60, typeid(SM::DrawingElement)},
        {61, typeid(SM::DrawingObjectMapping)},
        {62, typeid(SM::CachedMeshObject)},
        {63, typeid(SM::MaterialColor)},
        {64, typeid(SM::ProceduralCollection)},
        {65, typeid(SM::MeshCollection)},
        {66, typeid(SM::ProceduralObject)},
        {67, typeid(SM::MeshObject)},
        {68, typeid(SM::ObjectInfo)},
        {69, typeid(SM::AttributeLookupGroup)},
        {70, typeid(SM::BoundsD)},
        {71, typeid(SM::ModelInfo)},
        {72, typeid(SM::ObjectGuidStore)},
        {73, typeid(SM::ProjectInfo)},
        {74, typeid(SM::SessionInfo)},
        {75, typeid(SM::Vector3D)},
        {76, typeid(PGS::ProceduralBase)},
        {77, typeid(EF::MessageBase)},
        {78, typeid(SM::AttributeKeyList)},
        {79, typeid(EF::MultipartFormDataContent)},
        {80, typeid(SM::CachedMeshObject::CachedVector3)},
        {81, typeid(SM::CachedMeshObject::CachedVector2)},
        {82, typeid(SM::CachedMeshObject::MeshIdentifier)},
        {83, typeid(std::pair<StringId, Int32List>)},
        {84, typeid(std::pair<core::Guid, Int32List>)},
        {85, typeid(std::pair<core::Guid, GuidList>)},
        {86, typeid(SM::LinkSource)},
        {87, typeid(SM::TextureProjectionType)},
        {88, typeid(SM::ViewType)},
        {89, typeid(SM::CubemapFace)},
        {90, typeid(SM::TextureType)},
        {91, typeid(SM::ImageFileFormat)},
        {92, typeid(std::pair<core::Guid, GuidList>)},
        {93, typeid(std::pair<core::Guid, std::optional<std::string>>)},
        {94, typeid(std::pair<StringId, StringId>)},
        {95, typeid(std::pair<std::int32_t, std::optional<std::string>>)},
        {96, typeid(SM::WebViewerCommonViewsMode)},
        {98, typeid(std::pair<std::string, std::vector<std::string>>)},
    };
    return table;
}

// These three are the bases of the subtype keys: 58 for 0 and 1, 76 for 2 to 21, 77 for 22 to 28.
// Their values travel as shared pointers to the base, and reading needs a subtype field to know
// which object to create.
bool IsAbstractKey(int key) {
    return key == 58 || key == 76 || key == 77;
}

// Turns the key ranges into the expected lookup result. Key 3, for example, is above 1 and not
// above 21, so its type must answer 76, while key 40 matches no branch and must answer 40. The
// branches test upper bounds only and so depend on their ascending order.
TEST(MeshSerializerKeys, EveryTypeHasItsKeyAndSubtypesTheirBasesKey) {
    for (const auto& [key, type] : SchemaTable()) {
        SCOPED_TRACE(key);
        int expected = key;
        if (key <= 1) {
            expected = 58;
        } else if (key <= 21) {
            expected = 76;
        } else if (key <= 28) {
            expected = 77;
        } else if (key == 85) {
            // The two GUID to GUIDs entries are one type here; either key reads and writes it alike.
            expected = 92;
        }
        EXPECT_EQ(MeshSerializer::GetKeyImpl(type), expected);
    }
    // The bare string list has no row in the table, yet it shares key 78 with the message that
    // wraps it.
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(std::vector<std::string>)), 78);
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(int)), -1);
    // The lookup knows the base type itself but not a pointer to it, although values for key 58
    // are passed as exactly such a pointer.
    EXPECT_EQ(MeshSerializer::GetKeyImpl(typeid(std::shared_ptr<SM::BasePartInfo>)), -1);
}

// Every key reads the type the table names and writes back what it read; an abstract base cannot be
// read from nothing, since no subtype field names the object.
TEST(MeshSerializerKeys, EveryKeyDispatchesToTheRoutineOfItsType) {
    for (const auto& [key, type] : SchemaTable()) {
        SCOPED_TRACE(key);
        if (IsAbstractKey(key)) {
            EXPECT_THROW(Read(key, {}, ""), base::FormatError);
            // Only reading needs the subtype; writing an absent base is allowed and gives no
            // bytes.
            EXPECT_EQ(Write(key, {}), "");
            continue;
        }
        // An absent value: nothing for a message class, the zero value for the other kinds.
        const std::any value = Read(key, {}, Write(key, {}));
        // The fatal form ends the whole test here: with nothing read there is no type to compare,
        // and the keys after this one are not visited.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(std::type_index(value.type()), std::type_index(type));
        const std::string bytes = Write(key, value);
        // Comparing bytes instead of objects means the loop needs neither an equality operator nor
        // the static type behind the key. The value grew out of an absent one, so filled messages
        // are left to the tests below.
        EXPECT_EQ(Write(key, Read(key, {}, bytes)), bytes);
    }
}

// The keys tried are the lookup's answer for an unknown type, the gap in the table, the first
// number past its end and one far beyond. A Vector3D is passed each time, which shows that such a
// key raises no error even when a value is present.
TEST(MeshSerializerKeys, KeysWithoutATypeWriteNothingAndReadNothing) {
    const std::string bytes = "\x08\x01";
    for (const int key : {-1, 97, 99, 1000}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Write(key, SM::Vector3D{1, 2, 3}), "");
        // The reader is built here and not through the helper because its position after the call
        // is part of the check.
        wire::Reader reader(bytes.data(), bytes.size());
        EXPECT_FALSE(MeshSerializer::Deserialize(key, SM::Vector3D{}, reader).has_value());
        EXPECT_TRUE(reader.next()) << "the field must still be unread";
    }
}

TEST(MeshSerializerKeys, ValueMessagesStartFromTheGivenValueOrZero) {
    const SM::Vector3D v{1.5, 0, -2};
    // Y is zero, which the writer leaves out; the checks on start values below rely on that gap.
    const std::string bytes = Write(75, v);
    EXPECT_EQ(bytes, Root(v));
    EXPECT_EQ(std::any_cast<SM::Vector3D>(Read(75, {}, bytes)), v);
    // Y is not on the wire, so the given value's Y stays.
    EXPECT_EQ(std::any_cast<SM::Vector3D>(Read(75, SM::Vector3D{9, 7, 9}, bytes)),
              (SM::Vector3D{1.5, 7, -2}));
    // An absent value message is its zero value: the bounds still write both vectors.
    EXPECT_EQ(Write(70, {}), Root(SM::BoundsD{}));
    // The explicit length keeps the zero bytes, the first of which would otherwise end the string
    // after 0a. The four bytes are fields 1 and 2, each an empty vector message.
    EXPECT_EQ(Write(70, {}), std::string("\x0a\x00\x12\x00", 4));
}

TEST(MeshSerializerKeys, MessageClassesRoundTripAndAnAbsentOneWritesNothing) {
    SM::LinkMapping mapping;
    SM::LinkData link;
    link.Name = "P&ID";
    link.Source = SM::LinkSource::UserConfig;
    link.Color = SM::MaterialColor{1, 2, 3, 4};
    mapping.Links.push_back(link);
    // The list holds a single zero, so the check after reading shows that a zero element is not
    // dropped from a list.
    mapping.Mapping.insert({kGuid, {0}});

    const std::string bytes = Write(40, mapping);
    EXPECT_EQ(bytes, Root(mapping));
    const auto read = std::any_cast<SM::LinkMapping>(Read(40, {}, bytes));
    ASSERT_EQ(read.Links.size(), 1u);
    EXPECT_EQ(read.Links[0].Name, "P&ID");
    EXPECT_EQ(read.Links[0].Source, SM::LinkSource::UserConfig);
    EXPECT_EQ(read.Links[0].Color, (SM::MaterialColor{1, 2, 3, 4}));
    EXPECT_EQ(read.Mapping.at(kGuid), Int32List{0});

    // Reading merges into the given object: lists grow.
    const auto merged = std::any_cast<SM::LinkMapping>(
        Read(40, SM::LinkMapping{{link}, {}}, Write(40, SM::LinkMapping{{link}, {}})));
    // One link came from the given object and one from the bytes; replacing the list would leave a
    // single link.
    EXPECT_EQ(merged.Links.size(), 2u);

    // Absent and default differ: an absent message writes nothing at all, while a default
    // ModelInfo still carries its empty bounds and translation.
    EXPECT_EQ(Write(73, {}), "");
    EXPECT_EQ(Write(71, SM::ModelInfo{}), Root(SM::ModelInfo{}));
}

TEST(MeshSerializerKeys, AbstractBasesWriteTheSubtypeFieldAndSubtypeKeysTheirOwnFields) {
    auto box = std::make_shared<PGS::ProceduralBox>();
    box->Length1 = 1;
    box->Length2 = 2;
    box->Length3 = 3;
    // The std::any must hold a pointer to the base exactly, since it does not convert between
    // pointer types.
    const std::shared_ptr<PGS::ProceduralBase> shape = box;

    const std::string bytes = Write(76, shape);
    // Naming the template argument makes the root writer treat the box as its base, which is what
    // puts the subtype field around the box's own fields.
    EXPECT_EQ(bytes, Root<PGS::ProceduralBase>(*box));
    const auto fields = SubMessages(bytes);
    ASSERT_FALSE(fields.empty());
    // The subtype field comes first, and 30 is the number under which the base message holds a
    // box. Its payload has no further wrapper, so it equals what the box's own key writes.
    EXPECT_EQ(fields.front().first, 30u);
    EXPECT_EQ(fields.front().second, Write(3, *box));

    const auto read = std::any_cast<std::shared_ptr<PGS::ProceduralBase>>(Read(76, {}, bytes));
    const auto* readBox = dynamic_cast<const PGS::ProceduralBox*>(read.get());
    ASSERT_NE(readBox, nullptr);
    EXPECT_EQ(readBox->Length3, 3);
    // The same payload read under key 3 gives the box by value, not behind a pointer as key 76
    // does.
    EXPECT_EQ(std::any_cast<PGS::ProceduralBox>(Read(3, {}, fields.front().second)).Length2, 2);

    auto part = std::make_shared<SM::MeshPartInfo>();
    part->LodInfos = {SM::MeshLodInfo{12, 3}};
    const std::shared_ptr<SM::BasePartInfo> base = part;
    const auto readPart = std::any_cast<std::shared_ptr<SM::BasePartInfo>>(Read(58, {}, Write(58, base)));
    ASSERT_NE(dynamic_cast<const SM::MeshPartInfo*>(readPart.get()), nullptr);
    // A static_cast is enough here because the check above has already shown the object's dynamic
    // type.
    EXPECT_EQ(static_cast<const SM::MeshPartInfo&>(*readPart).LodInfos, part->LodInfos);

    auto chunk = std::make_shared<EF::DownloadChunk>();
    chunk->Data = std::vector<std::uint8_t>{1, 2, 3};
    // Messages take the same road as shapes and parts: a pointer to the base goes in, a subtype
    // field goes on the wire and the right dynamic type comes out.
    const std::shared_ptr<EF::MessageBase> message = chunk;
    const auto readMessage =
        std::any_cast<std::shared_ptr<EF::MessageBase>>(Read(77, {}, Write(77, message)));
    const auto* readChunk = dynamic_cast<const EF::DownloadChunk*>(readMessage.get());
    ASSERT_NE(readChunk, nullptr);
    EXPECT_EQ(readChunk->Data, chunk->Data);

    // A null object is an absent message.
    EXPECT_EQ(Write(77, std::shared_ptr<EF::MessageBase>()), "");
}

TEST(MeshSerializerKeys, EnumerationsAndTheStringListAreFieldOne) {
    // A tag is the field number times eight plus the wire type, so field 1 as a varint is 08, and
    // the value of Cube follows as 02.
    EXPECT_EQ(Write(90, SM::TextureType::Cube), "\x08\x02");
    // The zero value leaves no bytes, and reading no bytes keeps the start value. Reading a
    // written zero over a nonzero start value therefore gives the start value back.
    EXPECT_EQ(Write(90, SM::TextureType::Unknown), "");
    EXPECT_EQ(std::any_cast<SM::TextureType>(Read(90, {}, "\x08\x02")), SM::TextureType::Cube);
    EXPECT_EQ(std::any_cast<SM::ViewType>(Read(88, SM::ViewType::Three60Degree, "")),
              SM::ViewType::Three60Degree);
    // Values the enumeration does not define are kept as read.
    EXPECT_EQ(static_cast<int>(std::any_cast<SM::CubemapFace>(Read(89, {}, "\x08\x63"))), 99);

    // The empty string in the middle must survive as an element, or the list would come back with
    // two names.
    const std::vector<std::string> keys = {"Name", "", "Type"};
    const std::string bytes = Write(78, keys);
    EXPECT_EQ(bytes, Root(SM::AttributeKeyList{keys}));
    EXPECT_EQ(Write(78, SM::AttributeKeyList{keys}), bytes);
    EXPECT_EQ(std::any_cast<SM::AttributeKeyList>(Read(78, {}, bytes)).Keys, keys);
    // The type of the start value picks the type of the result: a bare vector goes in and comes
    // out, while no value gives the wrapping message.
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(Read(78, std::vector<std::string>{}, bytes)), keys);
}

// A map field is a run of sub-messages, one for each entry. The first two cases write a map with
// one entry, take the payload of its only sub-message and expect the matching entry key to produce
// and read exactly those bytes.
TEST(MeshSerializerKeys, EntriesAreWrittenAsTheMapFieldsWriteThem) {
    SM::DrawingObjectMapping drawings;
    drawings.Mapping.insert({kGuid, {4, -1}});
    const auto mapField = SubMessages(Root(drawings));
    // Fatal, since the lines below index the first element.
    ASSERT_EQ(mapField.size(), 1u);
    const std::pair<core::Guid, Int32List> entry{kGuid, {4, -1}};
    EXPECT_EQ(Write(84, entry), mapField[0].second);
    EXPECT_EQ((std::any_cast<std::pair<core::Guid, Int32List>>(Read(84, {}, mapField[0].second))), entry);

    SM::AttributeLookupGroup group;
    group.Metadata.insert(
        {StringId{1, std::nullopt, std::nullopt}, StringId{std::nullopt, std::nullopt, "x"}});
    const auto groupFields = SubMessages(Root(group));
    ASSERT_EQ(groupFields.size(), 1u);
    // Copying into this exact pair type matters: the std::any is matched by type, and a map's own
    // element type may have a const key.
    const std::pair<StringId, StringId> metadata = *group.Metadata.begin();
    EXPECT_EQ(Write(94, metadata), groupFields[0].second);
    EXPECT_EQ((std::any_cast<std::pair<StringId, StringId>>(Read(94, {}, groupFields[0].second))), metadata);

    // An int32 key is written even at zero; an absent string value is not.
    EXPECT_EQ(Write(95, std::pair<std::int32_t, std::optional<std::string>>{0, std::nullopt}),
              std::string("\x08\x00", 2));

    // Checked by a round trip instead of against a map field; the comparison covers the order of
    // the strings under the one name.
    const std::pair<std::string, std::vector<std::string>> header{"Accept", {"a", "b"}};
    EXPECT_EQ(
        (std::any_cast<std::pair<std::string, std::vector<std::string>>>(Read(98, {}, Write(98, header)))),
        header);
    // An entry with a string key needs its key.
    EXPECT_THROW(Read(98, {},
                      "\x12\x01"
                      "a"),
                 base::FormatError);
}

// Two kinds of refusal are told apart: a caller's value of the wrong type is an
// InvalidOperationError, broken bytes are a FormatError.
TEST(MeshSerializerKeys, RefusesValuesOfAnotherTypeAndMalformedBytes) {
    EXPECT_THROW(Write(75, SM::Vector2D{}), base::InvalidOperationError);
    // The start value's type is checked even though there is nothing to read.
    EXPECT_THROW(Read(75, SM::Vector2D{}, ""), base::InvalidOperationError);
    // A subtype held by its own pointer is not the base's value.
    EXPECT_THROW(Write(58, std::make_shared<SM::MeshPartInfo>()), base::InvalidOperationError);
    // Caught by hand because the text is examined: it has to name the type of the refused value.
    // If nothing was thrown, FAIL reports that and leaves the test.
    try {
        Write(71, 5);
        FAIL() << "no error";
    } catch (const base::InvalidOperationError& error) {
        EXPECT_NE(std::string(error.what()).find("int"), std::string::npos) << error.what();
    }
    // A length past the end, and a truncated fixed64.
    EXPECT_THROW(Read(73, {},
                      "\x22\x05"
                      "ab"),
                 base::FormatError);
    // Tag 09 announces a fixed64, which needs eight bytes, and only two follow. The case above
    // declares a length of five and supplies two bytes.
    EXPECT_THROW(Read(75, {}, "\x09\x01\x02"), base::FormatError);
}

}  // namespace
}  // namespace qzr::model
