/*
 * Collects a camera's render items, merging runs of neighbouring renderers that look alike into
 * single world-space meshes. Collect passes the active renderers in order to a Walk, which gathers
 * a run until the next one doesn't fit or a cut falls, then flushes it as one item. Merged meshes
 * stay in a static state under the run's first renderer and are rebuilt only when a member, its
 * version or its transform stamp changes. Pieces not met in a walk are dropped at its end. Items
 * hold raw pointers to these meshes, so they must be used before a later Collect rebuilds or drops
 * them.
 */
#include "engine/render/CombinedDraws.h"

#include <memory>
#include <unordered_map>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/VertexHelper.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace qzr::engine {

using math::types::Bounds;
using math::types::Color32;
using math::types::Matrix4x4;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// A piece ends after a member whose mixed address has these low bits all zero (about one in 256), or
// when it holds this many members.
constexpr std::uint64_t kCutMask = 255;
// This is eight times the average piece, so it seldom decides a cut. Unlike a cut by address, one
// made here depends on where the run began and moves when a member is inserted before it.
constexpr std::size_t kMaxMembers = 2048;

}  // namespace

// The cut depends on the renderer's address alone, not on its place in the run, so a change stays
// local. With pieces [A B] and [C D E], inserting X after A rebuilds [A X B] and leaves the second
// untouched. The address is mixed first, in the manner of SplitMix64, because alignment fixes the
// low bits of raw pointers.
bool CombinedDraws::EndsPiece(const Renderer* renderer) {
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(renderer);
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27U)) * 0x94D049BB133111EBULL;
    x ^= x >> 31U;
    return (x & kCutMask) == 0;
}

