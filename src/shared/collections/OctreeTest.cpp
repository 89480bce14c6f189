/*
 * Checks an octree of boxes against answers worked out by slower, simpler means. Boxes come from
 * seeded random generators, mixed with awkward ones such as identical, NaN and nearly coinciding
 * boxes. Query results are gathered into sets and held against a brute-force scan, where extra
 * candidates are allowed but a missing one fails. Other tests walk the node array directly to
 * check item ranges and loose bounds, or compare two trees built from the same items by different
 * routes, node by node and item by item.
 */
#include "shared/collections/Octree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

using math::types::Bounds;
using math::types::Ray;
using math::types::Vector3;

// Drains the whole sequence, so a lazy query runs to its end here. The set drops order and
// duplicates: a query that yielded an item twice would look the same as one that yielded it once.
template <typename Gen>
std::set<int> Collect(Gen&& sequence) {
    std::set<int> result;
    for (int item : sequence) {
        result.insert(item);
    }
    return result;
}

// Ids run from 0 to count - 1 and equal the positions in the result, so callers that append more
// items must start their ids at or above count. Each call advances the caller's generator, so
// adding or reordering calls changes the data of the later ones.
std::vector<BoundsWithItem<int>> RandomItems(std::mt19937& random, int count, float world, float maxSize) {
    std::uniform_real_distribution<float> position(-world, world);
    std::uniform_real_distribution<float> size(0.0F, maxSize);
    std::vector<BoundsWithItem<int>> items;
    for (int i = 0; i < count; ++i) {
        items.push_back({Bounds(Vector3(position(random), position(random), position(random)),
                                Vector3(size(random), size(random), size(random))),
                         i});
    }
    return items;
}

// Extra items in found are accepted, because the queries promise only possible hits. A failed
// ASSERT leaves this helper but not the calling test, which carries on with its next check.
void ExpectSuperset(const std::set<int>& found, const std::set<int>& expected, const char* what, int round) {
    for (int item : expected) {
        ASSERT_TRUE(found.count(item) == 1) << what << " missed item " << item << " in round " << round;
    }
}

// The distance from a point to the half-line.
float DistanceToRay(const Vector3& point, const Ray& ray, float& along) {
    // Clamping to zero makes points behind the origin measure to the origin itself. For a ray from
    // (0, 0, 0) along +x and the point (-3, 4, 0), the dot product -3 becomes 0 and the distance
    // is 5, not the 4 that an endless line would give. The dot product is a distance along the ray
    // only for a direction of unit length.
    along = std::max(0.0F, Vector3::Dot(point - ray.origin(), ray.direction()));
    return Vector3::Distance(point, ray.GetPoint(along));
}

