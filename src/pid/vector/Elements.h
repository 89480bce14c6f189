/*
 * Models a sheet drawing as shared objects that can be hit-tested, sampled, cloned, visited and
 * drawn. Element holds the common state, and seven concrete kinds supply the behaviour through
 * virtual methods. Drawing enters by the non-virtual Draw, reaches the kind's DrawElement hook and
 * ends in calls on an ICanvas; GraphicCanvas turns such calls back into elements, and FilterCanvas
 * can stand in between to swap pens and brushes. Elements, pens and brushes are held by
 * shared_ptr, so a change made through one pointer shows for each other holder. Saved canvas
 * states must be restored in matching pairs.
 */
#pragma once

// The element tree of a sheet graphic: groups, paths, texts and images with their pens, brushes,
// transforms and the plant identities they carry, plus the visitors and canvases that walk or record it.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "pid/vector/PathOps.h"
#include "pid/vector/Primitives.h"

namespace qzr::pid::Lintava {

// Zero is Evenodd, not None, so a zeroed value still names a real fill rule; Path therefore sets
// None explicitly as its starting value.
enum class FillRule : std::int32_t { Evenodd = 0, Nonzero = 1, None = 2 };
enum class TextAlignment : std::int32_t { Left = 0, Center = 1, Right = 2 };

struct Font {
    std::string Name = "Georgia";
    std::string FamilyInkscape;
    double Size = 16.0;

    // New fonts with the name and size only (no Inkscape family).
    Font WithFamily(const std::string& name) const { return Font{name, {}, Size}; }
    // Example: a font {"Georgia", "Serif", 16} becomes {"Georgia", "", 20} after WithSize(20), so
    // a caller that needs FamilyInkscape has to set it again.
    Font WithSize(double size) const { return Font{Name, {}, size}; }
    // The argument is ignored and the whole font is copied, FamilyInkscape included, unlike in the
    // two methods above.
    Font WithWeight(const std::string&) const { return *this; }
    Font WithStyle(const std::string&) const { return *this; }
    // Compares all three members, with Size compared exactly. A font that has an Inkscape family
    // is unequal to its own WithSize(Size) result, because that result has lost the family.
    friend bool operator==(const Font&, const Font&) = default;
};

struct Pen {
    // The type is written with its namespace because the member takes the same name; a bare Color
    // would change meaning inside the struct. The same pattern recurs below for Pen, Brush, Font,
    // Size, FillRule and Graphic.
    Lintava::Color Color = Colors::Black;
    double Width = 1.0;
    std::vector<double> DashPattern;
};

// Carries no data and no kind tag, so code that holds a shared_ptr<Brush> has to cast to a
// concrete brush to reach its Color or Stops. The virtual destructor makes both that cast and
// deletion through the base work.
class Brush {
public:
    virtual ~Brush() = default;
};

class SolidBrush final : public Brush {
public:
    SolidBrush() = default;
    // Explicit, so a plain colour never turns silently into a brush.
    explicit SolidBrush(const Lintava::Color& color) : Color(color) {}
    Lintava::Color Color = Colors::Black;
};

struct GradientStop {
    double Offset = 0.0;
    Lintava::Color Color;
};

// Holds what both gradient kinds share. Stops keeps the order of insertion; nothing in the class
// sorts the offsets or checks their range.
class GradientBrush : public Brush {
public:
    std::vector<GradientStop> Stops;
};

class LinearGradientBrush final : public GradientBrush {
public:
    Point Start;
    Point End;
    bool Absolute = false;
};

class RadialGradientBrush final : public GradientBrush {
public:
    Point Center;
    Point Focus;
    double Radius = 0.0;
    bool Absolute = false;
};

// Ready-made brushes and pens; a sheet's top-level elements inherit Brushes::Black.
struct Brushes {
    static std::shared_ptr<Brush> Black();
    static std::shared_ptr<Brush> DarkGray();
    static std::shared_ptr<Brush> Gray();
    static std::shared_ptr<Brush> LightGray();
    static std::shared_ptr<Brush> White();
    static std::shared_ptr<Brush> Red();
    static std::shared_ptr<Brush> Yellow();
    static std::shared_ptr<Brush> Green();
    static std::shared_ptr<Brush> Blue();
};
struct Pens {
    static std::shared_ptr<Pen> Black();
    static std::shared_ptr<Pen> Red();
    static std::shared_ptr<Pen> Blue();
};

// Element mentions the visitor and canvas by reference before either is defined, so these
// declarations have to come first. An inline body in an element class that calls a method of
// either would not compile, as the types are still incomplete there.
class IElementVisitor;
class ICanvas;
class Group;
class Path;
class Text;
class EmbeddedImage;
class ForeignObject;
class RectangleElement;
class EllipseElement;

// Every member of the element classes has an initial value of its own: readers make elements without
// clearing their memory first.
class Element {
public:
    virtual ~Element() = default;

