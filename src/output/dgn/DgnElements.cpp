/*
 * Converts design file elements between objects and their bytes. Reading constructors take a
 * decoded header and the content after it; the byte positions in them count from the start of the
 * element, hence the subtraction of kHeaderBytes. For writing, AppendBytes works out the lengths,
 * writes the headers and calls the class's ContentToBytes, whose field order must match the
 * reading constructor where there is one. Complex elements write themselves first and then their
 * components, and derive range, level map and class map from them.
 */
#include "output/dgn/DgnElements.h"

#include <algorithm>

#include "core/text/Format.h"
#include "output/dgn/DGNByteWriter.h"

namespace qzr::output::dgn {

namespace {

// Writes four words, 8 bytes; the casts keep the bit patterns of negative values.
void AppendLinkage(Bytes& out, const Linkage& linkage) {
    for (const std::int16_t value :
         {linkage.ValueOne, linkage.ValueTwo, linkage.ValueThree, linkage.ValueFour}) {
        DGNByteWriter::AppendUInt16(out, static_cast<std::uint16_t>(value));
    }
}

Bytes LinkageBytes(const Linkage& linkage) {
    Bytes out;
    AppendLinkage(out, linkage);
    return out;
}

void AppendQuaternion(Bytes& out, const std::array<std::int32_t, 4>& values) {
    for (const std::int32_t value : values) {
        DGNByteWriter::AppendInt(out, value, false);
    }
}

IntBoundingBox3D BoxOf(const std::vector<IntVector3>& points) {
    // Needs at least one point, as the box starts from the first; starting from an empty box at
    // zero would draw the origin into the range.
    IntBoundingBox3D box(points.front());
    for (const IntVector3& point : points) {
        box.Expand(point);
    }
    return box;
}

// Has to run before a length is narrowed to the 16-bit word count, which would otherwise wrap. The
// error reports words, not bytes.
void CheckTotal(std::size_t total, const char* text, std::int64_t maximum) {
    if (total >= kMaxElementBytes) {
        throw TooLongContentException(text, static_cast<std::int64_t>(total / 2), maximum);
    }
}

}  // namespace

std::atomic<std::int64_t> ElementBase::MaxIndex{0};

ElementHeader ElementHeader::Decode(std::span<const std::uint8_t> bytes) {
    const BlobReader reader(bytes, 0);
    ElementHeader header;
    const std::uint8_t first = reader.GetByte(0);
    // The low six bits are the level and the top two are flags: 0x88 is level 8 with the component
    // flag set.
    header.Level = first & 0x3F;
    header.Reserved = (first & 0x40) != 0;
    header.ComponentOfComplex = (first & 0x80) != 0;
    const std::uint8_t second = reader.GetByte(1);
    // The top bit marks a deleted element: 0x89 is a deleted element of type 9.
    header.Type = second & 0x7F;
    header.Deleted = (second & 0x80) != 0;
    header.WordsToFollow = reader.GetUInt16(2);
    header.boundingBox = reader.GetIntBoundingBox3D(4, true);
    return header;
}

void ElementHeader::AppendBytes(Bytes& out) const {
    // The masks keep a level above 63 or a type above 127 from spilling into the flag bits.
    out.push_back(
        static_cast<std::uint8_t>((Level & 0x3F) | (Reserved ? 0x40 : 0) | (ComponentOfComplex ? 0x80 : 0)));
    out.push_back(static_cast<std::uint8_t>((Type & 0x7F) | (Deleted ? 0x80 : 0)));
    DGNByteWriter::AppendUInt16(out, WordsToFollow);
    boundingBox.AppendBytes(out, true);
}

// The counter is raised atomically before use, so elements made on several threads get different
// numbers, starting at 1.
ElementBase::ElementBase(const ElementHeader& header) : Header(header), Id(++MaxIndex) {}

std::size_t ElementBase::Length() const {
    return kHeaderBytes + ContentLength();
}

void ElementBase::AppendBytes(Bytes& out) {
    // The length is checked before anything is appended, so a refused element adds no bytes to
    // `out`. The word count in the header is set anew at each writing; a value stored there
    // earlier is overwritten.
    const std::size_t total = Length();
    CheckTotal(total, "Too long element content.", 65535);
    Header.WordsToFollow = static_cast<std::uint16_t>(total / 2 - 2);
    Header.AppendBytes(out);
    ContentToBytes(out);
}

Bytes ElementBase::ToBytes() {
    Bytes out;
    // FullLength includes the components of a complex element, so the buffer is large enough for
    // all of them.
    out.reserve(FullLength());
    AppendBytes(out);
    return out;
}

void ElementBase::SetLevel(std::uint8_t level) {
    Header.Level = level;
}

std::string ElementBase::ToString() const {
    return core::Format(" {0}, Element type {1}", ClassName(), static_cast<int>(Header.Type));
}

DispElementBase::DispElementBase(std::uint8_t type, const Linkage& linkage)
    : ElementBase(ElementHeader(type)), AttributeData(LinkageBytes(linkage)) {}

DispElementBase::DispElementBase(const ElementHeader& header, std::span<const std::uint8_t> content,
                                 std::size_t offset, bool readAttributes)
    : ElementBase(header) {
    // Positions below are those of the element; the content starts after its 28-byte header.
    const BlobReader reader(content, offset);
    const auto at = [](std::size_t elementPosition) { return elementPosition - kHeaderBytes; };
    DispHeader._groupNumber = reader.GetUInt16(at(28));
    DispHeader.LinkageDataOffset = reader.GetUInt16(at(30));
    DispHeader.Class = reader.GetByte(at(32)) & 0x0F;
    DispHeader.Flags = reader.GetByte(at(33));
    // One byte holds both values: style in the low three bits, weight in the upper five. The byte
    // 19 is weight 2 and style 3.
    DispHeader.Style = reader.GetNumberFromBits(at(34), 3, 0);
    DispHeader.Weight = reader.GetNumberFromBits(at(34), 5, 3);
    DispHeader.ColorIndex = reader.GetByte(at(35));
    if (readAttributes && (DispHeader.Flags & efHasAttributes) != 0) {
        // The offset counts words from byte 32. A line with 8 linkage bytes has offset 14 and 32
        // words to follow, so its attributes run from byte 60 up to byte 68.
        const std::size_t start = std::size_t{DispHeader.LinkageDataOffset} * 2 + 32;
        const std::size_t end = std::size_t{header.WordsToFollow} * 2 + 4;
        if (start < end) {
            const std::size_t first = offset + at(start);
            // Written with subtractions because a sum of positions taken from the file could wrap
            // around and pass the check.
            if (end - start > content.size() || first > content.size() - (end - start)) {
                throw base::FormatError(core::Format(
                    "The attribute data of a design file element of type {0} lies outside the element.",
                    static_cast<int>(header.Type)));
            }
            AttributeData.assign(content.begin() + static_cast<std::ptrdiff_t>(first),
                                 content.begin() + static_cast<std::ptrdiff_t>(first + (end - start)));
        }
    }
}

// Counts this element alone; components of a complex element are added by FullLength.
std::size_t DispElementBase::Length() const {
    return kHeaderBytes + kDispHeaderBytes + ContentLength() + AttributeData.size();
}

void DispElementBase::AppendOwnBytes(Bytes& out) {
    const std::size_t content = ContentLength();
    const std::size_t total = kHeaderBytes + kDispHeaderBytes + content + AttributeData.size();
    CheckTotal(total, "Too long element content.", 65535);
    // Inverse of the position worked out when reading: the 24 content bytes of a line give (24 +
    // 4) / 2 = 14. Both this offset and the word count must be set before the headers are written
    // below.
    DispHeader.LinkageDataOffset = static_cast<std::uint16_t>((content + 4) / 2);
    Header.WordsToFollow = static_cast<std::uint16_t>(total / 2 - 2);
    Header.AppendBytes(out);
    DGNByteWriter::AppendUInt16(out, DispHeader._groupNumber);
    DGNByteWriter::AppendUInt16(out, DispHeader.LinkageDataOffset);
    out.push_back(DispHeader.Class);
    out.push_back(DispHeader.Flags);
    // Weight goes into the upper five bits, so it must not exceed 31, and style must stay below 8
    // or it would change the weight.
    out.push_back(static_cast<std::uint8_t>(DispHeader.Weight * 8 + DispHeader.Style));
    out.push_back(DispHeader.ColorIndex);
    ContentToBytes(out);
    out.insert(out.end(), AttributeData.begin(), AttributeData.end());
}

void DispElementBase::AppendBytes(Bytes& out) {
    AppendOwnBytes(out);
}

void DispElementBase::SetColorIndex(std::uint8_t colorIndex) {
    DispHeader.ColorIndex = colorIndex;
}

// One bit per level, spread over four words: level 1 is bit 0 of the first word, level 20 is bit
// 19 and so the value 8 in the second. Level 0 and levels above 63 give an empty map.
std::array<std::uint16_t, 4> DispElementBase::GetLevelMap() const {
    std::array<std::uint16_t, 4> map{};
    const int level = Header.Level;
    if (level >= 1 && level <= 63) {
        const int bit = level - 1;
        map[static_cast<std::size_t>(bit / 16)] = static_cast<std::uint16_t>(1U << (bit % 16));
    }
    return map;
}

// A map with the bit of this element's class set; class 2 gives 4. A class above 15 has no bit and
// is an ArgumentError.
std::uint16_t DispElementBase::GetClassMap() const {
    return DGNByteWriter::SetBitValue(std::uint16_t{0}, DispHeader.Class, true);
}

ComplexElement::ComplexElement(std::uint8_t type, std::vector<std::unique_ptr<DispElementBase>> childElements,
                               const Linkage& linkage)
    : DispElementBase(type, linkage), _childElements(std::move(childElements)) {
    // Checked before the range is taken from the first component, which has to exist.
    if (_childElements.empty()) {
        throw base::ArgumentError("A cell, solid or surface needs at least one component.");
    }
    Header.boundingBox = _childElements.front()->Header.boundingBox;
    // The range is gathered once, here: components need their own ranges beforehand, and later
    // changes to them are not followed. The flag marks each one in its own header as part of a
    // larger element.
    for (const auto& child : _childElements) {
        child->Header.ComponentOfComplex = true;
        Header.boundingBox.Expand(child->Header.boundingBox);
    }
}

std::size_t ComplexElement::FullLength() const {
    std::size_t length = Length();
    for (const auto& child : _childElements) {
        // Asks for the full length, so a component that is itself complex counts with its own
        // components.
        length += child->FullLength();
    }
    return length;
}

// Components must follow their header directly and in order, since nothing but that position links
// them to it.
void ComplexElement::AppendBytes(Bytes& out) {
    AppendOwnBytes(out);
    for (const auto& child : _childElements) {
        child->AppendBytes(out);
    }
}

void ComplexElement::SetLevel(std::uint8_t level) {
    for (const auto& child : _childElements) {
        child->SetLevel(level);
    }
    DispElementBase::SetLevel(level);
}

void ComplexElement::SetColorIndex(std::uint8_t colorIndex) {
    DispElementBase::SetColorIndex(colorIndex);
    for (const auto& child : _childElements) {
        child->SetColorIndex(colorIndex);
    }
}

// Joins the maps of this element and its components: levels 1 and 3 give 1 | 4 = 5 in the first
// word.
std::array<std::uint16_t, 4> ComplexElement::GetLevelMap() const {
    std::array<std::uint16_t, 4> map = DispElementBase::GetLevelMap();
    for (const auto& child : _childElements) {
        const auto childMap = child->GetLevelMap();
        for (std::size_t i = 0; i < map.size(); ++i) {
            map[i] |= childMap[i];
        }
    }
    return map;
}

std::uint16_t ComplexElement::GetClassMap() const {
    std::uint16_t map = DispElementBase::GetClassMap();
    for (const auto& child : _childElements) {
        map |= child->GetClassMap();
    }
    return map;
}

ElementCell::ElementCell(std::vector<std::unique_ptr<DispElementBase>> childElements, const Linkage& linkage)
    : ComplexElement(TypeNumber, std::move(childElements), linkage) {
    // The cell header's own 4 attribute words are not counted.
    std::int64_t words = 43;
    // The start value of 43 is the cell's content after the length word itself: 86 bytes. One line
    // of 68 bytes adds 34 words, giving 77. The sum is kept in 64 bits so that the check below
    // sees it before it is narrowed.
    for (const auto& child : _childElements) {
        words += static_cast<std::int64_t>(child->FullLength() / 2);
    }
    if (words > 65535) {
        throw TooLongContentException("Too long cell content.", words, 65490);
    }
    // Fixed here and not counted again when writing, so the lengths of the components must not
    // change after the cell is made.
    _wordsInDescription = static_cast<std::uint16_t>(words);
    _range = Header.boundingBox;
    _classMap = GetClassMap();
    _levelMap = GetLevelMap();
    // The cell header stays on level 0; the levels of its components are found in the level map.
    Header.Level = 0;
    DispHeader.Flags |= efHoleOrSolid;
}

// Writes 88 bytes, of which the first word gives the length of what follows. A change in the
// fields here also changes the 43 words counted in the constructor.
void ElementCell::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendUInt16(out, _wordsInDescription);
    DGNByteWriter::AppendInt(out, 0, false);
    DGNByteWriter::AppendUInt16(out, _classMap);
    for (const std::uint16_t word : _levelMap) {
        DGNByteWriter::AppendUInt16(out, word);
    }
    // Unlike the range in the element header, this copy is written without flipping the sign bits.
    _range.AppendBytes(out, false);
    // The matrix is written column by column: [0][0], [1][0], [2][0], then [0][1] and so on.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            DGNByteWriter::AppendInt(out, _transform.Matrix[row][column], false);
        }
    }
    IntVector3().AppendBytes(out, false);
}

