/*
 * Turns shape definitions into design file elements by looking up a generator for the shape's type
 * and letting it call the primitives factory. The generators live in one shared, constant table. A
 * shape yields its elements through a coroutine: the generator builds them and sets their level
 * from the shape's aspect, then the common base sets the colour and passes them on. Most
 * generators wrap a single factory call, while meshes become a run of cells of limited size. A
 * missing shape or a type without a generator gives an empty sequence, not an error.
 */
#include "output/dgn/ShapeGenerator.h"

#include <unordered_map>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"

namespace qzr::output::dgn {

// Cells hold at most this many bytes of components.
constexpr std::size_t kMaxCellComponentBytes = 65390;

// Levels run from 1 to 63, and anything else falls back to 1. The check is made on the int before
// the cast: 300 becomes 1, where casting first would give 44.
void SetLevel(ElementBase& element, int level) {
    element.SetLevel(static_cast<std::uint8_t>(level >= 1 && level <= 63 ? level : 1));
}

namespace {

// Binds a generator to the shape class T. Derived classes supply CreateElements, which sets the
// level and linkage; the colour is applied here, in one place for all of them.
template <class T>
class ShapeGeneratorBase : public IShapeGenerator {
public:
    ElementSequence CreateShape(const PrimitivesFactory& factory, std::uint8_t colorIndex,
                                const ExtendedShapeDefinition& extendedShape) const override {
        return Create(*this, factory, colorIndex, extendedShape);
    }
    virtual ElementSequence CreateElements(const PrimitivesFactory& factory, const T& shape,
                                           const Linkage& linkage) const = 0;

private:
    // A coroutine whose frame keeps the reference parameters as references. The factory and the
    // extended shape must therefore outlive the sequence, not just the call that made it.
    static ElementSequence Create(const ShapeGeneratorBase& self, const PrimitivesFactory& factory,
                                  std::uint8_t colorIndex, const ExtendedShapeDefinition& extendedShape) {
        // The map key and T must agree: a definition that reports one ShapeType but is of another
        // class throws std::bad_cast here. The shape itself must not be null, which
        // ShapeGenerator::CreateShape checks beforehand.
        const auto& shape = dynamic_cast<const T&>(*extendedShape.Shape);
        for (auto& element : self.CreateElements(factory, shape, extendedShape.Linkage)) {
            element->SetColorIndex(colorIndex);
            co_yield std::move(element);
        }
    }
};

// A generator that makes one element by one factory call.
template <class T, class Make>
class SingleElementGenerator final : public ShapeGeneratorBase<T> {
public:
    explicit SingleElementGenerator(Make make) : _make(make) {}
    ElementSequence CreateElements(const PrimitivesFactory& factory, const T& shape,
                                   const Linkage& linkage) const override {
        // The element is built before Yield starts and is moved into its frame, so Yield needs
        // neither the factory nor the shape afterwards.
        return Yield(_make(factory, shape, linkage), shape.Aspect);
    }

private:
    static ElementSequence Yield(std::unique_ptr<DispElementBase> element, int aspect) {
        SetLevel(*element, aspect);
        co_yield std::move(element);
    }
    Make _make;
};

// T has to be named at the call because only the lambda's type can be deduced. The lambda may
// return a pointer to any element class that converts to DispElementBase.
template <class T, class Make>
std::unique_ptr<IShapeGenerator> Single(Make make) {
    return std::make_unique<SingleElementGenerator<T, Make>>(make);
}

// Triangles of a mesh, as closed shapes, grouped into cells.
class PlyShapeGenerator final : public ShapeGeneratorBase<math::PlyShapeDefinition> {
public:
    ElementSequence CreateElements(const PrimitivesFactory& factory, const math::PlyShapeDefinition& shape,
                                   const Linkage& linkage) const override {
        return Cells(factory, shape, linkage);
    }

private:
    static ElementSequence Cells(const PrimitivesFactory& factory, const math::PlyShapeDefinition& shape,
                                 const Linkage& linkage) {
        // A definition without a mesh yields nothing.
        if (shape.TriangleMesh == nullptr) {
            co_return;
        }
        const math::PseudoMesh& mesh = *shape.TriangleMesh;
        const auto vertices = mesh.GetVertices(false);
        const std::vector<std::int32_t>& indices = mesh.Triangles;
        // An index that names no vertex is an ArgumentOutOfRangeError of the view.
        const auto vertexAt = [&vertices](std::int32_t index) { return vertices[index]; };
        std::vector<std::unique_ptr<DispElementBase>> list;
        std::size_t accumulated = 0;
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            // Seven indices, for example, fail at i = 6, where only one is left. Cells yielded
            // earlier have already reached the caller by then, but triangles still waiting in
            // `list` are dropped.
            if (indices.size() - i < 3) {
                throw base::ArgumentOutOfRangeError("The mesh's last triangle is incomplete.");
            }
            const math::Vector3D corners[] = {vertexAt(indices[i]), vertexAt(indices[i + 1]),
                                              vertexAt(indices[i + 2])};
            auto triangle = factory.CreateShape(corners, linkage);
            const std::size_t length = triangle->FullLength();
            // The cell is closed before the triangle that would overflow it, and that triangle
            // opens the next one. With 65300 bytes gathered, a triangle of 100 would make 65400,
            // so the cell goes out and the count restarts at 100; a total of exactly 65390 still
            // fits.
            if (accumulated + length > kMaxCellComponentBytes) {
                auto cell = std::make_unique<ElementCell>(std::move(list), linkage);
                SetLevel(*cell, shape.Aspect);
                // A moved-from vector has no guaranteed content, so it is emptied explicitly
                // before reuse. The byte count must be reset along with it.
                list.clear();
                accumulated = 0;
                co_yield std::move(cell);
            }
            accumulated += length;
            list.push_back(std::move(triangle));
        }
        // Sends out the last, partly filled cell; a mesh without triangles gives no cell at all.
        if (!list.empty()) {
            auto cell = std::make_unique<ElementCell>(std::move(list), linkage);
            SetLevel(*cell, shape.Aspect);
            co_yield std::move(cell);
        }
    }
};

// Each entry maps the definition's own length names to the factory's parameter order, so check
// both signatures when changing one. The factory takes radii for cones, tori and spheres, hence
// the halved diameters.
std::unordered_map<math::ShapeType, std::unique_ptr<IShapeGenerator>> MakeShapesMap() {
    using namespace math;
    std::unordered_map<ShapeType, std::unique_ptr<IShapeGenerator>> map;
    map[ShapeType::Box] = Single<BoxShapeDefinition>(
        [](const PrimitivesFactory& f, const BoxShapeDefinition& s, const Linkage& l) {
            // Both ends get the same Length3 by Length2 section, which makes the box a prism of
            // constant section.
            return f.CreateBox(s.Length3, s.Length2, s.Length3, s.Length2, s.Length1, 0, 0, s.Rotation(),
                               s.Translation(), l);
        });
    map[ShapeType::Cylinder] = Single<CylinderShapeDefinition>(
        [](const PrimitivesFactory& f, const CylinderShapeDefinition& s, const Linkage& l) {
            return f.CreateCone(s.Length, s.Diameter / 2, s.Diameter / 2, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::Cone] = Single<ConeShapeDefinition>(
        [](const PrimitivesFactory& f, const ConeShapeDefinition& s, const Linkage& l) {
            return f.CreateCone(s.Length, s.Diameter1 / 2, s.Diameter2 / 2, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::Torus] = Single<TorusShapeDefinition>(
        [](const PrimitivesFactory& f, const TorusShapeDefinition& s, const Linkage& l) {
            return f.CreateTorus(s.Radius, s.Angle, s.Diameter / 2, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::HexagonalSolid] = Single<HexagonalSolidShapeDefinition>(
        [](const PrimitivesFactory& f, const HexagonalSolidShapeDefinition& s, const Linkage& l) {
            return f.CreateRegularExtrudedPolygon(s.Length4, s.Length1, 6, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::OctagonalSolid] = Single<OctagonalSolidShapeDefinition>(
        [](const PrimitivesFactory& f, const OctagonalSolidShapeDefinition& s, const Linkage& l) {
            return f.CreateRegularExtrudedPolygon(s.Length4, s.Length1, 8, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::TruncatedRectangularPrism] = Single<TruncatedRectangularPrismShapeDefinition>(
        [](const PrimitivesFactory& f, const TruncatedRectangularPrismShapeDefinition& s, const Linkage& l) {
            // The first two lengths size one end in Y and Z, the next two the other end, and
            // Length5 is the distance between them.
            return f.CreateBox(s.Length1, s.Length2, s.Length3, s.Length4, s.Length5, 0, 0, s.Rotation(),
                               s.Translation(), l);
        });
    map[ShapeType::EccentricRectangularPrism] = Single<EccentricRectangularPrismShapeDefinition>(
        [](const PrimitivesFactory& f, const EccentricRectangularPrismShapeDefinition& s, const Linkage& l) {
            // Half the difference in Z size is the shift between centres that lines up one side of
            // both ends: sizes 2 and 4 give 1. The sign turns when the second end is the smaller.
            return f.CreateBox(s.Length1, s.Length2, s.Length3, s.Length4, s.Length5,
                               (s.Length4 - s.Length2) / 2, 0, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::EccentricCircularCone] = Single<EccentricCircularConeShapeDefinition>(
        [](const PrimitivesFactory& f, const EccentricCircularConeShapeDefinition& s, const Linkage& l) {
            // Unlike CreateCone, this call takes full diameters. Diameters 2 and 4 give an offset
            // of 1.
            return f.CreateEccentricCone(s.Diameter1, s.Diameter2, s.Length1, (s.Diameter2 - s.Diameter1) / 2,
                                         s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::ExtrudedSolid] = Single<ExtrudedSolidShapeDefinition>(
        [](const PrimitivesFactory& f, const ExtrudedSolidShapeDefinition& s, const Linkage& l) {
            std::vector<Vector3D> points;
            points.reserve(s.Vertices.size());
            for (const Vector2D& vertex : s.Vertices) {
                // The flat outline is stood up in the local plane X = 0: vertex (3, 4) becomes (0,
                // 3, 4).
                points.emplace_back(0, vertex.X, vertex.Y);
            }
            return f.CreateExtrudedSolid(points, s.Length, s.Rotation(), s.Translation(), l);
        });
    map[ShapeType::Sphere] = Single<SphereShapeDefinition>(
        [](const PrimitivesFactory& f, const SphereShapeDefinition& s, const Linkage& l) {
            // A sphere looks the same however it is turned, so only its centre is passed.
            return f.CreateSphere(s.Diameter / 2, s.Translation(), l);
        });
    map[ShapeType::Ply] = std::make_unique<PlyShapeGenerator>();
    return map;
}

// Built on the first call, once even with several threads, and unchanged afterwards. The generator
// pointers handed out stay owned by this map.
const std::unordered_map<math::ShapeType, std::unique_ptr<IShapeGenerator>>& ShapesMap() {
    static const auto kShapesMap = MakeShapesMap();
    return kShapesMap;
}

ElementSequence Empty() {
    // The co_return is what makes this function a coroutine, and so a sequence that ends at once.
    co_return;
}

}  // namespace

// Null when no generator is registered for the type; the caller doesn't own the result.
const IShapeGenerator* ShapeGenerator::GetGenerator(const math::ShapeDefinition& shape) const {
    const auto found = ShapesMap().find(shape.ShapeType());
    return found == ShapesMap().end() ? nullptr : found->second.get();
}

ElementSequence ShapeGenerator::CreateShape(const PrimitivesFactory& factory, std::uint8_t colorIndex,
                                            const ExtendedShapeDefinition& shape) const {
    // Tested before the lookup, which dereferences the shape.
    if (shape.Shape == nullptr) {
        return Empty();
    }
    const IShapeGenerator* generator = GetGenerator(*shape.Shape);
    return generator == nullptr ? Empty() : generator->CreateShape(factory, colorIndex, shape);
}

}  // namespace qzr::output::dgn
