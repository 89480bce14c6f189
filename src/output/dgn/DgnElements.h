#pragma once

// The elements of a 3D design file as they are written and read: every element opens with a 28-byte
// header (level, type, length, range); graphic elements follow with an 8-byte display header, their
// content and the 8 bytes of their attribute linkage; cells, solids and surfaces are followed by their
// components.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math/algebra/Vector3D.h"
#include "math/types/Color32.h"
#include "output/dgn/DgnTypes.h"

namespace qzr::output::dgn {

// The high byte of the properties word of graphic elements.
enum ElementFlags : std::uint8_t {
    efLocked = 1,
    efNew = 2,
    efModified = 4,
    efHasAttributes = 8,
    efIndependent = 16,
    efPlanar = 32,
    efNonsnappable = 64,
    efHoleOrSolid = 128,
};

enum class MultiPointType : std::uint8_t { LineString = 4, Shape = 6, Curve = 11, BSpline = 21 };
enum class SolidOrSurface : std::uint8_t { Surface = 18, Solid = 19 };

// The longest element the 16-bit word count can describe is below this many bytes.
constexpr std::size_t kMaxElementBytes = 131072;
constexpr std::size_t kHeaderBytes = 28;
constexpr std::size_t kDispHeaderBytes = 8;

struct ElementHeader {
    std::uint8_t Level = 1;
    // Kept from elements that were read (a design file header carries it); never set on new ones.
    bool Reserved = false;
    bool ComponentOfComplex = false;
    std::uint8_t Type = 0;
    bool Deleted = false;
    std::uint16_t WordsToFollow = 12;
    IntBoundingBox3D boundingBox;

    ElementHeader() = default;
    explicit ElementHeader(std::uint8_t type) : Type(type) {}
    // The first 28 bytes of `bytes` (base::FormatError when fewer).
    static ElementHeader Decode(std::span<const std::uint8_t> bytes);
    void AppendBytes(Bytes& out) const;
};

struct ElementDispHeader {
    std::uint16_t _groupNumber = 0;
    std::uint16_t LinkageDataOffset = 0;
    std::uint8_t Class = 0;
    std::uint8_t Flags = efNew;
    std::uint8_t Style = 0;
    std::uint8_t Weight = 1;
    std::uint8_t ColorIndex = 1;
};

class ElementBase {
public:
    virtual ~ElementBase() = default;
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    ElementHeader Header;
    // Unique within the process; never written.
    const std::int64_t Id;

    // Bytes of this element alone; FullLength adds the components of a cell, solid or surface and is
    // always the size of what AppendBytes writes.
    virtual std::size_t Length() const;
    virtual std::size_t FullLength() const { return Length(); }
    virtual std::size_t ContentLength() const = 0;
    virtual void ContentToBytes(Bytes& out) const = 0;
    // Appends the whole element (components too) and sets the word counts of the headers it writes.
    // TooLongContentException for an element of 131072 bytes or more.
    virtual void AppendBytes(Bytes& out);
    Bytes ToBytes();
    virtual void SetLevel(std::uint8_t level);

    // " {0}, Element type {1}" with the class name and the type number.
    std::string ToString() const;
    virtual std::string_view ClassName() const = 0;

protected:
    explicit ElementBase(const ElementHeader& header);
    static std::atomic<std::int64_t> MaxIndex;
};

// A graphic element.
class DispElementBase : public ElementBase {
public:
    ElementDispHeader DispHeader;
    // The linkage's 8 bytes on new elements; on elements read, what the display header points at.
    Bytes AttributeData;

    std::size_t Length() const override;
    void AppendBytes(Bytes& out) override;
    virtual void SetColorIndex(std::uint8_t colorIndex);
    virtual std::array<std::uint16_t, 4> GetLevelMap() const;
    virtual std::uint16_t GetClassMap() const;

protected:
    DispElementBase(std::uint8_t type, const Linkage& linkage);
    // Decodes the display header at `offset` of `content` (the bytes after the 28-byte header) and, when
    // `readAttributes`, the attribute data it points at.
    DispElementBase(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset,
                    bool readAttributes = true);
    void AppendOwnBytes(Bytes& out);
};

// A graphic element followed by the components it owns.
class ComplexElement : public DispElementBase {
public:
    std::size_t FullLength() const override;
    void AppendBytes(Bytes& out) override;
    void SetLevel(std::uint8_t level) override;
    void SetColorIndex(std::uint8_t colorIndex) override;
    std::array<std::uint16_t, 4> GetLevelMap() const override;
    std::uint16_t GetClassMap() const override;
    const std::vector<std::unique_ptr<DispElementBase>>& Children() const { return _childElements; }

protected:
    // The first component's range grown by the others'; base::ArgumentError without components.
    ComplexElement(std::uint8_t type, std::vector<std::unique_ptr<DispElementBase>> childElements,
                   const Linkage& linkage);
    std::vector<std::unique_ptr<DispElementBase>> _childElements;
};

class ElementCell final : public ComplexElement {
public:
    static constexpr std::uint8_t TypeNumber = 2;
    ElementCell(std::vector<std::unique_ptr<DispElementBase>> childElements, const Linkage& linkage);

    std::size_t ContentLength() const override { return 88; }
    void ContentToBytes(Bytes& out) const override;
    void AppendBytes(Bytes& out) override;
    // The components take the level; the cell header stays on level 0.
    void SetLevel(std::uint8_t level) override;
    std::string_view ClassName() const override { return "ElementCell"; }