TEST(OctreeTest, QueriesNeverMissAnItemThatBruteForceFinds) {
    std::mt19937 random(20261230);
    // Small and large boxes mixed, with a cluster of identical boxes that cannot be split by position.
    auto items = RandomItems(random, 3000, 50.0F, 4.0F);
    auto large = RandomItems(random, 100, 50.0F, 30.0F);
    for (auto& item : large) {
        // Ids must stay unique, since results are compared as sets of ids: the small boxes have 0
        // to 2999, these 3000 to 3099, the cluster 4000 to 4199 and the NaN boxes 5000 to 5004.
        item.Item += 3000;
        items.push_back(item);
    }
    for (int i = 0; i < 200; ++i) {
        items.push_back({Bounds(Vector3(5, 5, 5), Vector3(1, 1, 1)), 4000 + i});
    }
    // Boxes of empty meshes are NaN: they are never found, and must not hide the others.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 5; ++i) {
        // Inserts at positions 0, 700, 1400, 2100 and 2800, so NaN boxes sit first and in between
        // the others. begin() is taken anew in each pass because an insert can invalidate earlier
        // iterators.
        items.insert(items.begin() + i * 700, {Bounds(Vector3(nan, 0, nan), Vector3(1, nan, 1)), 5000 + i});
    }
    const Octree<int> octree(items);
    ASSERT_EQ(octree.Count(), items.size());
    std::vector<BoundsWithItem<int>> copy;  // the boxes a brute-force scan can answer for
    // Testing one coordinate of the centre and one of the extents is enough, as the NaN boxes
    // above have both of these set to NaN.
    std::copy_if(items.begin(), items.end(), std::back_inserter(copy), [](const auto& item) {
        return !std::isnan(item.Bounds.center.x) && !std::isnan(item.Bounds.extents.y);
    });

    std::size_t boxHits = 0;
    std::size_t rayHits = 0;
    std::size_t sphereHits = 0;
    std::uniform_real_distribution<float> position(-70.0F, 70.0F);
    std::uniform_real_distribution<float> size(0.0F, 40.0F);
    std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
    for (int round = 0; round < 120; ++round) {
        const Bounds box(Vector3(position(random), position(random), position(random)),
                         Vector3(size(random), size(random), size(random)));
        std::set<int> expected;
        for (const auto& item : copy) {
            if (item.Bounds.Intersects(box)) {
                expected.insert(item.Item);
            }
        }
        ExpectSuperset(Collect(octree.FindPossibleItemsIntersectingBounds(box)), expected, "box", round);
        boxHits += expected.size();

        const Vector3 origin(position(random), position(random), position(random));
        Vector3 direction(unit(random), unit(random), unit(random));
        if (round % 2 == 1) {  // aimed at an item, so that rays pass through crowds
            direction = copy[random() % copy.size()].Bounds.center - origin;
        }
        // Multiples of ten are even, so this never replaces a direction aimed at an item in an odd
        // round.
        if (round % 10 == 0) {
            direction = Vector3(0, 0, 1);  // parallel to two axes
        }
        // A vector this short gives no dependable direction, which could happen when the origin
        // falls almost on the aimed centre.
        if (direction.sqrMagnitude() < 1e-4F) {
            direction = Vector3(1, 0, 0);
        }
        const Ray ray(origin, direction);
        std::set<int> hitByRay;
        for (const auto& item : copy) {
            if (item.Bounds.IntersectRay(ray)) {
                hitByRay.insert(item.Item);
            }
        }
        ExpectSuperset(Collect(octree.FindPossibleItemsHitByRay(ray)), hitByRay, "ray", round);

        // A tolerance that grows with the distance, as picking uses it.
        const float base = size(random) * 0.05F;
        // The absolute value keeps the slope from being negative, so the radius never shrinks with
        // distance. Base reaches at most 2 and slope 0.02, which makes the radius at distance 400
        // at most 10.
        const float slope = std::abs(unit(random)) * 0.02F;
        auto radius = [base, slope](float distance) { return base + slope * distance; };
        // A box the bare ray hits is also within a radius of zero or more, so the ray hits are the
        // starting set. This also makes nearRay at least as large as hitByRay, so the unsigned
        // subtraction at the end of the round cannot wrap.
        std::set<int> nearRay = hitByRay;
        for (const auto& item : copy) {
            float centreAlong = 0.0F;
            // Cheap rejection before the sampling. No point of a box lies farther from its centre
            // than the length of its extents, and radius(400) is the largest tolerance over the
            // sampled stretch, so a centre beyond the sum of both cannot belong to a hit.
            if (DistanceToRay(item.Bounds.center, ray, centreAlong) >
                item.Bounds.extents.magnitude() + radius(400.0F)) {
                continue;
            }
            // Brute force on the box's closest points to sampled points of the ray.
            for (float t = 0.0F; t <= 400.0F; t += 0.25F) {
                const Vector3 onRay = ray.GetPoint(t);
                const Vector3 closest = item.Bounds.ClosestPoint(onRay);
                float along = 0.0F;
                // The radius is taken at the box point's own distance along the ray, not at t. The
                // factor 0.999 leaves borderline boxes out, so rounding differences between this
                // scan and the octree do not count as misses.
                if (DistanceToRay(closest, ray, along) <= radius(along) * 0.999F) {
                    nearRay.insert(item.Item);
                    break;
                }
            }
        }
        const std::set<int> found = Collect(octree.FindPossibleItemsHitBySphereRay(ray, radius));
        ExpectSuperset(found, nearRay, "sphere ray", round);
        rayHits += hitByRay.size();
        sphereHits += nearRay.size() - hitByRay.size();
    }
    // The cases must really reach items, or the property says nothing.
    EXPECT_GT(boxHits, 1000U);
    EXPECT_GT(rayHits, 300U);
    EXPECT_GT(sphereHits, 100U);
}