void ElementCell::AppendBytes(Bytes& out) {
    // SetLevel may have moved the components since construction without touching the stored maps,
    // so they are gathered again before ContentToBytes writes them.
    _classMap = GetClassMap();
    _levelMap = GetLevelMap();
    ComplexElement::AppendBytes(out);
}

void ElementCell::SetLevel(std::uint8_t level) {
    // The base class also sets the cell's own level, which is put back to 0 so that it adds no bit
    // to the level map.
    ComplexElement::SetLevel(level);
    Header.Level = 0;
}

ElementSolidOrSurface::ElementSolidOrSurface(SolidOrSurface type,
                                             std::vector<std::unique_ptr<DispElementBase>> childElements,
                                             std::uint8_t surfType, std::uint8_t boundaryElementsCount,
                                             const Linkage& linkage)
    : ComplexElement(static_cast<std::uint8_t>(type), std::move(childElements), linkage),
      _surfType(surfType),
      _boundaryElementsMinusOne(static_cast<std::uint8_t>(boundaryElementsCount - 1)) {
    // The 2 words are those that follow the length word in the content: the component count, then
    // the surface type and boundary count sharing one word.
    std::int64_t words = 2;
    for (const auto& child : _childElements) {
        words += static_cast<std::int64_t>(child->Length() / 2);
    }
    _components = static_cast<std::uint16_t>(_childElements.size());
    if (words > 65535) {
        throw TooLongContentException("Too long surface content.", words, 65535);
    }
    _wordsInDescription =
        static_cast<std::uint16_t>(words + static_cast<std::int64_t>(AttributeData.size() / 2));
    // Announces the linkage data to readers; the reading constructor of DispElementBase loads
    // attributes only when this flag is set.
    DispHeader.Flags |= efHasAttributes;
}