    // The colour the sheet display uses (a path's stroke, a text's fill).
    Lintava::Color Color;
    std::string Id;
    // An empty optional means that no value was given, which differs from a value that is an empty
    // string.
    std::optional<std::string> ParentUid;
    std::optional<std::string> Uid;
    // Shared between an element and its clones.
    std::shared_ptr<std::vector<core::Guid>> ReferenceUids;
    // Kept apart from the geometry: Draw applies it, while TransformGeometry takes its transform
    // as an argument.
    NTransform Transform;

    // Null until SetPen is called. The returned pointer is the element's own pen, not a copy, so
    // editing its Width changes each element that holds the same pen.
    virtual std::shared_ptr<Lintava::Pen> Pen() const { return _pen; }
    virtual void SetPen(std::shared_ptr<Lintava::Pen> pen) { _pen = std::move(pen); }
    virtual std::shared_ptr<Lintava::Brush> Brush() const { return _brush; }
    virtual void SetBrush(std::shared_ptr<Lintava::Brush> brush) { _brush = std::move(brush); }

    // Draws with the element's transform applied.
    void Draw(ICanvas& canvas);
    // Not virtual: the parts that differ by kind come from CreateUninitializedClone, which makes
    // the object, and SetCloneData, which fills it.
    std::shared_ptr<Element> Clone() const;
    virtual void TransformGeometry(const NTransform& transform) = 0;
    // The point must already be in the element's own coordinates; RectangleElement, for one, tests
    // it against Frame without looking at Transform. If Transform shifts by (10, 0), a sheet point
    // (12, 2) has to be passed as (2, 2).
    virtual bool Contains(const Point& localPoint) const = 0;
    virtual std::vector<EdgeSamples> GetEdgeSamples(double tolerance, int minSamples,
                                                    int maxSamples) const = 0;
    virtual Rect SampleableBox() const = 0;
    virtual void AcceptVisitor(IElementVisitor& visitor) = 0;

protected:
    virtual void DrawElement(ICanvas& canvas) = 0;
    // A field added to an element class also needs handling here, or clones keep that field's
    // initial value. The parameter is the base type, so an override has to cast it to its own
    // kind.
    virtual void SetCloneData(Element& clone) const;
    // In spite of the name, the overrides in the classes below return default-constructed objects,
    // so each member has its initial value before SetCloneData runs.
    virtual std::shared_ptr<Element> CreateUninitializedClone() const = 0;

private:
    // Private, so derived classes also go through the virtual accessors and setters.
    std::shared_ptr<Lintava::Pen> _pen;
    std::shared_ptr<Lintava::Brush> _brush;
};

class Group final : public Element {
public:
    Group() = default;
    // Declaring a destructor suppresses the implicit moves, so all the copy and move operations
    // are spelled out. A copied group holds the same child pointers: editing a child through one
    // copy shows in the other.
    Group(const Group&) = default;
    Group(Group&&) = default;
    Group& operator=(const Group&) = default;
    Group& operator=(Group&&) = default;
    // Lets go of the children in order, the next one's memory asked for while one goes.
    ~Group() override;