TEST(OctreeTest, NoNodeHoldsMoreThan64ItemsAndEveryItemIsStoredOnce) {
    std::mt19937 random(7);
    auto items = RandomItems(random, 5000, 10.0F, 0.5F);
    // 500 items at 64 per node need at least 8 nodes, although position cannot tell these boxes
    // apart.
    for (int i = 0; i < 500; ++i) {  // identical boxes: must be dealt into several nodes
        items.push_back({Bounds(Vector3(1, 2, 3), Vector3::zero), 5000 + i});
    }
    const Octree<int> octree(items);
    // A multiset keeps repeats, so an item stored in two nodes shows up as a count of 2.
    std::multiset<int> stored;
    int nodes = 0;
    // A predicate that accepts every node makes the walk complete; the node count is later
    // compared with the size of the node array.
    for (const auto& node : octree.GetNodesRecursive([](const auto&) { return true; })) {
        ++nodes;
        EXPECT_LE(node._itemsCount, 64);
        for (int i = 0; i < node._itemsCount; ++i) {
            stored.insert(node.GetItem(i, octree));
        }
    }
    // The loose bounds of a node hold the stored box of every item below it.
    const auto& all = octree.Nodes();
    // A std::function is used because the lambda has to call itself. The vector holds the path
    // from the root down to the current node, the node itself included.
    std::function<void(const Octree<int>::OctreeNode&, std::vector<const Octree<int>::OctreeNode*>&)> check =
        [&](const auto& node, auto& ancestors) {
            ancestors.push_back(&node);
            for (int i = 0; i < node._itemsCount; ++i) {
                // A node's items are a contiguous range of the octree's own item order, so i is an
                // offset from _firstItemIndex and not an input position.
                const auto& box = octree.ItemBounds(static_cast<std::size_t>(node._firstItemIndex + i));
                for (const auto* holder : ancestors) {
                    ASSERT_TRUE(holder->_looseBoundarys.Contains(box.min()) &&
                                holder->_looseBoundarys.Contains(box.max()));
                }
            }
            // Children also lie side by side in the node array, starting at _firstChildNodeIndex.
            for (int c = 0; c < node._childNodesCount; ++c) {
                check(all[static_cast<std::size_t>(node._firstChildNodeIndex + c)], ancestors);
            }
            // Restores the path before the next sibling is visited; otherwise its items would be
            // checked against a node that is not above them.
            ancestors.pop_back();
        };
    std::vector<const Octree<int>::OctreeNode*> ancestors;
    check(all.front(), ancestors);
    EXPECT_EQ(nodes, static_cast<int>(octree.Nodes().size()));
    ASSERT_EQ(stored.size(), items.size());
    // Ids equal input positions here, 0 to 5499. With the total size already matched, one of each
    // id means nothing is lost, repeated or foreign.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        EXPECT_EQ(stored.count(i), 1U);
    }
    EXPECT_TRUE(octree.Boundarys().Contains(Vector3(-10, -10, -10)) || octree.Boundarys().size().x > 19.0F);
}

