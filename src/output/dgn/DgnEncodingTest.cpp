#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "math/text/NumberText.h"
#include "output/dgn/DGNByteWriter.h"
#include "output/dgn/DGNReader.h"
#include "output/dgn/DgnElements.h"

namespace qzr::output::dgn {
namespace {

using ::testing::ElementsAreArray;

const Linkage kLinkage{static_cast<std::int16_t>(0x8000), 21, 7, 0};

struct IntCase {
    std::int32_t value;
    bool fixLastBit;
    Bytes bytes;
};

TEST(DgnEncoding, IntegersAreStoredWithTheirHighWordFirst) {
    const IntCase cases[] = {
        {0, true, {0x00, 0x80, 0x00, 0x00}},
        {-5, true, {0xFF, 0x7F, 0xFB, 0xFF}},
        {10, false, {0x00, 0x00, 0x0A, 0x00}},
        {0x12345678, false, {0x34, 0x12, 0x78, 0x56}},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_THAT(DGNByteWriter::IntToBytes(c.value, c.fixLastBit), ElementsAreArray(c.bytes));
        EXPECT_EQ(ByteArrayEx::ReadInt32(c.bytes, 0, c.fixLastBit), c.value);
    }
}

struct VaxCase {
    double value;
    Bytes bytes;
};

TEST(DgnEncoding, DoublesAreVaxDFloats) {
    const VaxCase cases[] = {
        {1.0, {0x80, 0x40, 0, 0, 0, 0, 0, 0}},   {-2.5, {0x20, 0xC1, 0, 0, 0, 0, 0, 0}},
        {100.0, {0xC8, 0x43, 0, 0, 0, 0, 0, 0}}, {1e-40, {0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0}},        {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const VaxCase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_THAT(DGNByteWriter::DoubleToVaxBytes(c.value), ElementsAreArray(c.bytes));
        EXPECT_EQ(ByteArrayEx::ReadVaxDouble(c.bytes, 0), c.value == 1e-40 ? 0.0 : c.value);
    }
    for (const double value : {0.1, -1234.5678, 3.0e20, 1.0 / 3.0, 2147483647.0}) {
        SCOPED_TRACE(value);
        const double back = ByteArrayEx::ReadVaxDouble(DGNByteWriter::DoubleToVaxBytes(value), 0);
        EXPECT_EQ(back, math::RoundHalfEven(value, 10));
    }
    EXPECT_EQ(ByteArrayEx::ReadVaxDouble(DGNByteWriter::DoubleToVaxBytes(0.1), 0), 0.1);
}

TEST(DgnEncoding, DoublesOutsideTheVaxRangeFail) {
    EXPECT_THROW(DGNByteWriter::DoubleToVaxBytes(1e39), base::OverflowError);
    EXPECT_THROW(DGNByteWriter::DoubleToVaxBytes(std::numeric_limits<double>::quiet_NaN()),
                 NotFiniteNumberException);
    EXPECT_THROW(DGNByteWriter::DoubleToVaxBytes(-std::numeric_limits<double>::infinity()),
                 NotFiniteNumberException);
}

TEST(DgnEncoding, CoordinatesAreCheckedAgainstThe32BitRangeAndTruncated) {
    EXPECT_EQ(IntVector3(2147483647.0, -7.9, 7.9), IntVector3(2147483647, -7, 7));
    EXPECT_EQ(IntVector3({1.5, -2.0, 0.0}, 1000, {-500.0, 0.0, 10.0}), IntVector3(2000, -2000, -10));
    struct Bad {
        math::Vector3D point;
        const char* message;
    };
    const Bad bad[] = {
        {{2147483647.5, 0, 0}, "Too big 'X' coordinate! value = 2147483647.5 "},
        {{0, -2147483648.5, 0}, "Too big 'Y' coordinate! value = -2147483648.5 "},
        {{0, 0, std::numeric_limits<double>::quiet_NaN()}, "Too big 'Z' coordinate! value = NaN "},
    };
    for (const Bad& b : bad) {
        try {
            IntVector3(b.point.X, b.point.Y, b.point.Z);
            ADD_FAILURE() << b.message;
        } catch (const base::OverflowError& error) {
            EXPECT_STREQ(error.what(), b.message);
        }
    }
}

TEST(DgnEncoding, BitNumbersBeyondTheValueFail) {
    EXPECT_EQ(DGNByteWriter::SetBitValue(std::uint16_t{0}, 15, true), 0x8000);
    EXPECT_EQ(DGNByteWriter::SetBitValue(std::uint8_t{0xFF}, 3, false), 0xF7);
    EXPECT_EQ(DGNByteWriter::WriteInByte(0x01, 3, 0x05), 0x29);
    EXPECT_THROW(DGNByteWriter::SetBitValue(std::uint16_t{0}, 16, true), base::ArgumentError);
    EXPECT_THROW(DGNByteWriter::SetBit(0, 8), base::ArgumentError);
}

TEST(DgnElementsTest, ALineIsSixtyEightBytesWithItsLinkage) {
    ElementLine line({1, 2, 3}, {-4, 5, 6}, kLinkage);
    const Bytes bytes = line.ToBytes();
    EXPECT_EQ(line.ContentLength(), 24U);
    ASSERT_EQ(bytes.size(), 68U);
    EXPECT_EQ(line.Header.WordsToFollow, 32);
    EXPECT_EQ(line.DispHeader.LinkageDataOffset, 14);
    const Bytes head = {0x01, 0x03, 0x20, 0x00};
    EXPECT_THAT(Bytes(bytes.begin(), bytes.begin() + 4), ElementsAreArray(head));
    // The range: low (-4, 2, 3), sign-flipped.
    EXPECT_THAT(Bytes(bytes.begin() + 4, bytes.begin() + 8),
                ElementsAreArray(DGNByteWriter::IntToBytes(-4, true)));
    // Display header: group, linkage offset, class, flags, weight 1 × 8 + style 0, colour 1.
    const Bytes display = {0, 0, 14, 0, 0, efNew, 8, 1};
    EXPECT_THAT(Bytes(bytes.begin() + 28, bytes.begin() + 36), ElementsAreArray(display));
    const Bytes linkage = {0x00, 0x80, 21, 0, 7, 0, 0, 0};
    EXPECT_THAT(Bytes(bytes.end() - 8, bytes.end()), ElementsAreArray(linkage));
}

std::vector<std::unique_ptr<DispElementBase>> Children(std::unique_ptr<DispElementBase> a,
                                                       std::unique_ptr<DispElementBase> b = nullptr) {
    std::vector<std::unique_ptr<DispElementBase>> children;
    children.push_back(std::move(a));
    if (b != nullptr) {
        children.push_back(std::move(b));
    }
    return children;
}

TEST(DgnElementsTest, ACellKeepsItsHeaderOnLevelZeroAndCountsItsComponents) {
    auto line = std::make_unique<ElementLine>(IntVector3(0, 0, 0), IntVector3(10, 10, 10), kLinkage);
    ElementLine* inner = line.get();
    ElementCell cell(Children(std::move(line)), Linkage{});
    cell.SetLevel(5);
    const Bytes bytes = cell.ToBytes();
    EXPECT_EQ(cell.WordsInDescription(), 77);
    EXPECT_EQ(cell.Length(), 132U);
    EXPECT_EQ(cell.Header.WordsToFollow, 64);
    EXPECT_EQ(bytes.size(), cell.FullLength());
    EXPECT_TRUE(inner->Header.ComponentOfComplex);
    EXPECT_EQ(cell.Header.Level, 0);
    EXPECT_EQ(inner->Header.Level, 5);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[132], 0x85);  // the line: level 5, part of a complex element
    // Level map, word 0: bit 4.
    EXPECT_EQ(bytes[44] | (bytes[45] << 8), 0x10);
    EXPECT_EQ(cell.DispHeader.Flags & efHoleOrSolid, efHoleOrSolid);
}

TEST(DgnElementsTest, ASolidReportsTheLengthItWrites) {
    auto a = std::make_unique<ElementMultiPoint>(MultiPointType::LineString,
                                                 std::vector<IntVector3>{{0, 0, 0}, {1, 1, 1}}, kLinkage);
    auto b = std::make_unique<ElementMultiPoint>(
        MultiPointType::LineString, std::vector<IntVector3>{{5, 5, 5}, {-1, 2, 3}, {4, 4, 4}}, kLinkage);
    ElementSolidOrSurface solid(SolidOrSurface::Solid, Children(std::move(a), std::move(b)), 0, 1, kLinkage);
    EXPECT_EQ(solid.Length(), 50U);
    EXPECT_EQ(solid.ToBytes().size(), solid.FullLength());
    EXPECT_EQ(solid.FullLength(), 50U + (36 + 26 + 8) + (36 + 38 + 8));
    EXPECT_EQ(solid.Header.boundingBox, IntBoundingBox3D({-1, 0, 0}, {5, 5, 5}));
    EXPECT_EQ(solid.DispHeader.Flags & efHasAttributes, efHasAttributes);
}

TEST(DgnElementsTest, LimitsOfElementsAndCellsAreReported) {
    std::vector<std::unique_ptr<DispElementBase>> children;
    // Shapes of 1000 vertices: 12078 bytes each; eleven of them exceed 65535 words in a cell.
    std::vector<IntVector3> vertices(1000, IntVector3(1, 2, 3));
    for (int i = 0; i < 11; ++i) {
        children.push_back(std::make_unique<ElementMultiPoint>(MultiPointType::Shape, vertices, kLinkage));
    }
    try {
        ElementCell cell(std::move(children), kLinkage);
        ADD_FAILURE();
    } catch (const TooLongContentException& error) {
        EXPECT_EQ(error.CurrentLenght, 43 + 11 * 12046 / 2);
        EXPECT_EQ(error.MaxLenght, 65490);
        EXPECT_EQ(std::string(error.what()), "Too long cell content. Current lenght: 66296. Maximal: 65490");
    }
    ElementMultiPoint huge(MultiPointType::Shape, std::vector<IntVector3>(11000, IntVector3()), kLinkage);
    EXPECT_THROW(huge.ToBytes(), TooLongContentException);
    EXPECT_THROW(ElementCell({}, kLinkage), base::ArgumentError);
    EXPECT_THROW(ElementMultiPoint(MultiPointType::Shape, {}, kLinkage), base::ArgumentError);
}

// Every element class written and read back gives the same bytes.
TEST(DgnElementsTest, ElementsReadBackAsTheyWereWritten) {
    std::vector<std::unique_ptr<ElementBase>> elements;
    elements.push_back(std::make_unique<ElementLine>(IntVector3(1, 2, 3), IntVector3(4, 5, 6), kLinkage));
    elements.push_back(std::make_unique<ElementMultiPoint>(
        MultiPointType::Shape, std::vector<IntVector3>{{1, 1, 1}, {2, -2, 2}, {1, 1, 1}}, kLinkage));
    elements.push_back(std::make_unique<ElementEllipse>(
        math::Vector3D(1.5, -2, 3), 1000, 500, std::array<std::int32_t, 4>{2147483647, 0, 0, 0}, kLinkage));
    elements.push_back(std::make_unique<ElementArc>(math::Vector3D(0, 0, 1), 0, 64800000, 250, 250,
                                                    std::array<std::int32_t, 4>{1, 2, 3, 4}, kLinkage));
    elements.push_back(std::make_unique<ElementCone>(math::Vector3D(0, 0, 0), 10, math::Vector3D(100, 0, 0),
                                                     5, std::array<std::int32_t, 4>{5, 6, 7, 8}, kLinkage));
    for (auto& element : elements) {
        auto* graphic = static_cast<DispElementBase*>(element.get());
        graphic->DispHeader.Flags |= efHasAttributes;
        graphic->DispHeader.ColorIndex = 42;
        graphic->DispHeader.Style = 3;
        graphic->DispHeader.Weight = 7;
        graphic->DispHeader.Class = 4;
        element->SetLevel(17);
    }
    std::string data;
    std::vector<Bytes> written;
    for (auto& element : elements) {
        written.push_back(element->ToBytes());
        data.append(written.back().begin(), written.back().end());
    }
    data += "\xFF\xFF";
    std::istringstream stream(data);
    std::size_t index = 0;
    for (auto& element : DGNReader::ReadDGN(stream)) {
        ASSERT_LT(index, written.size());
        EXPECT_EQ(element->ClassName(), elements[index]->ClassName());
        EXPECT_THAT(element->ToBytes(), ElementsAreArray(written[index])) << elements[index]->ToString();
        ++index;
    }
    EXPECT_EQ(index, written.size());
}

TEST(DgnElementsTest, AColourTableOfFourHundredAndOneWordsHasNoTrailingBytes) {
    Bytes element;
    ElementHeader header(ElementColorTable::TypeNumber);
    header.WordsToFollow = 401;
    header.AppendBytes(element);
    element.resize(806, 0);
    element[38 + 3 * 5] = 200;
    // The linkage offset as the writer sets it: past the content.
    element[30] = 387 & 0xFF;
    element[31] = 387 >> 8;
    const ElementColorTable table(element, 0);
    EXPECT_TRUE(table.TrailingBytes.empty());
    ASSERT_EQ(table.Colors.size(), 256U);
    EXPECT_EQ(table.Colors[5].r, 200);
    Bytes longer = element;
    longer[2] = 403 & 0xFF;
    longer[3] = 403 >> 8;
    longer[30] = 389 & 0xFF;
    longer[31] = 389 >> 8;
    longer.insert(longer.end(), {9, 9, 9, 9});
    ElementColorTable kept(longer, 0);
    EXPECT_EQ(kept.TrailingBytes.size(), 4U);
    EXPECT_THAT(kept.ToBytes(), ElementsAreArray(longer));
}

TEST(DgnElementsTest, ElementsShorterThanTheirContentAreRejected) {
    // A line claiming 26 words: its display header fits, its points do not.
    std::istringstream stream(std::string("\x01\x03\x1a\x00", 4) + std::string(24 + 28, '\0') + "\xFF\xFF");
    auto elements = DGNReader::ReadDGN(stream);
    EXPECT_THROW(
        {
            for (auto& element : elements) {
                (void)element;
            }
        },
        base::FormatError);
}

}  // namespace
}  // namespace qzr::output::dgn