void ElementSolidOrSurface::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendUInt16(out, _wordsInDescription);
    DGNByteWriter::AppendUInt16(out, _components);
    out.push_back(_surfType);
    out.push_back(_boundaryElementsMinusOne);
}

ElementLine::ElementLine(const IntVector3& start, const IntVector3& end, const Linkage& linkage)
    : DispElementBase(TypeNumber, linkage), Start(start), End(end) {
    // The box comes out the same whichever end is given first.
    Header.boundingBox = BoxOf({start, end});
}

ElementLine::ElementLine(const ElementHeader& header, std::span<const std::uint8_t> content,
                         std::size_t offset)
    : DispElementBase(header, content, offset) {
    // The range stays as decoded from the header and is not worked out again from the two points.
    const BlobReader reader(content, offset);
    Start = reader.GetIntVector3(36 - kHeaderBytes, false);
    End = reader.GetIntVector3(48 - kHeaderBytes, false);
}

void ElementLine::ContentToBytes(Bytes& out) const {
    Start.AppendBytes(out, false);
    End.AppendBytes(out, false);
}

ElementMultiPoint::ElementMultiPoint(MultiPointType type, std::vector<IntVector3> vertices,
                                     const Linkage& linkage)
    : DispElementBase(static_cast<std::uint8_t>(type), linkage), Vertices(std::move(vertices)) {
    // BoxOf below takes the first vertex, so an empty list has to be refused before it.
    if (Vertices.empty()) {
        throw base::ArgumentError("A line string or shape needs at least one vertex.");
    }
    Header.boundingBox = BoxOf(Vertices);
}