TEST(OctreeTest, GetItemChecksTheIndexAndTheInterceptorPrunesSubtrees) {
    std::mt19937 random(3);
    const Octree<int> octree(RandomItems(random, 1000, 10.0F, 0.1F));
    const auto& root = octree.Nodes().front();
    ASSERT_GT(root._childNodesCount, 0);
    // The 1000 items exceed the limit of 64, so the root is split and keeps none itself. Even
    // index 0 is then out of range.
    EXPECT_EQ(root._itemsCount, 0);
    EXPECT_THROW(root.GetItem(0, octree), base::ArgumentOutOfRangeError);
    const auto& leaf = *std::find_if(octree.Nodes().begin(), octree.Nodes().end(),
                                     [](const auto& n) { return n._itemsCount > 0; });
    EXPECT_NO_THROW(leaf.GetItem(leaf._itemsCount - 1, octree));
    EXPECT_THROW(leaf.GetItem(leaf._itemsCount, octree), base::ArgumentOutOfRangeError);
    EXPECT_THROW(leaf.GetItem(-1, octree), base::ArgumentOutOfRangeError);

    int visited = 0;
    // The predicate reads a counter that the loop body changes. The root is accepted at 0, the
    // body raises it to 1, and only then may the children be asked about. A walk that tested the
    // children before handing out the root would visit more than one node.
    for (const auto& node : octree.GetNodesRecursive([&](const auto&) { return visited == 0; })) {
        (void)node;
        ++visited;
    }
    EXPECT_EQ(visited, 1);  // the root only: its children were rejected
}

// Rows of a table that holds the boxes among other fields, as the model's part table does.
struct Row {
    int Before = 0;
    Bounds Box;
    char After = 0;
};

TEST(OctreeTest, BoxesAndItemsReadFromATableGiveTheSameTreeAsCopiedOnes) {
    std::mt19937 random(77);
    const auto items = RandomItems(random, 5000, 20.0F, 2.0F);
    auto rows = std::make_shared<std::vector<Row>>();
    std::vector<int> ids;
    for (const auto& item : items) {
        rows->push_back({item.Item, item.Bounds, 'x'});
        ids.push_back(item.Item);
    }
    const Octree<int> copied(items);
    const std::shared_ptr<const std::vector<Row>> table = rows;
    const Octree<int> shared(ids, RowBounds(table, &Row::Box));
    // Neither the items nor their boxes copied: both are read in the rows.
    const Octree<int> inRows(RowField<int>(table, &Row::Before), RowBounds(table, &Row::Box));
    rows.reset();  // the octrees keep the table alive

    for (const Octree<int>* octree : {&shared, &inRows}) {
        ASSERT_EQ(octree->Count(), copied.Count());
        // Plain equality will do for these boxes, as none of them is NaN.
        ASSERT_EQ(octree->Items(), copied.Items());  // the same items in the same order
        ASSERT_EQ(octree->Nodes().size(), copied.Nodes().size());
        for (std::size_t i = 0; i < copied.Count(); ++i) {
            EXPECT_EQ(octree->Item(i), copied.Items()[i]);
            EXPECT_EQ(octree->ItemBounds(i).center, copied.ItemBounds(i).center);
            EXPECT_EQ(octree->ItemBounds(i).extents, copied.ItemBounds(i).extents);
        }
        for (std::size_t n = 0; n < copied.Nodes().size(); ++n) {
            const auto& node = copied.Nodes()[n];
            ASSERT_EQ(octree->Nodes()[n]._firstItemIndex, node._firstItemIndex);
            ASSERT_EQ(octree->Nodes()[n]._itemsCount, node._itemsCount);
            // A node without items would be asked for index -1, which GetItem rejects by throwing.
            if (node._itemsCount > 0) {
                EXPECT_EQ(octree->Nodes()[n].GetItem(node._itemsCount - 1, *octree),
                          node.GetItem(node._itemsCount - 1, copied));
            }
        }
        for (int round = 0; round < 20; ++round) {
            // Rays start at x = -30, left of the centres, which lie between -20 and 20. Round 3
            // gives the origin (-30, -7, 1.5) and the direction (1, 0.03, 0.2).
            const Ray ray(Vector3(-30.0F, round - 10.0F, 0.5F * round), Vector3(1.0F, 0.01F * round, 0.2F));
            // Equal sets are required here, not just a superset: identical trees must also offer
            // the same surplus candidates.
            EXPECT_EQ(Collect(octree->FindPossibleItemsHitByRay(ray)),
                      Collect(copied.FindPossibleItemsHitByRay(ray)));
            auto radius = [](float distance) { return 0.1F + 0.01F * distance; };
            EXPECT_EQ(Collect(octree->FindPossibleItemsHitBySphereRay(ray, radius)),
                      Collect(copied.FindPossibleItemsHitBySphereRay(ray, radius)));
            const Bounds box(Vector3(round - 10.0F, 0.0F, 0.0F), Vector3(4.0F, 4.0F, 4.0F));
            EXPECT_EQ(Collect(octree->FindPossibleItemsIntersectingBounds(box)),
                      Collect(copied.FindPossibleItemsIntersectingBounds(box)));
        }
    }

    const auto three = std::make_shared<const std::vector<Row>>(3);
    const auto two = std::make_shared<const std::vector<Row>>(2);
    // Items and boxes must agree in number: two ids against three boxes is an argument error, and
    // so are two rows of items against three rows of boxes. A missing table is reported as a null
    // argument instead.
    EXPECT_THROW(Octree<int>(std::vector<int>{1, 2}, RowBounds(three, &Row::Box)), base::ArgumentError);
    EXPECT_THROW(Octree<int>(RowField<int>(two, &Row::Before), RowBounds(three, &Row::Box)),
                 base::ArgumentError);
    EXPECT_THROW(Octree<int>(RowField<int>(), RowBounds(three, &Row::Box)), base::ArgumentNullError);
    EXPECT_THROW(RowBounds(std::shared_ptr<const std::vector<Row>>(), &Row::Box), base::ArgumentNullError);
    // An empty table gives an empty tree that answers nothing.
    const auto none = std::make_shared<const std::vector<Row>>();
    const Octree<int> empty(RowField<int>(none, &Row::Before), RowBounds(none, &Row::Box));
    EXPECT_TRUE(empty.Items().empty());
    EXPECT_TRUE(Collect(empty.FindPossibleItemsIntersectingBounds(empty.Boundarys())).empty());
}