    // These are owning pointers, so a group that ended up somewhere beneath itself would never be
    // freed.
    std::vector<std::shared_ptr<Element>> Children;

    double Opacity() const { return _opacity; }
    // A new value keeps old/new for undoing the change on the children.
    void SetOpacity(double value);
    // Starts at 1.0, which changes nothing. Going from opacity 0.8 to 0.4 gives 0.8 / 0.4 = 2.0,
    // and multiplying a child alpha that was halved by 2.0 brings it back.
    double ResetOpacityMultiplier() const { return _resetOpacityMultiplier; }

    void TransformGeometry(const NTransform& transform) override;
    bool Contains(const Point& localPoint) const override;
    std::vector<EdgeSamples> GetEdgeSamples(double tolerance, int minSamples, int maxSamples) const override;
    Rect SampleableBox() const override;
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas& canvas) override;
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override { return std::make_shared<Group>(); }

private:
    double _opacity = 1.0;
    double _resetOpacityMultiplier = 1.0;
};

class Path final : public Element {
public:
    std::vector<PathOp> Operations;
    // Stroke data exists twice: here in floats, and as doubles in the inherited Pen. SetPen only
    // stores the pointer, so these fields do not follow it, and code that changes one side has to
    // update the other itself.
    std::vector<float> DashValues;
    float DashOffset = 0.0F;
    float StrokeWidth = 0.0F;
    bool HasStroke = false;
    // A separate flag: assigning FillColor or FillRule does not set it, and the inherited Brush is
    // independent of all three.
    bool HasFill = false;
    Lintava::Color FillColor;
    Lintava::FillRule FillRule = Lintava::FillRule::None;
    // The path draws a pipe.
    bool IsPipe = false;

    void TransformGeometry(const NTransform& transform) override;
    bool Contains(const Point& localPoint) const override;
    std::vector<EdgeSamples> GetEdgeSamples(double tolerance, int minSamples, int maxSamples) const override;
    Rect SampleableBox() const override;
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas& canvas) override;
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override { return std::make_shared<Path>(); }
};

// An empty Position or Font means that the span names none of its own. That is not the same as a
// default Font, which would ask for Georgia at 16.
struct TextSpan {
    std::optional<Point> Position;
    std::optional<Lintava::Font> Font;
    std::string Text;
};

class Text final : public Element {
public:
    // Practically unbounded until a real frame is set. Arithmetic on these extents can overflow,
    // since doubling the largest double gives infinity.
    Rect Frame{0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    TextAlignment Alignment = TextAlignment::Left;
    Lintava::Font Font;
    std::vector<TextSpan> Spans;
    // The item attribute the text shows (symbols).
    std::string Attribute;
    // Stored beside the inherited Transform, so a text carries three transforms, and code that
    // repositions one has to consider them all.
    NTransform RotateTransform;
    NTransform ParentTransform;

    // The span texts joined.
    std::string String() const;
    // Drops blank spans at both ends, the first span's leading and the last span's trailing white space.
    void Trim();

    void TransformGeometry(const NTransform& transform) override;
    bool Contains(const Point& localPoint) const override;
    std::vector<EdgeSamples> GetEdgeSamples(double tolerance, int minSamples, int maxSamples) const override;
    Rect SampleableBox() const override;
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas& canvas) override;
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override { return std::make_shared<Text>(); }
};

class EmbeddedImage final : public Element {
public:
    Rect Frame;
    std::vector<std::uint8_t> Image;

    void TransformGeometry(const NTransform& transform) override;
    bool Contains(const Point& localPoint) const override;
    // An image offers no edges whatever the arguments, yet SampleableBox still returns its frame.
    // Callers must accept an empty list together with a box that is not empty.
    std::vector<EdgeSamples> GetEdgeSamples(double, int, int) const override { return {}; }
    Rect SampleableBox() const override { return Frame; }
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas&) override {}
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override {
        return std::make_shared<EmbeddedImage>();
    }
};