    std::uint16_t WordsInDescription() const { return _wordsInDescription; }

private:
    std::uint16_t _wordsInDescription = 0;
    std::uint16_t _classMap = 0;
    std::array<std::uint16_t, 4> _levelMap{};
    IntBoundingBox3D _range;
    DGNTransformMatrix _transform;
};

class ElementSolidOrSurface final : public ComplexElement {
public:
    ElementSolidOrSurface(SolidOrSurface type, std::vector<std::unique_ptr<DispElementBase>> childElements,
                          std::uint8_t surfType, std::uint8_t boundaryElementsCount, const Linkage& linkage);

    std::size_t ContentLength() const override { return 6; }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementSolidOrSurface"; }

    std::uint16_t WordsInDescription() const { return _wordsInDescription; }
    std::uint8_t SurfaceType() const { return _surfType; }

private:
    std::uint16_t _wordsInDescription = 0;
    std::uint16_t _components = 0;
    std::uint8_t _surfType = 0;
    std::uint8_t _boundaryElementsMinusOne = 0;
};

class ElementLine final : public DispElementBase {
public:
    static constexpr std::uint8_t TypeNumber = 3;
    ElementLine(const IntVector3& start, const IntVector3& end, const Linkage& linkage);
    ElementLine(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);

    IntVector3 Start;
    IntVector3 End;

    std::size_t ContentLength() const override { return 24; }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementLine"; }
};

class ElementMultiPoint final : public DispElementBase {
public:
    // base::ArgumentError without vertices.
    ElementMultiPoint(MultiPointType type, std::vector<IntVector3> vertices, const Linkage& linkage);
    ElementMultiPoint(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);

    std::vector<IntVector3> Vertices;

    std::size_t ContentLength() const override { return 2 + 12 * Vertices.size(); }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementMultiPoint"; }
};

class ElementEllipse final : public DispElementBase {
public:
    static constexpr std::uint8_t TypeNumber = 15;
    ElementEllipse(const math::Vector3D& center, double primary, double secondary,
                   const std::array<std::int32_t, 4>& rotation, const Linkage& linkage);
    ElementEllipse(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);

    math::Vector3D Center;
    double Primary = 0;
    double Secondary = 0;
    std::array<std::int32_t, 4> Rotation{};

    std::size_t ContentLength() const override { return 56; }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementEllipse"; }
};

class ElementArc final : public DispElementBase {
public:
    static constexpr std::uint8_t TypeNumber = 16;
    ElementArc(const math::Vector3D& center, std::int32_t startAngle, std::int32_t sweepAngle, double primary,
               double secondary, const std::array<std::int32_t, 4>& orientation, const Linkage& linkage);
    ElementArc(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);

    math::Vector3D Center;
    std::int32_t StartAngle = 0;
    std::int32_t SweepAngle = 0;
    double Primary = 0;
    double Secondary = 0;
    std::array<std::int32_t, 4> Orientation{};

    std::size_t ContentLength() const override { return 64; }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementArc"; }
};

class ElementCone final : public DispElementBase {
public:
    static constexpr std::uint8_t TypeNumber = 23;
    ElementCone(const math::Vector3D& center1, double radius1, const math::Vector3D& center2, double radius2,
                const std::array<std::int32_t, 4>& orientation, const Linkage& linkage);
    ElementCone(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);

    std::uint16_t ConeData = 0;
    std::array<std::int32_t, 4> Rotation{};
    math::Vector3D Center1;
    double Radius1 = 0;
    math::Vector3D Center2;
    double Radius2 = 0;

    std::size_t ContentLength() const override { return 82; }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementCone"; }
};

// The palette: entry 0 the background, entry n + 1 colour index n. Everything after the 256 triples of
// an element read is kept and written back byte for byte.
class ElementColorTable final : public DispElementBase {
public:
    static constexpr std::uint8_t TypeNumber = 5;
    ElementColorTable(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);
    // A complete element, header included, from `offset`.
    ElementColorTable(std::span<const std::uint8_t> element, std::size_t offset);

    std::uint16_t ScreenFlag = 0;
    std::vector<math::types::Color32> Colors;
    Bytes TrailingBytes;

    std::size_t ContentLength() const override { return 770 + TrailingBytes.size(); }
    void ContentToBytes(Bytes& out) const override;
    std::string_view ClassName() const override { return "ElementColorTable"; }
};

// An element kept as the bytes after its header and written back unchanged.
class RawElement : public ElementBase {
public:
    Bytes Content;
    std::size_t ContentLength() const override { return Content.size(); }
    void ContentToBytes(Bytes& out) const override;

protected:
    RawElement(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);
};

// The design file header.
class TCBElement final : public RawElement {
public:
    static constexpr std::uint8_t TypeNumber = 9;
    TCBElement(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);
    std::string_view ClassName() const override { return "TCBElement"; }

    // base::FormatError when the header is too short to hold them.
    std::int32_t SubUnits() const;
    std::int32_t MastreUnit() const;
    math::Vector3D GlobalOrigin() const;
};

class UnknownElement final : public RawElement {
public:
    UnknownElement(const ElementHeader& header, std::span<const std::uint8_t> content, std::size_t offset);
    std::string_view ClassName() const override { return "UnknownElement"; }
};

}  // namespace qzr::output::dgn