TEST(OctreeTest, QueriesAreLazyAndAnEmptyTreeAnswersNothing) {
    std::mt19937 random(5);
    const Octree<int> octree(RandomItems(random, 10000, 10.0F, 0.1F));
    int taken = 0;
    for (int item : octree.FindPossibleItemsIntersectingBounds(octree.Boundarys())) {
        (void)item;
        // Leaving the loop here destroys the sequence in mid-walk, so a query must cope with being
        // abandoned before its end.
        if (++taken == 3) {
            break;
        }
    }
    EXPECT_EQ(taken, 3);

    const Octree<int> empty({});
    EXPECT_TRUE(
        Collect(empty.FindPossibleItemsIntersectingBounds(Bounds(Vector3::zero, Vector3::one))).empty());
    EXPECT_TRUE(Collect(empty.FindPossibleItemsHitByRay(Ray(Vector3::zero, Vector3::forward))).empty());
    EXPECT_EQ(empty.Boundarys().size(), Vector3::zero);
}

// Compares bytes because NaN is unequal to itself under ==, which would make two identical trees
// with NaN boxes look different. It is also stricter than ==, as 0.0 and -0.0 differ in their
// bits. Padding inside Bounds would be compared too, so the type must hold nothing but its values.
bool SameBits(const Bounds& a, const Bounds& b) {
    return std::memcmp(&a, &b, sizeof(Bounds)) == 0;
}

void ExpectSameTree(const Octree<int>& octree, const Octree<int>& serial, const std::string& what) {
    // Sizes are asserted first because the loop indexes both node arrays. Nodes are compared
    // position by position, so the same tree laid out in another order also fails.
    ASSERT_EQ(octree.Nodes().size(), serial.Nodes().size()) << what;
    for (std::size_t n = 0; n < serial.Nodes().size(); ++n) {
        const auto& a = octree.Nodes()[n];
        const auto& b = serial.Nodes()[n];
        ASSERT_TRUE(a._firstItemIndex == b._firstItemIndex && a._itemsCount == b._itemsCount &&
                    a._firstChildNodeIndex == b._firstChildNodeIndex &&
                    a._childNodesCount == b._childNodesCount &&
                    SameBits(a._looseBoundarys, b._looseBoundarys))
            << what << ": node " << n;
    }
    ASSERT_EQ(octree.Items(), serial.Items()) << what;
    for (std::size_t i = 0; i < serial.Count(); ++i) {
        ASSERT_TRUE(SameBits(octree.ItemBounds(i), serial.ItemBounds(i))) << what << ": item " << i;
    }
    EXPECT_TRUE(SameBits(octree.Boundarys(), serial.Boundarys())) << what;
}

