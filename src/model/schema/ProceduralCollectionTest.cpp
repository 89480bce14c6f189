#include "model/schema/ProceduralCollection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

#include "base/Errors.h"
#include "model/schema/DocumentTestBytes.h"
#include "model/schema/MeshSerializer.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
namespace PGS = SerializationModel::ProceduralGeometryShapes;
using Bytes = std::vector<std::uint8_t>;
using testbytes::FromHex;
using testbytes::Hex;

// The eight bytes of a little-endian double, as the wire holds them.
std::string DoubleHex(double value) {
    Bytes bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return Hex(bytes);
}

Bytes Shape(const PGS::ProceduralBase& shape) {
    return MeshSerializer::SerializeToBytes<PGS::ProceduralBase>(shape);
}

std::shared_ptr<PGS::ProceduralBase> ReadShape(const Bytes& bytes) {
    return MeshSerializer::DeserializeAbstract<PGS::ProceduralBase>(bytes);
}

template <class T>
std::shared_ptr<T> Make() {
    return std::make_shared<T>();
}

// One record of every kind, each with values in every own field, so that a round trip exercises the
// whole table.
SM::ProceduralCollection EveryKind() {
    std::vector<std::shared_ptr<PGS::ProceduralBase>> shapes;
    auto box = Make<PGS::ProceduralBox>();
    box->Length1 = 1, box->Length2 = 2, box->Length3 = 3;
    shapes.push_back(box);
    auto cone = Make<PGS::ProceduralCone>();
    cone->Diameter1 = 0.5, cone->Diameter2 = 0.25, cone->Length = 2;
    shapes.push_back(cone);
    auto cylinder = Make<PGS::ProceduralCylinder>();
    cylinder->Diameter = 0.3, cylinder->Length = 4;
    shapes.push_back(cylinder);
    auto eccentric = Make<PGS::ProceduralEccentricCircularCone>();
    eccentric->Angle1 = 0.1, eccentric->Angle2 = 0.2, eccentric->Diameter1 = 1, eccentric->Diameter2 = 2;
    eccentric->Length1 = 3, eccentric->Length2 = 4, eccentric->Length3 = 5;
    eccentric->AspectRatio1 = 0.5, eccentric->AspectRatio2 = 2;
    shapes.push_back(eccentric);
    auto prism = Make<PGS::ProceduralEccentricRectangularPrism>();
    prism->Angle1 = 1, prism->Angle2 = 2, prism->Length1 = 3, prism->Length2 = 4, prism->Length3 = 5;
    prism->Length4 = 6, prism->Length5 = 7, prism->Length6 = 8, prism->Length7 = 9;
    shapes.push_back(prism);
    auto transition = Make<PGS::ProceduralEccentricTransitionElement>();
    transition->Angle1 = 1, transition->Angle2 = 2, transition->Diameter = 3, transition->Length1 = 4;
    transition->Length2 = 5, transition->Length3 = 6, transition->Length4 = 7, transition->Length5 = 8;
    shapes.push_back(transition);
    auto extruded = Make<PGS::ProceduralExtrudedSolid>();
    extruded->Length = 2, extruded->Vertices = {{0, 0}, {1, 0}, {1, 1}}, extruded->BSplineDegree = 3;
    shapes.push_back(extruded);
    auto hexagonal = Make<PGS::ProceduralHexagonalSolid>();
    hexagonal->Length1 = 2, hexagonal->Length4 = 3;
    shapes.push_back(hexagonal);
    auto octagonal = Make<PGS::ProceduralOctagonalSolid>();
    octagonal->Length1 = 4, octagonal->Length4 = 5;
    shapes.push_back(octagonal);
    auto polygon = Make<PGS::ProceduralPolygonObject>();
    polygon->Vertices1 = {{0, 0, 0}, {1, 0, 0}}, polygon->Vertices2 = {{0, 1, 0}};
    shapes.push_back(polygon);
    auto rectangularTorus = Make<PGS::ProceduralRectangularTorus>();
    rectangularTorus->Angle = 1.5, rectangularTorus->Length1 = 0.2, rectangularTorus->Length2 = 0.3;
    rectangularTorus->Radius = 1;
    shapes.push_back(rectangularTorus);
    auto rotational = Make<PGS::ProceduralRotationalSolid>();
    rotational->Angle = 6.28, rotational->Vertices = {{0, 0.2}, {1, 0.1}}, rotational->BSplineDegree = -1;
    shapes.push_back(rotational);
    auto sphere = Make<PGS::ProceduralSphere>();
    sphere->Diameter = 1.2;
    shapes.push_back(sphere);
    auto segment = Make<PGS::ProceduralSphericalSegment>();
    segment->Angle1 = 1, segment->Angle2 = 2, segment->Angle3 = 3, segment->Diameter = 4, segment->Radius = 5;
    shapes.push_back(segment);
    auto torus = Make<PGS::ProceduralTorus>();
    torus->Angle = 1.57, torus->Diameter = 0.2, torus->Radius = 0.6;
    shapes.push_back(torus);
    auto transitionElement = Make<PGS::ProceduralTransitionElement>();
    transitionElement->Diameter = 1, transitionElement->Length1 = 2, transitionElement->Length2 = 3;
    transitionElement->Length3 = 4;
    shapes.push_back(transitionElement);
    auto triangular = Make<PGS::ProceduralTriangularSolid>();
    triangular->Length1 = 1, triangular->Length2 = 2, triangular->Length3 = 3;
    shapes.push_back(triangular);
    auto truncated = Make<PGS::ProceduralTruncatedRectangularPrism>();
    truncated->Length1 = 1, truncated->Length2 = 2, truncated->Length3 = 3, truncated->Length4 = 4;
    truncated->Length5 = 5;
    shapes.push_back(truncated);
    auto circles = Make<PGS::ProceduralDetectionCircles>();
    circles->Radiuses = {0.1, 0.2}, circles->Normals = {{0, 0, 1}, {1, 0, 0}};
    circles->Translations = {{1, 2, 3}, {4, 5, 6}};
    shapes.push_back(circles);
    auto line = Make<PGS::ProceduralLine>();
    line->Vertices = {{0, 0, 0}, {0, 0, 5}};
    shapes.push_back(line);

    for (std::size_t i = 0; i < shapes.size(); ++i) {
        shapes[i]->Aspect = static_cast<std::int32_t>(i);
        shapes[i]->Rotation = {0.1 * static_cast<double>(i), 0, -1};
        shapes[i]->Translation = {static_cast<double>(i), 2, 3};
    }
    SM::ProceduralObject object;
    object.Uid = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    object.PartId = 7;
    object.ProceduralCommands = std::move(shapes);
    SM::ProceduralCollection collection;
    collection.ProceduralObjects.push_back(std::move(object));
    return collection;
}