ElementMultiPoint::ElementMultiPoint(const ElementHeader& header, std::span<const std::uint8_t> content,
                                     std::size_t offset)
    : DispElementBase(header, content, offset) {
    const BlobReader reader(content, offset);
    const std::uint16_t count = reader.GetUInt16(36 - kHeaderBytes);
    // Checked before anything is reserved: the count is only believed as far as the bytes go.
    if (count > 0) {
        // Reads the last vertex only for its bounds check: with 3 vertices it lies at content
        // position 34. A count of 0 is left out because the subtraction would wrap.
        reader.GetIntVector3(38 - kHeaderBytes + 12 * (std::size_t{count} - 1), false);
    }
    Vertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Vertices.push_back(reader.GetIntVector3(38 - kHeaderBytes + 12 * i, false));
    }
}

// Takes 2 + 12 bytes per vertex; five vertices make 62 bytes.
void ElementMultiPoint::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendUInt16(out, static_cast<std::uint16_t>(Vertices.size()));
    for (const IntVector3& vertex : Vertices) {
        vertex.AppendBytes(out, false);
    }
}

// Works out no range, unlike lines and multi-point elements; a caller that needs one sets it in
// the header.
ElementEllipse::ElementEllipse(const math::Vector3D& center, double primary, double secondary,
                               const std::array<std::int32_t, 4>& rotation, const Linkage& linkage)
    : DispElementBase(TypeNumber, linkage),
      Center(center),
      Primary(primary),
      Secondary(secondary),
      Rotation(rotation) {}