namespace {

// None keeps a shader's renderers out of combining. Plain coordinates are copied as they are,
// while Offsets are vectors in the object's plane that must turn and scale with it.
enum class UvMeaning { None, Plain, Offsets };

UvMeaning MeaningOf(const Shader& shader) {
    const std::string tag = shader.GetTag(CombinedDraws::TagName);
    if (tag == CombinedDraws::PlainTag) {
        return UvMeaning::Plain;
    }
    if (tag == CombinedDraws::OffsetsTag) {
        return UvMeaning::Offsets;
    }
    return UvMeaning::None;
}

// Matrix and stamp come from the same call, so the vertices built from the matrix match the stamp
// stored in the key.
struct Member {
    Renderer* renderer = nullptr;
    CombinablePart part;
    std::uint64_t stamp = 0;
    Matrix4x4 matrix = Matrix4x4::identity;
};

// A merged mesh with what it was built from. The member list is ordered, so the same renderers in
// another order count as a change.
struct Kept {
    struct Key {
        const Renderer* renderer = nullptr;
        std::uint64_t version = 0;
        std::uint64_t stamp = 0;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> members;
    const Shader* shader = nullptr;
    // Held by pointer so that its address in render items survives a rehash of the map.
    std::unique_ptr<Mesh> mesh;
    // Number of the last walk that used this piece; an older number marks it for removal.
    std::uint64_t walk = 0;
};

struct State {
    bool enabled = true;
    std::unordered_map<const Renderer*, Kept> kept;  // by first member
    std::uint64_t walk = 0;
    std::uint64_t built = 0;
};

State& TheState() {
    static State state;
    return state;
}

// Materials whose draws look alike: the same one, or two of one shader and queue that hold no values.
bool SameLook(const Material& a, const Material& b) {
    return &a == &b || (a.shader() == b.shader() && a.renderQueue() == b.renderQueue() &&
                        a.values().isEmpty() && b.values().isEmpty());
}

// Bakes the members into one mesh in world space. Each geometry needs one colour per position,
// since colours are appended unchecked and a shortfall would shift those of later members.
void Build(Kept& kept, const std::vector<Member>& members, UvMeaning meaning) {
    std::size_t vertices = 0;
    std::size_t indices = 0;
    bool uvs = false;
    for (const Member& member : members) {
        vertices += member.part.geometry->Positions.size();
        indices += member.part.geometry->Triangles.size();
        uvs = uvs || !member.part.geometry->UVs.empty();
    }
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector2> coordinates;
    std::vector<std::int32_t> triangles;
    positions.reserve(vertices);
    colors.reserve(vertices);
    coordinates.reserve(uvs ? vertices : 0);
    triangles.reserve(indices);
    for (const Member& member : members) {
        const VertexHelper& geometry = *member.part.geometry;
        const Matrix4x4& m = member.matrix;
        // Indices count from the member's own first vertex, so they are moved past the vertices
        // already added: after a member with 4 vertices, 0, 1, 2 become 4, 5, 6.
        const auto base = static_cast<std::int32_t>(positions.size());
        for (const Vector3& p : geometry.Positions) {
            positions.push_back(m.MultiplyPoint3x4(p));
        }
        colors.insert(colors.end(), geometry.Colors.begin(), geometry.Colors.end());
        if (uvs) {
            // Once one member has coordinates, the others need placeholders to keep the coordinate
            // and position counts equal.
            if (geometry.UVs.empty()) {
                coordinates.insert(coordinates.end(), geometry.Positions.size(), Vector2());
            } else if (meaning == UvMeaning::Offsets) {
                // Only the linear part of the matrix applies, as an offset has no position. A
                // quarter turn about z (m01 = −1, m10 = 1, m00 = m11 = 0) takes (1, 0) to (0, 1).
                for (const Vector2& uv : geometry.UVs) {
                    coordinates.emplace_back(m.m00 * uv.x + m.m01 * uv.y, m.m10 * uv.x + m.m11 * uv.y);
                }
            } else {
                coordinates.insert(coordinates.end(), geometry.UVs.begin(), geometry.UVs.end());
            }
        }
        for (std::int32_t index : geometry.Triangles) {
            triangles.push_back(base + index);
        }
    }
    if (!kept.mesh) {
        kept.mesh = std::make_unique<Mesh>("Combined 2D drawables");
    }
    Mesh& mesh = *kept.mesh;
    mesh.Clear();
    // A full piece can exceed the range of 16-bit indices: 2048 members of 33 vertices already
    // make 67,584.
    mesh.setIndexFormat(IndexFormat::UInt32);
    mesh.SetVertices(std::move(positions));
    mesh.SetColors32(std::move(colors));
    if (uvs) {
        mesh.SetUVs(0, std::move(coordinates));
    }
    mesh.SetTriangles(triangles);
    ++TheState().built;
}

// State of one pass over the renderers. It keeps references to its arguments, and the run is
// static, so only one Walk may be in use at a time.
class Walk {
public:
    Walk(const Camera& camera, const CombinedDraws::Sees& sees, std::vector<RenderItem>& items)
        : _camera(camera), _sees(sees), _items(items) {
        _run.clear();
    }

    void Add(Renderer& renderer) {
        CombinablePart part;
        if (!renderer.GetCombinablePart(part) || part.material == nullptr || !part.material->shader()) {
            // The pending run goes out first so that items keep the order of the renderers.
            Flush();
            Single(renderer);
            return;
        }
        if (part.geometry == nullptr || part.geometry->Triangles.empty()) {
            return;  // draws nothing, so it separates nothing
        }
        const Shader* shader = part.material->shader().get();
        if (shader != _lastShader) {
            _lastShader = shader;
            _lastMeaning = MeaningOf(*shader);
        }
        const UvMeaning meaning = _lastMeaning;
        std::uint64_t stamp = 0;
        const Matrix4x4 matrix = renderer.transform().localToWorldMatrix(stamp);
        // The object's xy plane must stay parallel to the world's, so that the members share one depth and
        // offsets in the plane stay in it.
        if (meaning == UvMeaning::None || matrix.m20 != 0.0F || matrix.m21 != 0.0F) {
            Flush();
            Single(renderer);
            return;
        }
        const std::int32_t layer = renderer.sceneObject().layer();
        // With m20 and m21 zero, local x and y don't affect world z, so for flat geometry the
        // first vertex gives the depth of them all.
        const float z = matrix.MultiplyPoint3x4(part.geometry->Positions.front()).z;
        if (!_run.empty() && (layer != _layer || z != _z || meaning != _meaning ||
                              !SameLook(*part.material, *_run.front().part.material))) {
            Flush();
        }
        if (_run.empty()) {
            _layer = layer;
            _z = z;
            _meaning = meaning;
        }
        _run.push_back(Member{&renderer, part, stamp, matrix});
        // Tested after the push, so the renderer that causes the cut is the last of its piece.
        if (CombinedDraws::EndsPiece(&renderer) || _run.size() >= kMaxMembers) {
            Flush();
        }
    }

