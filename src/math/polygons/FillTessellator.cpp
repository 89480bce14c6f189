/*
 * Fills a set of rings with triangles by feeding them to the GLU tessellator as one polygon.
 * Callbacks receive the state object as polygon data, collect an index per emitted vertex and
 * append a point wherever GLU needs a new one. Each vertex travels through GLU as a pointer to its
 * index, so those indices must stay at fixed addresses until the polygon ends.
 */
#include "math/polygons/FillTessellator.h"

#include <GL/glu.h>

#include <array>
#include <deque>

#ifndef CALLBACK
#define CALLBACK
#endif

namespace qzr::math {

namespace {

// GLU keeps pointers to the coordinates and ids until gluTessEndPolygon. Appending to a deque
// leaves existing elements in place, whereas a growing vector would move them and leave those
// pointers dangling.
struct State {
    std::vector<types::Vector2>* points;
    std::vector<std::int32_t> triangles;
    std::deque<std::array<GLdouble, 3>> coordinates;
    std::deque<std::int32_t> ids;
};

void CALLBACK OnVertex(void* vertex, void* data) {
    static_cast<State*>(data)->triangles.push_back(*static_cast<std::int32_t*>(vertex));
}

// Registering an edge flag callback makes GLU emit plain triangles instead of fans and strips, so
// OnVertex can append indices in groups of three.
void CALLBACK OnEdgeFlag(GLboolean, void*) {
    // Present so that the tessellator hands out separate triangles only.
}

// Called where edges cross or points merge. The new point goes to the end of the caller's list,
// and its index is handed back through `out` for later OnVertex calls.
void CALLBACK OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* state = static_cast<State*>(data);
    state->points->emplace_back(static_cast<float>(coords[0]), static_cast<float>(coords[1]));
    state->ids.push_back(static_cast<std::int32_t>(state->points->size() - 1));
    *out = &state->ids.back();
}

}  // namespace

std::vector<std::int32_t> TessellateFill(const std::vector<std::vector<types::Vector2>>& rings, bool nonZero,
                                         std::vector<types::Vector2>& points) {
    State state;
    state.points = &points;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
        return {};
    }
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(CALLBACK*)()>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(CALLBACK*)()>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(CALLBACK*)()>(&OnCombine));
    // For a square inside another, both drawn in the same direction, the inner winding number is
    // 2: non-zero fills it, odd leaves a hole.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, nonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &state);
    std::int32_t next = static_cast<std::int32_t>(points.size());
    for (const auto& ring : rings) {
        // A skipped ring adds no points and uses up no indices: after a two-point ring, a
        // following square still gets 0 to 3 if `points` was empty.
        if (ring.size() < 3) {
            continue;
        }
        gluTessBeginContour(tess);
        for (const auto& p : ring) {
            points.push_back(p);
            state.coordinates.push_back({p.x, p.y, 0.0});
            state.ids.push_back(next++);
            gluTessVertex(tess, state.coordinates.back().data(), &state.ids.back());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return state.triangles;
}

}  // namespace qzr::math