ElementEllipse::ElementEllipse(const ElementHeader& header, std::span<const std::uint8_t> content,
                               std::size_t offset)
    : DispElementBase(header, content, offset) {
    const BlobReader reader(content, offset);
    // Two 8-byte axes, 16 bytes of rotation and 24 of centre fill bytes 36 to 91.
    Primary = reader.GetDouble(36 - kHeaderBytes);
    Secondary = reader.GetDouble(44 - kHeaderBytes);
    Rotation = reader.GetQuaternion(52 - kHeaderBytes);
    Center = reader.GetVector3D(68 - kHeaderBytes);
}

void ElementEllipse::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendVax(out, Primary);
    DGNByteWriter::AppendVax(out, Secondary);
    AppendQuaternion(out, Rotation);
    DGNByteWriter::AppendVector3D(out, Center);
}

// As for the ellipse, the header range is not derived from the geometry.
ElementArc::ElementArc(const math::Vector3D& center, std::int32_t startAngle, std::int32_t sweepAngle,
                       double primary, double secondary, const std::array<std::int32_t, 4>& orientation,
                       const Linkage& linkage)
    : DispElementBase(TypeNumber, linkage),
      Center(center),
      StartAngle(startAngle),
      SweepAngle(sweepAngle),
      Primary(primary),
      Secondary(secondary),
      Orientation(orientation) {}

ElementArc::ElementArc(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset)
    : DispElementBase(header, content, offset) {
    const BlobReader reader(content, offset);
    // The two angles are plain 32-bit integers and come before the axes, so everything after them
    // lies 8 bytes further on than in an ellipse.
    StartAngle = reader.GetInt32(36 - kHeaderBytes, false);
    SweepAngle = reader.GetInt32(40 - kHeaderBytes, false);
    Primary = reader.GetDouble(44 - kHeaderBytes);
    Secondary = reader.GetDouble(52 - kHeaderBytes);
    Orientation = reader.GetQuaternion(60 - kHeaderBytes);
    Center = reader.GetVector3D(76 - kHeaderBytes);
}

void ElementArc::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendInt(out, StartAngle, false);
    DGNByteWriter::AppendInt(out, SweepAngle, false);
    DGNByteWriter::AppendVax(out, Primary);
    DGNByteWriter::AppendVax(out, Secondary);
    AppendQuaternion(out, Orientation);
    DGNByteWriter::AppendVector3D(out, Center);
}

// ConeData is not a parameter and keeps its default; the header range is left to the caller here
// too.
ElementCone::ElementCone(const math::Vector3D& center1, double radius1, const math::Vector3D& center2,
                         double radius2, const std::array<std::int32_t, 4>& orientation,
                         const Linkage& linkage)
    : DispElementBase(TypeNumber, linkage),
      Rotation(orientation),
      Center1(center1),
      Radius1(radius1),
      Center2(center2),
      Radius2(radius2) {}