class ForeignObject final : public Element {
public:
    Point Position;
    Lintava::Size Size;

    void TransformGeometry(const NTransform& transform) override;
    bool Contains(const Point& localPoint) const override;
    std::vector<EdgeSamples> GetEdgeSamples(double, int, int) const override;
    // Built afresh on each call, because this kind stores Position and Size instead of a Rect.
    Rect SampleableBox() const override { return Rect(Position, Size); }
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas&) override;
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override {
        return std::make_shared<ForeignObject>();
    }
};

// Made only by canvases.
class RectangleElement final : public Element {
public:
    Rect Frame;
    Lintava::Size Corner;

    void TransformGeometry(const NTransform&) override;
    // Tests the plain frame; Corner plays no part, so a point in the tip cut off by a rounded
    // corner still counts as inside.
    bool Contains(const Point& localPoint) const override { return Frame.Contains(localPoint); }
    std::vector<EdgeSamples> GetEdgeSamples(double tolerance, int minSamples, int maxSamples) const override;
    Rect SampleableBox() const override { return Frame; }
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas& canvas) override;
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override {
        return std::make_shared<RectangleElement>();
    }
};

class EllipseElement final : public Element {
public:
    Rect Frame;

    void TransformGeometry(const NTransform&) override;
    bool Contains(const Point& localPoint) const override;
    std::vector<EdgeSamples> GetEdgeSamples(double, int, int) const override;
    // The box is looser than the shape. With a frame from 0 to 10 both ways, (1, 1) lies in the
    // box but outside the ellipse, as 0.64 + 0.64 = 1.28 exceeds 1. Use the box for a first test
    // and Contains for the answer.
    Rect SampleableBox() const override { return Frame; }
    void AcceptVisitor(IElementVisitor& visitor) override;

protected:
    void DrawElement(ICanvas& canvas) override;
    void SetCloneData(Element& clone) const override;
    std::shared_ptr<Element> CreateUninitializedClone() const override {
        return std::make_shared<EllipseElement>();
    }
};

// The document: a tree of elements with a size and view box, and the symbol fields of the sheet format.
class Graphic {
public:
    Graphic() = default;
    Graphic(const Lintava::Size& size, const Rect& viewBox) : Size(size), ViewBox(viewBox) {}
    // Copies the child pointers, not the elements, so both graphics then share one tree. Clone the
    // elements when the copies must change independently.
    Graphic(const Graphic&) = default;
    Graphic(Graphic&&) = default;
    Graphic& operator=(const Graphic&) = default;
    Graphic& operator=(Graphic&&) = default;
    // Lets go of the elements in order, the next one's memory asked for while one goes.
    ~Graphic();

    static constexpr float DefaultDrawingFactor = 1167.186F;

    std::vector<std::shared_ptr<Element>> Children;
    Lintava::Size Size;
    Rect ViewBox;
    std::string Title;
    std::string Description;
    float SymbolOriginX = 0.0F;
    float SymbolOriginY = 0.0F;
    float LeaderX = 0.0F;
    float LeaderY = 0.0F;
    float LeaderVectorX = 0.0F;
    float LeaderVectorY = 0.0F;
    float DrawingFactor = DefaultDrawingFactor;
    bool KeepColor = false;
};