TEST(OctreeTest, ABuildSharedOutOverThreadsGivesTheTreeOfTheSerialBuild) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(1234);
    struct Case {
        std::string name;
        std::vector<BoundsWithItem<int>> items;
    };
    std::vector<Case> cases;
    cases.push_back({"random boxes", RandomItems(random, 20000, 100.0F, 3.0F)});
    {
        // Many coinciding centres beside spread ones: the coinciding ones are dealt into nodes of one cell.
        auto items = RandomItems(random, 3000, 10.0F, 1.0F);
        for (int i = 0; i < 2000; ++i) {
            items.push_back({Bounds(Vector3(1, 2, 3), Vector3(0.001F * (i % 7), 0.5F, 0.0F)), 3000 + i});
        }
        // Shuffling spreads the coinciding boxes through the input, so a split of the input into
        // ranges meets both kinds in each part of the work.
        std::shuffle(items.begin(), items.end(), random);
        cases.push_back({"coinciding centres", std::move(items)});
    }
    {
        // Every tenth box is NaN (the bounds of an empty mesh), some only in one coordinate.
        auto items = RandomItems(random, 8000, 50.0F, 2.0F);
        // Of the 800 boxes replaced, those at 0, 20, 40 and so on are NaN throughout, while those
        // at 10, 30, 50 have only the x of the centre as NaN.
        for (std::size_t i = 0; i < items.size(); i += 10) {
            items[i].Bounds = i % 20 == 0 ? Bounds(Vector3(nan, nan, nan), Vector3(nan, nan, nan))
                                          : Bounds(Vector3(nan, 1.0F, 2.0F), Vector3(1.0F, 1.0F, 1.0F));
        }
        cases.push_back({"NaN boxes", std::move(items)});
    }
    {
        // Centres a few units in the last place apart inside one large box: split down to the deepest
        // level and dealt there.
        std::vector<BoundsWithItem<int>> items{{Bounds(Vector3::zero, Vector3(2000, 2000, 2000)), 0}};
        float x = 0.5F;
        for (int i = 1; i < 600; ++i) {
            // One step near 0.5 is about 6e-8, so the 599 centres together span only some 0.00004,
            // against a large box measured in thousands.
            x = std::nextafter(x, 1.0F);
            items.push_back({Bounds(Vector3(x, 0.5F, 0.5F), Vector3::zero), i});
        }
        cases.push_back({"depth-limited", std::move(items)});
    }
    cases.push_back({"one item", {{Bounds(Vector3(1, 2, 3), Vector3(1, 1, 1)), 42}}});
    // Just over the size from which the default build shares the work out.
    cases.push_back({"just over the threshold", RandomItems(random, (1 << 16) + 1, 500.0F, 2.0F)});

    using Sharing = Octree<int>::BuildSharing;
    for (const auto& [name, items] : cases) {
        // One thread gives the reference tree. The second value is an item count: 0 lets every
        // depth be shared out, and a larger one keeps the smaller depths serial.
        const Octree<int> serial(items, Sharing{1, 0});
        ExpectSameTree(Octree<int>(items), serial, name + ", default sharing");
        for (unsigned threads : {2U, 4U, 7U}) {
            ExpectSameTree(Octree<int>(items, Sharing{threads, 0}), serial,
                           name + ", every depth on " + std::to_string(threads) + " threads");
        }
        // A third of the items, such as 6666 of 20000, makes a build switch between shared and
        // serial work on its way down. For the single item the division gives 0, the same as
        // sharing every depth.
        ExpectSameTree(Octree<int>(items, Sharing{4, items.size() / 3}), serial,
                       name + ", the large depths only");
    }
}

}  // namespace
}  // namespace qzr::shared