ElementCone::ElementCone(const ElementHeader& header, std::span<const std::uint8_t> content,
                         std::size_t offset)
    : DispElementBase(header, content, offset) {
    const BlobReader reader(content, offset);
    // This single word at the start shifts the fields after it: rotation at 38, first centre at
    // 54, and the last radius ends at byte 118.
    ConeData = reader.GetUInt16(36 - kHeaderBytes);
    Rotation = reader.GetQuaternion(38 - kHeaderBytes);
    Center1 = reader.GetVector3D(54 - kHeaderBytes);
    Radius1 = reader.GetDouble(78 - kHeaderBytes);
    Center2 = reader.GetVector3D(86 - kHeaderBytes);
    Radius2 = reader.GetDouble(110 - kHeaderBytes);
}

// Centre and radius alternate, 82 bytes in all; grouping the two radii would no longer match the
// positions read above.
void ElementCone::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendUInt16(out, ConeData);
    AppendQuaternion(out, Rotation);
    DGNByteWriter::AppendVector3D(out, Center1);
    DGNByteWriter::AppendVax(out, Radius1);
    DGNByteWriter::AppendVector3D(out, Center2);
    DGNByteWriter::AppendVax(out, Radius2);
}

ElementColorTable::ElementColorTable(const ElementHeader& header, std::span<const std::uint8_t> content,
                                     std::size_t offset)
    : DispElementBase(header, content, offset, false) {
    const BlobReader reader(content, offset);
    ScreenFlag = reader.GetUInt16(36 - kHeaderBytes);
    // Touches the last colour byte so that content that is too short fails here, before memory is
    // reserved.
    reader.GetByte(806 - kHeaderBytes - 1);
    Colors.reserve(256);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t at = 38 - kHeaderBytes + 3 * i;
        Colors.emplace_back(reader.GetByte(at), reader.GetByte(at + 1), reader.GetByte(at + 2), 0);
    }
    const std::size_t trailing = offset + 806 - kHeaderBytes;
    // 401 words to follow are exactly 806 bytes, the end of the 256 colours. Anything longer is
    // kept and written back after them.
    if (header.WordsToFollow > 401 && content.size() > trailing) {
        TrailingBytes.assign(content.begin() + static_cast<std::ptrdiff_t>(trailing), content.end());
    }
}

// Takes a whole element including its header. The limits on both positions keep subspan within the
// data, so that bytes that are too short are left to the bounds checks of the reader.
ElementColorTable::ElementColorTable(std::span<const std::uint8_t> element, std::size_t offset)
    : ElementColorTable(ElementHeader::Decode(element.subspan(std::min(offset, element.size()))),
                        element.subspan(std::min(offset + kHeaderBytes, element.size())), 0) {}

void ElementColorTable::ContentToBytes(Bytes& out) const {
    DGNByteWriter::AppendUInt16(out, ScreenFlag);
    // The fourth colour component has no place in the file; reading sets it to 0.
    for (const math::types::Color32& color : Colors) {
        out.push_back(color.r);
        out.push_back(color.g);
        out.push_back(color.b);
    }
    out.insert(out.end(), TrailingBytes.begin(), TrailingBytes.end());
}

// Copies the content, so the bytes passed in need not outlive the element. An offset past the end
// gives empty content.
RawElement::RawElement(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset)
    : ElementBase(header),
      Content(content.begin() + static_cast<std::ptrdiff_t>(std::min(offset, content.size())),
              content.end()) {}

void RawElement::ContentToBytes(Bytes& out) const {
    out.insert(out.end(), Content.begin(), Content.end());
}

TCBElement::TCBElement(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset)
    : RawElement(header, content, offset) {}

std::int32_t TCBElement::SubUnits() const {
    // Content begins after the header, so element position 1112 is index 1084. The length is not
    // checked at construction: a design file header that is too short can be read and written, and
    // fails with a FormatError only when its units or origin are asked for.
    return ByteArrayEx::ReadInt32(Content, 1112 - kHeaderBytes, false);
}

std::int32_t TCBElement::MastreUnit() const {
    return ByteArrayEx::ReadInt32(Content, 1116 - kHeaderBytes, false);
}

math::Vector3D TCBElement::GlobalOrigin() const {
    // Three doubles, bytes 1240 to 1263 of the element.
    return ByteArrayEx::ReadVector3D(Content, 1240 - kHeaderBytes);
}

UnknownElement::UnknownElement(const ElementHeader& header, std::span<const std::uint8_t> content,
                               std::size_t offset)
    : RawElement(header, content, offset) {}

}  // namespace qzr::output::dgn
