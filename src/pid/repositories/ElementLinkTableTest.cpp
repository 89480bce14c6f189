/*
 * Checks the link table through its public lookups: the order of a key's elements, the dropping of
 * repeats, and keys that share numbers across storages. The helpers build identifiers of two
 * storages and copy a lookup's result into a vector, so that it can be compared whole.
 */
#include "pid/repositories/ElementLinkTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace qzr::pid {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

ElementIdentifier ThreeD(std::int32_t id) {
    return {id, ElementSource::ThreeD};
}
ElementIdentifier Pid(std::int32_t id) {
    return {id, ElementSource::SorviPid};
}
// The result is kept in a local because its iterators point back to it; calling begin and end on
// two temporaries would compare and read the wrong objects.
std::vector<ElementIdentifier> Found(const ElementLinkTable& table, const ElementIdentifier& key) {
    const auto linked = table.Find(key);
    return {linked.begin(), linked.end()};
}

// Without dropRepeats all six links stay, even the two equal ones of key 2. The last pair links to
// a ThreeD element while the others link to Pid ones, so this table also keeps a storage for each
// link.
TEST(ElementLinkTableTest, EachKeyFindsItsElementsInTheOrderGiven) {
    // Keys out of order and interleaved; one element named twice for one key, with another between.
    const ElementLinkTable table({{ThreeD(7), Pid(3)},
                                  {ThreeD(2), Pid(9)},
                                  {ThreeD(7), Pid(1)},
                                  {ThreeD(7), Pid(3)},
                                  {ThreeD(2), Pid(9)},
                                  {Pid(7), ThreeD(5)}});
    EXPECT_EQ(table.size(), 3U);
    EXPECT_EQ(table.LinkCount(), 6U);
    EXPECT_EQ(Found(table, ThreeD(7)), (std::vector<ElementIdentifier>{Pid(3), Pid(1), Pid(3)}));
    EXPECT_EQ(Found(table, ThreeD(2)), (std::vector<ElementIdentifier>{Pid(9), Pid(9)}));
    // The same number from another storage is another key.
    EXPECT_EQ(Found(table, Pid(7)), (std::vector<ElementIdentifier>{ThreeD(5)}));
    // ThreeD(5) appears only as a linked element; links are not followed backwards.
    EXPECT_TRUE(Found(table, ThreeD(5)).empty());
    // The temporary table lives until the end of the statement, and Found has copied the elements
    // by then.
    EXPECT_TRUE(Found(ElementLinkTable(), ThreeD(7)).empty());
}

// Sorted by key, Pid(1) has 4, 4, 6, 4 and loses just the second 4; the last one stays because 6
// stands between. Pid(2) keeps its 4 although the pair before it, of Pid(1), names the same
// element. Five links become four.
TEST(ElementLinkTableTest, DroppingRepeatsLeavesOutOnlyDirectRepeatsOfAKeysElement) {
    const ElementLinkTable table({{Pid(1), ThreeD(4)},
                                  {Pid(1), ThreeD(4)},
                                  {Pid(2), ThreeD(4)},
                                  {Pid(1), ThreeD(6)},
                                  {Pid(1), ThreeD(4)}},
                                 true);
    EXPECT_EQ(Found(table, Pid(1)), (std::vector<ElementIdentifier>{ThreeD(4), ThreeD(6), ThreeD(4)}));
    EXPECT_EQ(Found(table, Pid(2)), (std::vector<ElementIdentifier>{ThreeD(4)}));
    EXPECT_EQ(table.LinkCount(), 4U);
    EXPECT_EQ(ElementLinkTable().LinkCount(), 0U);
}

// Keys of several storages with the same numbers, each storage's first and last key, numbers beside and
// between them, and links all of one storage (kept once for the table) or of several.
TEST(ElementLinkTableTest, KeysOfEveryStorageFindTheirOwnElements) {
    const ElementIdentifier sketch5(5, ElementSource::Sketch);
    // Unmixed, every linked element is a Pid one and the table keeps a single storage. Mixed, the
    // one Sketch element among fifteen links makes it keep a storage for each.
    for (const bool mixed : {false, true}) {
        std::vector<ElementLinkTable::Link> links;
        // Unsorted on purpose, with a negative number, zero and one near the upper end of 32 bits.
        for (const std::int32_t id : {9, -3, 5, 0, 2'000'000'000}) {
            links.emplace_back(ThreeD(id), Pid(id));
            links.emplace_back(Pid(id), mixed && id == 5 ? sketch5 : Pid(id + 1));
            links.emplace_back(ElementIdentifier(id, ElementSource::Spraying), Pid(-id));
        }
        const ElementLinkTable table(std::move(links));
        // Five numbers in three storages are fifteen keys.
        EXPECT_EQ(table.size(), 15U);
        for (const std::int32_t id : {9, -3, 5, 0, 2'000'000'000}) {
            EXPECT_EQ(Found(table, ThreeD(id)), (std::vector<ElementIdentifier>{Pid(id)})) << id;
            EXPECT_EQ(Found(table, Pid(id)),
                      (std::vector<ElementIdentifier>{mixed && id == 5 ? sketch5 : Pid(id + 1)}))
                << id;
            EXPECT_EQ(Found(table, ElementIdentifier(id, ElementSource::Spraying)),
                      (std::vector<ElementIdentifier>{Pid(-id)}))
                << id;
            // Sketch is never the storage of a key, so no run matches, even for the linked Sketch
            // element 5.
            EXPECT_TRUE(Found(table, ElementIdentifier(id, ElementSource::Sketch)).empty()) << id;
        }
        // -4 lies before the first key of a run, 2'000'000'001 after the last, the others between
        // two keys. Past the last key the search ends on the run's end, which must not be taken
        // for a hit.
        for (const std::int32_t id : {-4, 1, 4, 6, 10, 2'000'000'001}) {
            EXPECT_TRUE(Found(table, ThreeD(id)).empty()) << id;
            EXPECT_TRUE(Found(table, Pid(id)).empty()) << id;
        }
    }
}

}  // namespace
}  // namespace qzr::pid