// Overloads are picked by static type, so each element class overrides AcceptVisitor itself, where
// its own type is known. A new element kind needs a Visit and EndVisit pair here and a matching
// forwarding pair in BaseElementVisitor.
class IElementVisitor {
public:
    virtual ~IElementVisitor() = default;
    virtual void Visit(RectangleElement& element) = 0;
    virtual void Visit(EllipseElement& element) = 0;
    virtual void Visit(Group& element) = 0;
    virtual void Visit(Path& element) = 0;
    virtual void Visit(Text& element) = 0;
    virtual void Visit(EmbeddedImage& element) = 0;
    virtual void Visit(ForeignObject& element) = 0;
    virtual void EndVisit(RectangleElement& element) = 0;
    virtual void EndVisit(EllipseElement& element) = 0;
    virtual void EndVisit(Group& element) = 0;
    virtual void EndVisit(Path& element) = 0;
    virtual void EndVisit(Text& element) = 0;
    virtual void EndVisit(EmbeddedImage& element) = 0;
    virtual void EndVisit(ForeignObject& element) = 0;
};

// Folds the fourteen typed calls into two hooks for visitors that treat all kinds alike. A
// subclass that overrides one typed Visit no longer gets VisitElement for that kind unless it
// calls it, and the override hides the other Visit overloads when called through the subclass
// type.
class BaseElementVisitor : public IElementVisitor {
public:
    void Visit(RectangleElement& e) override { VisitElement(e); }
    void Visit(EllipseElement& e) override { VisitElement(e); }
    void Visit(Group& e) override { VisitElement(e); }
    void Visit(Path& e) override { VisitElement(e); }
    void Visit(Text& e) override { VisitElement(e); }
    void Visit(EmbeddedImage& e) override { VisitElement(e); }
    void Visit(ForeignObject& e) override { VisitElement(e); }
    void EndVisit(RectangleElement& e) override { EndVisitElement(e); }
    void EndVisit(EllipseElement& e) override { EndVisitElement(e); }
    void EndVisit(Group& e) override { EndVisitElement(e); }
    void EndVisit(Path& e) override { EndVisitElement(e); }
    void EndVisit(Text& e) override { EndVisitElement(e); }
    void EndVisit(EmbeddedImage& e) override { EndVisitElement(e); }
    void EndVisit(ForeignObject& e) override { EndVisitElement(e); }

protected:
    virtual void VisitElement(Element&) {}
    virtual void EndVisitElement(Element&) {}
};

// Multiplies the alpha of every visited element's brush (each gradient stop) and pen by Opacity.
class OpacityVisitor final : public BaseElementVisitor {
public:
    // The value is a factor, not a target: two passes with 0.5 leave a quarter of the alpha. A
    // pass with 0.5 is undone by one with 2.0, the kind of value that
    // Group::ResetOpacityMultiplier holds.
    explicit OpacityVisitor(double opacity) : Opacity(opacity) {}
    double Opacity;

protected:
    void VisitElement(Element& element) override;
};

class BoundingBoxBuilder {
public:
    void Add(const Point& point);
    void Add(const std::vector<Point>& points);
    // Refers to the builder's own box, so it must not outlive the builder. Before the first Add it
    // is merely a default Rect; check Count before relying on it.
    const Rect& BoundingBox() const { return bb; }
    int Count() const { return nbb; }

private:
    Rect bb;
    int nbb = 0;
};

// Text measuring of the drawing back end.
class ITextPlatform {
public:
    virtual ~ITextPlatform() = default;
    virtual TextMetrics MeasureText(const std::string& text, const Font& font) = 0;
};

class ICanvas {
public:
    virtual ~ICanvas() = default;
    // SaveState and RestoreState bracket a change of transform, so each save needs its restore, or
    // the transform leaks into whatever is drawn next.
    virtual void SaveState() = 0;
    virtual void Transform(const NTransform& transform) = 0;
    virtual void RestoreState() = 0;
    virtual TextMetrics MeasureText(const std::string& text, const Font& font) = 0;
    // Element's pen and brush start out null, so an implementation has to be ready for null in
    // either argument.
    virtual void DrawText(const std::string& text, const Rect& frame, const Font& font,
                          TextAlignment alignment, std::shared_ptr<Pen> pen,
                          std::shared_ptr<Brush> brush) = 0;
    virtual void DrawPath(const std::vector<PathOp>& operations, std::shared_ptr<Pen> pen,
                          std::shared_ptr<Brush> brush) = 0;
    virtual void DrawRectangle(const Rect& frame, const Size& corner, std::shared_ptr<Pen> pen,
                               std::shared_ptr<Brush> brush) = 0;
    virtual void DrawEllipse(const Rect& frame, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) = 0;
    virtual void DrawImage(const std::vector<std::uint8_t>& image, const Rect& frame, double alpha) = 0;
};