TEST(ProceduralCollectionTest, EveryKindRoundTripsToTheSameBytesAndKindsInOrder) {
    const auto collection = EveryKind();
    const auto bytes = MeshSerializer::SerializeToBytes(collection);
    const auto read = MeshSerializer::Deserialize<SM::ProceduralCollection>(bytes);

    ASSERT_EQ(read.ProceduralObjects.size(), 1U);
    const auto& object = read.ProceduralObjects[0];
    EXPECT_EQ(object.Uid, collection.ProceduralObjects[0].Uid);
    EXPECT_EQ(object.PartId, 7);
    const auto& written = collection.ProceduralObjects[0].ProceduralCommands;
    ASSERT_EQ(object.ProceduralCommands.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto& read = *object.ProceduralCommands[i];
        const auto& original = *written[i];
        EXPECT_EQ(typeid(read), typeid(original)) << i;
        EXPECT_EQ(object.ProceduralCommands[i]->Aspect, static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(Hex(MeshSerializer::SerializeToBytes(read)), Hex(bytes));
}

// The subtype numbers are the file format: a box is field 30 and a line field 49, the rest in between
// in the order of the table.
TEST(ProceduralCollectionTest, EachKindIsWrittenUnderItsSubtypeNumberFirst) {
    const auto collection = EveryKind();
    const auto& shapes = collection.ProceduralObjects[0].ProceduralCommands;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto bytes = Shape(*shapes[i]);
        const auto subtype = static_cast<std::uint32_t>(30 + i);
        const std::uint32_t tag = subtype << 3 | 2;
        ASSERT_GE(bytes.size(), 2U);
        EXPECT_EQ(bytes[0], (tag & 0x7F) | 0x80) << i;
        EXPECT_EQ(bytes[1], tag >> 7) << i;
    }
}

TEST(ProceduralCollectionTest, ShapeAtTheOriginStillWritesItsPlacementAsEmptyMessages) {
    const PGS::ProceduralBox box;
    EXPECT_EQ(Hex(Shape(box)), "f2 01 00 12 00 1a 00");

    PGS::ProceduralSphere sphere;
    sphere.Aspect = 3;
    sphere.Diameter = 2;
    sphere.Translation = {0, 0, 1};
    EXPECT_EQ(Hex(Shape(sphere)), "d2 02 0a f9 06 " + DoubleHex(2) + " 08 03 12 00 1a 09 19 " + DoubleHex(1));
}

TEST(ProceduralCollectionTest, HexagonalSolidWritesFields111And114) {
    PGS::ProceduralHexagonalSolid hexagonal;
    hexagonal.Length1 = 2;
    hexagonal.Length4 = 3;
    EXPECT_EQ(Hex(Shape(hexagonal)),
              "aa 02 14 f9 06 " + DoubleHex(2) + " 91 07 " + DoubleHex(3) + " 12 00 1a 00");
}

TEST(ProceduralCollectionTest, EccentricConeAspectRatiosDefaultToOne) {
    PGS::ProceduralEccentricCircularCone cone;
    EXPECT_EQ(Hex(Shape(cone)), "8a 02 00 12 00 1a 00");

    auto read = std::dynamic_pointer_cast<PGS::ProceduralEccentricCircularCone>(ReadShape(Shape(cone)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->AspectRatio1, 1.0);
    EXPECT_EQ(read->AspectRatio2, 1.0);

    cone.AspectRatio1 = 0.0;
    EXPECT_EQ(Hex(Shape(cone)), "8a 02 0a b1 07 " + DoubleHex(0) + " 12 00 1a 00");
    read = std::dynamic_pointer_cast<PGS::ProceduralEccentricCircularCone>(ReadShape(Shape(cone)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->AspectRatio1, 0.0);
    EXPECT_EQ(read->AspectRatio2, 1.0);
}

TEST(ProceduralCollectionTest, CollectionWithoutObjectsIsEmpty) {
    const SM::ProceduralCollection empty;
    EXPECT_TRUE(MeshSerializer::SerializeToBytes(empty).empty());
    EXPECT_TRUE(MeshSerializer::Deserialize<SM::ProceduralCollection>(Bytes{}).ProceduralObjects.empty());

    SM::ProceduralCollection oneEmptyObject;
    oneEmptyObject.ProceduralObjects.emplace_back();
    EXPECT_EQ(Hex(MeshSerializer::SerializeToBytes(oneEmptyObject)), "0a 00");
}

TEST(ProceduralCollectionTest, DetectionCircleRadiusesAreReadPackedOrUnpacked) {
    // Field 48 holding: 111 packed (two doubles), then 111 unpacked (one double).
    const std::string own = "fa 06 10 " + DoubleHex(0.5) + " " + DoubleHex(1.5) + " f9 06 " + DoubleHex(2.5);
    const auto bytes = FromHex("82 03 1d " + own);
    const auto read = std::dynamic_pointer_cast<PGS::ProceduralDetectionCircles>(ReadShape(bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Radiuses, (std::vector<double>{0.5, 1.5, 2.5}));
    // Written back unpacked, one field per element.
    PGS::ProceduralDetectionCircles circles;
    circles.Radiuses = {0.5, 1.5};
    EXPECT_EQ(Hex(Shape(circles)),
              "82 03 14 f9 06 " + DoubleHex(0.5) + " f9 06 " + DoubleHex(1.5) + " 12 00 1a 00");
}

TEST(ProceduralCollectionTest, UnknownFieldsInsideAShapeAreSkipped) {
    // Cylinder with field 200 (varint) and field 120 (fixed32) among its own fields, and field 9
    // (length-delimited) among the base fields.
    const auto bytes = FromHex("82 02 13 c0 0c 05 c5 07 01 02 03 04 f9 06 " + DoubleHex(0.25) +
                               " 4a 02 aa bb 08 04 12 00 1a 00");
    const auto read = std::dynamic_pointer_cast<PGS::ProceduralCylinder>(ReadShape(bytes));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Diameter, 0.25);
    EXPECT_EQ(read->Aspect, 4);
}

TEST(ProceduralCollectionTest, ShapeWithoutALeadingSubtypeFieldFailsToRead) {
    const struct {
        const char* name;
        const char* hex;
    } cases[] = {
        {"aspect before the subtype", "08 01 f2 01 00"}, {"no subtype at all", "08 01 12 00 1a 00"},
        {"unknown subtype 50", "92 03 00 12 00"},        {"two different subtypes", "f2 01 00 fa 01 00"},
        {"subtype not length-delimited", "f0 01 00"},    {"truncated subtype", "f2 01 05 f9 06"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ReadShape(FromHex(c.hex)), base::FormatError) << c.name;
    }
    // The same inside a whole node file: field 1 object, field 3 command holding an aspect only.
    EXPECT_THROW(MeshSerializer::Deserialize<SM::ProceduralCollection>(FromHex("0a 04 1a 02 08 01")),
                 base::FormatError);
}

TEST(ProceduralCollectionTest, ObjectsAndCommandsNeedNotBeAdjacent) {
    // Object with command box, then PartId, then command sphere.
    const auto bytes = FromHex("0a 0c 1a 03 f2 01 00 10 05 1a 03 d2 02 00");
    const auto read = MeshSerializer::Deserialize<SM::ProceduralCollection>(bytes);
    ASSERT_EQ(read.ProceduralObjects.size(), 1U);
    const auto& commands = read.ProceduralObjects[0].ProceduralCommands;
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_TRUE(std::dynamic_pointer_cast<PGS::ProceduralBox>(commands[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PGS::ProceduralSphere>(commands[1]));
    EXPECT_EQ(read.ProceduralObjects[0].PartId, 5);
}

TEST(ProceduralCollectionTest, NullCommandFailsToWrite) {
    SM::ProceduralCollection collection;
    collection.ProceduralObjects.emplace_back().ProceduralCommands.push_back(nullptr);
    EXPECT_THROW(MeshSerializer::SerializeToBytes(collection), base::ArgumentNullError);
}

}  // namespace
}  // namespace qzr::model