    // Emits the gathered run and empties it; on an empty run it does nothing.
    void Flush() {
        if (_run.size() == 1) {
            Single(*_run.front().renderer);
        } else if (_run.size() > 1) {
            State& state = TheState();
            Kept& kept = state.kept[_run.front().renderer];
            // Marked before the visibility test, so a piece out of view keeps its mesh for the
            // next camera or frame.
            kept.walk = state.walk;
            const Shader* shader = _run.front().part.material->shader().get();
            bool same = kept.mesh != nullptr && kept.shader == shader && kept.members.size() == _run.size();
            for (std::size_t i = 0; same && i < _run.size(); ++i) {
                // The shader is compared apart because it decides how coordinates are baked. Other
                // material changes need no rebuild, as the item takes its material from the
                // current run.
                same = kept.members[i] == Kept::Key{_run[i].renderer, _run[i].part.version, _run[i].stamp};
            }
            if (!same) {
                kept.members.clear();
                for (const Member& member : _run) {
                    kept.members.push_back({member.renderer, member.part.version, member.stamp});
                }
                kept.shader = shader;
                Build(kept, _run, _meaning);
            }
            // Visibility is judged for the piece as a whole: one member in view brings in all of
            // them.
            if (_sees(_layer, kept.mesh->bounds())) {
                _items.push_back(
                    RenderItem{kept.mesh.get(), 0, _run.front().part.material, Matrix4x4::identity, nullptr});
            }
        }
        _run.clear();
    }

private:
    void Single(Renderer& renderer) {
        if (_sees(renderer.sceneObject().layer(), renderer.bounds())) {
            renderer.CollectItems(_camera, _items);
        }
    }

    const Camera& _camera;
    const CombinedDraws::Sees& _sees;
    std::vector<RenderItem>& _items;
    // The members gathered so far, reused from walk to walk.
    static inline std::vector<Member> _run;
    // These three describe the current run and mean something only while it has members.
    std::int32_t _layer = 0;
    float _z = 0.0F;
    UvMeaning _meaning = UvMeaning::None;
    // The meaning of the last shader met: neighbours mostly share theirs.
    const Shader* _lastShader = nullptr;
    UvMeaning _lastMeaning = UvMeaning::None;
};

}  // namespace

void CombinedDraws::Collect(const Camera& camera, const Sees& sees, bool combine,
                            std::vector<RenderItem>& items) {
    State& state = TheState();
    // Without combining, each renderer is tested and collected by itself, and the kept pieces are
    // left as they are.
    if (!combine || !state.enabled) {
        for (Renderer* renderer : Renderer::all()) {
            if (renderer->isActiveAndEnabled() && sees(renderer->sceneObject().layer(), renderer->bounds())) {
                renderer->CollectItems(camera, items);
            }
        }
        return;
    }
    ++state.walk;
    {
        Walk walk(camera, sees, items);
        for (Renderer* renderer : Renderer::all()) {
            if (renderer->isActiveAndEnabled()) {
                walk.Add(*renderer);
            }
        }
        // The last run has no successor to push it out. This must also come before the removal
        // below, which would otherwise drop that run's kept mesh.
        walk.Flush();
    }
    std::erase_if(state.kept, [&](const auto& entry) { return entry.second.walk != state.walk; });
}

bool CombinedDraws::enabled() {
    return TheState().enabled;
}

void CombinedDraws::setEnabled(bool value) {
    TheState().enabled = value;
    // Frees the merged meshes at once, so items still pointing to them must not be drawn
    // afterwards.
    if (!value) {
        TheState().kept.clear();
    }
}

std::size_t CombinedDraws::keptCount() {
    return TheState().kept.size();
}

// Counts builds over the whole run of the program, so compare two readings to see whether a walk
// rebuilt anything.
std::uint64_t CombinedDraws::builtCount() {
    return TheState().built;
}

}  // namespace qzr::engine