// Records drawing calls into a new graphic.
class GraphicCanvas final : public ICanvas {
public:
    // The text platform is kept as a raw pointer and not owned, so it has to outlive the canvas.
    GraphicCanvas(const Size& size, ITextPlatform* textPlatform);

    // Gives access to the canvas's own graphic; copy or move it out before the canvas is
    // destroyed.
    Lintava::Graphic& Graphic() { return _graphic; }

    void SaveState() override;
    void Transform(const NTransform& transform) override;
    void RestoreState() override;
    TextMetrics MeasureText(const std::string& text, const Font& font) override;
    void DrawText(const std::string& text, const Rect& frame, const Font& font, TextAlignment alignment,
                  std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) override;
    void DrawPath(const std::vector<PathOp>& operations, std::shared_ptr<Pen> pen,
                  std::shared_ptr<Brush> brush) override;
    void DrawRectangle(const Rect& frame, const Size& corner, std::shared_ptr<Pen> pen,
                       std::shared_ptr<Brush> brush) override;
    void DrawEllipse(const Rect& frame, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) override;
    void DrawImage(const std::vector<std::uint8_t>& image, const Rect& frame, double alpha) override;

private:
    void Append(std::shared_ptr<Element> element, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush);

    Lintava::Graphic _graphic;
    ITextPlatform* _textPlatform;
    // Begins with one identity entry, so there is a current transform even before the first
    // SaveState.
    std::vector<NTransform> _states{NTransform::Identity()};
};

// Passes every call on to the next canvas; GetPen and GetBrush are the places to change them.
class FilterCanvas : public ICanvas {
public:
    // A null next canvas is an argument-null error.
    explicit FilterCanvas(std::shared_ptr<ICanvas> nextCanvas);

    // State calls go on unchanged, so the next canvas alone keeps the stack and the filter adds no
    // level of its own.
    void SaveState() override { _next->SaveState(); }
    void Transform(const NTransform& transform) override { _next->Transform(transform); }
    void RestoreState() override { _next->RestoreState(); }
    TextMetrics MeasureText(const std::string& text, const Font& font) override {
        return _next->MeasureText(text, font);
    }
    void DrawText(const std::string& text, const Rect& frame, const Font& font, TextAlignment alignment,
                  std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) override;
    void DrawPath(const std::vector<PathOp>& operations, std::shared_ptr<Pen> pen,
                  std::shared_ptr<Brush> brush) override;
    void DrawRectangle(const Rect& frame, const Size& corner, std::shared_ptr<Pen> pen,
                       std::shared_ptr<Brush> brush) override;
    void DrawEllipse(const Rect& frame, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush) override;
    // Images carry no pen or brush, so a filter that overrides only GetPen and GetBrush leaves
    // them untouched.
    void DrawImage(const std::vector<std::uint8_t>& image, const Rect& frame, double alpha) override {
        _next->DrawImage(image, frame, alpha);
    }

protected:
    // The pen passed in may be the very object an element holds. An override that wants another
    // colour should return a new pen; editing this one would alter the source drawing too. The
    // same holds for GetBrush.
    virtual std::shared_ptr<Pen> GetPen(std::shared_ptr<Pen> pen) { return pen; }
    virtual std::shared_ptr<Brush> GetBrush(std::shared_ptr<Brush> brush) { return brush; }

private:
    // Shared ownership keeps the next canvas alive as long as the filter. It may itself be a
    // FilterCanvas, so filters can be chained.
    std::shared_ptr<ICanvas> _next;
};

}  // namespace qzr::pid::Lintava
