// Attribute keys, cached sets, changeable repositories and the lookup helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "attributes/changeable/AttributeSetDeserializeHandlerAppender.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "attributes/sets/CachedAttributeSet.h"
#include "attributes/sets/CachedSplittedPathAttributeSet.h"
#include "testing/core/CapturingLogger.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::attributes {
namespace {

ElementIdentifier E(int id, model::elements::ElementSource source = model::elements::ElementSource::ThreeD) {
    return ElementIdentifier(id, source);
}

std::vector<std::string> Parts(CachedSplittedPathAttributeSet& set, const ElementIdentifier& element) {
    std::vector<std::string> parts;
    std::string part;
    for (int i = 0; set.TryGetValue(element, i, part); ++i) {
        parts.push_back(part);
    }
    return parts;
}

TEST(CachedAttributeSetTest, SplitPathsDropOuterEmptyPartsAndKeepInnerOnesAsNull) {
    struct Case {
        std::string Attribute;
        std::optional<std::string> Value;
        std::vector<std::string> Parts;
    };
    const std::vector<Case> cases = {
        {"SITE_PATH", "\\Site\\Area 1\\\\Pump", {"Site", "Area 1", "NULL", "Pump"}},
        {"SITE_PATH", "Site/", {"Site"}},
        {"SITE_PATH", "", {"NULL"}},
        {"SITE_PATH", std::nullopt, {"NULL"}},
        {"SITE_PATH", "/A/B", {"A", "B"}},
        {"PDMS_PATH", "/A/B", {"/A/B"}},
        {"SITE_PATH", "A\\\\\\B", {"A", "NULL", "NULL", "B"}},
        {"SITE_PATH", "\\\\A\\\\", {"A"}},
        {"SITE_PATH", "\\\\", {"NULL"}},
    };
    for (const auto& c : cases) {
        CachedSplittedPathAttributeSet set(nullptr);
        set.BeginInitialization(c.Attribute);
        set.AddValue(c.Value, {E(0)});
        set.FinishInitialization();
        EXPECT_EQ(Parts(set, E(0)), c.Parts) << c.Attribute << " " << c.Value.value_or("<none>");
        std::string part;
        EXPECT_FALSE(set.TryGetValue(E(0), -1, part));
        EXPECT_FALSE(set.TryGetValue(E(1), 0, part));
    }
}

TEST(CachedAttributeSetTest, ElementsOfOnePathKeepTheirOwnSeparatorAndALaterValueReplacesAnEarlierOne) {
    CachedSplittedPathAttributeSet set(nullptr);
    set.BeginInitialization("SITE_PATH");
    const auto sketch = E(3, model::elements::ElementSource::Sketch);
    set.AddValue(std::string("/A/B\\C"), {E(0), E(1), sketch, E(2)});
    set.AddValue(std::string("D/E"), {E(2)});
    set.FinishInitialization();
    const std::vector<std::string> split = {"A", "B", "C"};
    EXPECT_EQ(Parts(set, E(0)), split);
    EXPECT_EQ(Parts(set, E(1)), split);
    EXPECT_EQ(Parts(set, sketch), split);
    EXPECT_EQ(Parts(set, E(2)), (std::vector<std::string>{"D", "E"}));
    EXPECT_EQ(set.PartCount(E(1)), 3);
    EXPECT_EQ(set.PartCount(E(4)), 0);
    EXPECT_EQ(set.PartCount(E(3)), 0);
    EXPECT_EQ(set.PartCount(E(-1)), 0);
}

// Paths of many elements: each part text is kept once however many paths hold it, also while the table of
// texts grows, and every element reads its own parts back.
// With or without the number of values announced beforehand, however far off it is; the later paths have
// more parts than the first ones.
TEST(CachedAttributeSetTest, ManyPathsKeepEachPartTextOnce) {
    constexpr int Count = 20'000;
    const auto path = [](int i) {
        std::vector<std::string> parts{"Site", "Area " + std::to_string(i % 7),
                                       "Unit " + std::to_string(i % 300), "Pump " + std::to_string(i)};
        if (i >= Count / 2) {
            parts.push_back("Nozzle " + std::to_string(i % 3));
        }
        return parts;
    };
    for (const std::size_t announced :
         {std::size_t{0}, std::size_t{Count}, std::size_t{10}, std::size_t{2'000}, std::size_t{50 * Count}}) {
        CachedSplittedPathAttributeSet set(nullptr);
        set.BeginInitialization("Hierarchy path");
        set.ExpectValues(announced);
        for (int i = 0; i < Count; ++i) {
            const auto parts = path(i);
            std::string text = "/" + parts[0] + "/" + parts[1] + "\\" + parts[2] + "/" + parts[3];
            if (parts.size() > 4) {
                text += "/" + parts[4];
            }
            set.AddValueText(&text, {E(i)});
        }
        set.FinishInitialization();
        for (int i = 0; i < Count; i += 97) {
            EXPECT_EQ(Parts(set, E(i)), path(i)) << i << " of " << announced;
            EXPECT_EQ(set.FindValue(E(i), 0), set.FindValue(E(0), 0));
            EXPECT_EQ(set.FindValue(E(i), 1), set.FindValue(E(i % 7), 1));
            EXPECT_EQ(set.FindValue(E(i), 2), set.FindValue(E(i % 300), 2));
        }
    }
}

// Paths one after the other in one set, each sharing some text with the one before: a shared text that
// ends inside a part, a path that ends where the next goes on, empty parts and outer separators.
TEST(CachedAttributeSetTest, APathReadsTheSameWhateverPathCameBefore) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> paths = {
        {"/A/Bc/D", {"A", "Bc", "D"}},
        {"/A/B/E", {"A", "B", "E"}},
        {"/A/B", {"A", "B"}},
        {"/A/B/C", {"A", "B", "C"}},
        {"/A//B", {"A", "NULL", "B"}},
        {"/A//C/", {"A", "NULL", "C"}},
        {"/A//C//", {"A", "NULL", "C"}},
        {"/A//C//D", {"A", "NULL", "C", "NULL", "D"}},
        {"//", {"NULL"}},
        {"", {"NULL"}},
        {"/A\\B/C", {"A", "B", "C"}},
        {"/A\\B", {"A", "B"}},
    };
    CachedSplittedPathAttributeSet set(nullptr);
    set.BeginInitialization("SITE_PATH");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        set.AddValueText(&paths[i].first, {E(static_cast<int>(i))});
    }
    set.FinishInitialization();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(Parts(set, E(static_cast<int>(i))), paths[i].second) << paths[i].first;
    }
}

// Paths that share first parts with a path long before them but not with the one just before (out of
// order), paths of the same texts in another order, and paths of far more parts than a tree usually has
// (around 255 and beyond): each reads back whole, counted right, one after another and split on threads
// behind many other paths.
TEST(CachedAttributeSetTest, PathsReadBackWholeInAnyOrderAndOfAnyLength) {
    const auto deep = [](std::size_t count, std::string last = {}) {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < count; ++i) {
            parts.push_back("L" + std::to_string(i));
        }
        if (!last.empty()) {
            parts.push_back(std::move(last));
        }
        return parts;
    };
    const std::vector<std::vector<std::string>> paths = {
        {"Site", "Unit A", "Pump 1"},
        {"Site", "Unit A"},
        {"Site", "Unit A", "Pump 1", "Motor"},
        {"Site", "Unit B", "Pump 1"},
        {"Site", "Unit A", "Pump 2"},
        {"Other"},
        {"Site"},
        {"Pump 1", "Site", "Unit A"},
        {"Site", "Unit B", "Pump 1", "Motor"},
        deep(300),
        deep(290, "X"),
        deep(254),
        deep(255),
        deep(256),
        deep(255, "Y"),
        deep(3),
        deep(300, "Z"),
    };
    constexpr int Others = 20'000;
    const int first = Others;
    for (const unsigned threads : {1u, 4u}) {
        CachedSplittedPathAttributeSet set(nullptr, threads);
        set.BeginInitialization("Hierarchy path");
        for (int i = 0; i < Others; ++i) {
            const std::string text = "/Site/Unit " + std::to_string(i % 40) + "/Pump " + std::to_string(i);
            set.AddValueText(&text, {E(i)});
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::string text;
            for (const auto& part : paths[i]) {
                text += "/" + part;
            }
            set.AddValueText(&text, {E(first + static_cast<int>(i))});
        }
        set.FinishInitialization();
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const auto element = E(first + static_cast<int>(i));
            EXPECT_EQ(Parts(set, element), paths[i]) << threads << " threads, path " << i;
            EXPECT_EQ(set.PartCount(element), static_cast<std::int32_t>(paths[i].size()));
            std::string part;
            EXPECT_FALSE(set.TryGetValue(element, static_cast<std::int32_t>(paths[i].size()), part));
        }
        EXPECT_EQ(Parts(set, E(12'345)), (std::vector<std::string>{"Site", "Unit 25", "Pump 12345"}));
        EXPECT_EQ(set.PartCount(E(first + static_cast<int>(paths.size()))), 0);
    }
}

// A large set split on several threads against the same values split one after another on the filling
// thread: every element has the same parts under the same part numbers (the order parts are first met),
// also for empty and missing values, repeated and outer separators, paths of one part, values of many
// elements, elements of other sources and elements whose later value replaces an earlier one. The values
// are those of the large sample plant, sorted as a package holds them, with the odd cases mixed in; the
// same values handed in batches from several threads read the same too.
TEST(CachedAttributeSetTest, PathsSplitOnSeveralThreadsReadAsSplitOnOne) {
    std::vector<std::string> paths;
    for (const auto& object : testing::SamplePlant::Build(40'000).Objects) {
        paths.push_back(object.HierarchyPath);
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    const std::vector<std::string> odd = {"",     "/",      "//",       "Pump",    "\\Pump\\", "/A//B",
                                          "A///", "\\/\\/", "/A/B/C/D", "/Área/ü", "///Pump",  "NULL"};
    struct Value {
        std::optional<std::string> Text;
        std::vector<ElementIdentifier> Elements;
    };
    std::vector<Value> values;
    std::mt19937 random(7);
    int next = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Value value{paths[i], {E(next++)}};
        switch (random() % 40) {
            case 0:
                value.Text = odd[random() % odd.size()];
                break;
            case 1:
                value.Text.reset();
                break;
            case 2:
                // Elements given a value before get this one instead.
                value.Elements.push_back(E(static_cast<int>(random() % static_cast<unsigned>(next))));
                break;
            case 3:
                value.Elements.push_back(E(next, model::elements::ElementSource::Sketch));
                value.Elements.push_back(E(next++));
                break;
            default:
                break;
        }
        values.push_back(std::move(value));
    }
    // The values handed in batches of any size (some empty), each from one of four threads, taken in
    // their order or from the last; `before` values are added one by one first.
    const auto fillInBatches = [&](CachedSplittedPathAttributeSet& set, std::size_t before,
                                   bool fromTheLast) {
        for (std::size_t i = 0; i < before; ++i) {
            set.AddValue(values[i].Text, values[i].Elements);
        }
        std::vector<std::size_t> starts;
        for (std::size_t i = before; i < values.size(); i += random() % 3000) {
            starts.push_back(i);
        }
        starts.push_back(values.size());
        auto* batches = set.ValueBatches();
        ASSERT_NE(batches, nullptr);
        batches->BeginBatches(starts.size() - 1);
        std::atomic<std::size_t> next = 0;
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < 4; ++t) {
                threads.emplace_back([&] {
                    for (std::size_t k = next++; k + 1 < starts.size(); k = next++) {
                        const std::size_t b = fromTheLast ? starts.size() - 2 - k : k;
                        for (std::size_t i = starts[b]; i < starts[b + 1]; ++i) {
                            const auto& value = values[i].Text;
                            const std::string_view text =
                                value ? std::string_view(*value) : std::string_view();
                            batches->AddBatchValue(b, value ? &text : nullptr, values[i].Elements);
                        }
                        batches->EndBatch(b);
                    }
                });
            }
        }
    };
    for (const std::string attribute : {"Hierarchy path", "PDMS path"}) {
        CachedSplittedPathAttributeSet serial(nullptr, 1);
        CachedSplittedPathAttributeSet parallel(nullptr, 4);
        CachedSplittedPathAttributeSet batched(nullptr, 4);
        CachedSplittedPathAttributeSet batchedAfterValues(nullptr, 4);
        for (auto* set : {&serial, &parallel, &batched, &batchedAfterValues}) {
            set->BeginInitialization(attribute);
            set->ExpectValues(values.size());
            if (set == &batched) {
                fillInBatches(*set, 0, false);
            } else if (set == &batchedAfterValues) {
                fillInBatches(*set, 1000, true);
            } else {
                for (const auto& value : values) {
                    set->AddValue(value.Text, value.Elements);
                }
            }
            set->FinishInitialization();
        }
        EXPECT_EQ(serial.ValueBatches(), nullptr);
        // The first value's first part is the first part met in both.
        const std::string* serialBase = serial.FindValue(E(0), 0);
        ASSERT_NE(serialBase, nullptr);
        for (auto* set : {&parallel, &batched, &batchedAfterValues}) {
            SCOPED_TRACE(set == &parallel  ? "parallel"
                         : set == &batched ? "batched"
                                           : "batched after values");
            const std::string* base = set->FindValue(E(0), 0);
            ASSERT_NE(base, nullptr);
            std::size_t compared = 0;
            for (int id = 0; id <= next; ++id) {
                for (const auto source :
                     {model::elements::ElementSource::ThreeD, model::elements::ElementSource::Sketch}) {
                    const auto element = E(id, source);
                    const std::int32_t count = serial.PartCount(element);
                    ASSERT_EQ(set->PartCount(element), count) << attribute << " " << element.ToString();
                    for (std::int32_t part = 0; part < count; ++part) {
                        const std::string* expected = serial.FindValue(element, part);
                        const std::string* found = set->FindValue(element, part);
                        ASSERT_NE(found, nullptr);
                        ASSERT_EQ(*found, *expected)
                            << attribute << " " << element.ToString() << " part " << part;
                        ASSERT_EQ(found - base, expected - serialBase)
                            << attribute << " " << element.ToString() << " part " << part;
                        ++compared;
                    }
                }
            }
            EXPECT_GT(compared, values.size());
        }
    }
}

// A set whose filling is begun again, or that goes, while its workers still split: they stop, and the
// new filling reads as a set filled only once.
TEST(CachedAttributeSetTest, PathSplitWorkersStopWhenTheFillingBeginsAgainOrTheSetGoes) {
    const auto fill = [](CachedSplittedPathAttributeSet& set, int count) {
        set.BeginInitialization("Hierarchy path");
        for (int i = 0; i < count; ++i) {
            const std::string text = "/Site/Unit " + std::to_string(i % 50) + "/Pump " + std::to_string(i);
            set.AddValueText(&text, {E(i)});
        }
    };
    {
        CachedSplittedPathAttributeSet set(nullptr, 4);
        fill(set, 100'000);
    }
    CachedSplittedPathAttributeSet set(nullptr, 4);
    fill(set, 100'000);
    fill(set, 30'000);
    set.FinishInitialization();
    EXPECT_EQ(Parts(set, E(29'999)), (std::vector<std::string>{"Site", "Unit 49", "Pump 29999"}));
    EXPECT_EQ(set.PartCount(E(30'000)), 0);
}

// The table in front of a value filter answers as the filter itself, for letter case, the text "NULL" and
// texts that share the table's few bits of their hash (many do among 10^5 values).
TEST(AttributeValueFilterTableTest, AnswersAsItsFilter) {
    AttributeValueFilter filter = {"NULL", "Pump P-101", "straße", "ÄRGER"};
    for (int i = 0; i < 100'000; ++i) {
        filter.insert("T-" + std::to_string(i * 2));
    }
    const AttributeValueFilterTable table(filter);
    for (const std::string text :
         {"null", "pump p-101", "PUMP P-101", "STRASSE", "straße", "ärger", "Ärger"}) {
        EXPECT_EQ(table.Contains(text), filter.contains(text)) << text;
    }
    int inside = 0;
    for (int i = 0; i < 200'000; ++i) {
        const std::string text = "t-" + std::to_string(i);
        const bool found = table.Contains(text);
        ASSERT_EQ(found, filter.contains(text)) << text;
        inside += found ? 1 : 0;
    }
    EXPECT_EQ(inside, 100'000);
    EXPECT_FALSE(AttributeValueFilterTable(AttributeValueFilter{}).Contains("NULL"));
}

// Values added, found and removed in any letter case (or exactly), against an ordered map of the texts
// in the same case mapping: the dictionary answers as the map, keeps its first spelling of a value and
// its order of first addition, also after many removals and additions again.
TEST(AttributeValueDictionaryTest, AnswersAsAMapThroughAdditionsAndRemovals) {
    for (const bool ignoreCase : {true, false}) {
        SCOPED_TRACE(ignoreCase ? "ignoring case" : "exact");
        AttributeValueDictionary dictionary(ignoreCase);
        const auto keyOf = [&](const AttributeValue& value) {
            if (!value) {
                return std::string("\x01none");
            }
            std::string key = *value;
            if (ignoreCase) {
                std::transform(key.begin(), key.end(), key.begin(), ::toupper);
            }
            return key;
        };
        std::map<std::string, std::pair<AttributeValue, int>> expected;
        std::vector<std::string> order;
        std::mt19937 random(11);
        for (int step = 0; step < 20000; ++step) {
            const int number = static_cast<int>(random() % 3000);
            AttributeValue value =
                number == 0 ? AttributeValue{}
                            : AttributeValue((random() % 2 ? "p-" : "P-") + std::to_string(number));
            const std::string key = keyOf(value);
            const bool present = expected.contains(key);
            if (random() % 4 == 0) {
                EXPECT_EQ(dictionary.Remove(value), present);
                expected.erase(key);
                std::erase(order, key);
            } else {
                EXPECT_EQ(dictionary.Add(value, {E(step)}), !present);
                if (!present) {
                    expected.emplace(key, std::make_pair(value, step));
                    order.push_back(key);
                }
            }
            const auto found = dictionary.Find(value);
            ASSERT_EQ(found.has_value(), expected.contains(key));
            if (found) {
                EXPECT_EQ(*found, ElementList{E(expected.at(key).second)});
            }
        }
        ASSERT_EQ(dictionary.Count(), expected.size());
        std::vector<std::string> visited;
        dictionary.ForEach([&](const AttributeValue& value, ElementListView elements) {
            visited.push_back(keyOf(value));
            ASSERT_TRUE(expected.contains(keyOf(value)));
            EXPECT_EQ(value, expected.at(keyOf(value)).first);
            EXPECT_EQ(elements, ElementList{E(expected.at(keyOf(value)).second)});
        });
        EXPECT_EQ(visited, order);
        // Many at once: those before the first value met again are added, the rest not.
        std::vector<std::pair<AttributeValue, ElementList>> many;
        for (int i = 0; i < 100; ++i) {
            many.emplace_back("M-" + std::to_string(i), ElementList{E(i)});
        }
        many.emplace_back(ignoreCase ? "m-7" : "M-7", ElementList{});
        many.emplace_back("M-100", ElementList{});
        const std::size_t before = dictionary.Count();
        EXPECT_EQ(dictionary.AddAll(std::move(many)), std::optional<std::size_t>(100));
        EXPECT_EQ(dictionary.Count(), before + 100);
        EXPECT_EQ(dictionary.At(std::string("M-99")), ElementList{E(99)});
        EXPECT_FALSE(dictionary.ContainsKey(std::string("M-100")));
        dictionary[std::string("NEW")].push_back(E(-1));
        EXPECT_EQ(dictionary.At(std::string(ignoreCase ? "new" : "NEW")), ElementList{E(-1)});
        EXPECT_FALSE(dictionary.ContainsKey(std::string(ignoreCase ? "NEWER" : "new")));
    }
}

// Values appended and indexed together, as a reader fills a set: enough of them that their hashes are
// worked out on several threads; they are found as if added one by one, nothing appended is seen before
// it is indexed, and a value met again (in another letter case) stops the indexing there and is named.
TEST(AttributeValueDictionaryTest, AppendedValuesAreIndexedAsIfAddedOneByOne) {
    constexpr int Count = 200'000;
    AttributeValueDictionary dictionary(true);
    dictionary.Add(std::string("Before"), {E(-1)});
    dictionary.Reserve(Count + 1);
    dictionary.Append(std::nullopt, ElementList{E(-2)});
    for (int i = 0; i < Count; ++i) {
        dictionary.Append("V-" + std::to_string(i), ElementList{E(i)});
    }
    EXPECT_EQ(dictionary.Count(), 1U);
    EXPECT_FALSE(dictionary.ContainsKey(std::string("V-5")));
    EXPECT_EQ(dictionary.IndexAppended(), std::nullopt);
    EXPECT_EQ(dictionary.Count(), Count + 2U);
    for (const int i : {0, 1, 65'535, 65'536, 150'000, Count - 1}) {
        EXPECT_EQ(dictionary.At("v-" + std::to_string(i)), ElementList{E(i)});
    }
    EXPECT_EQ(dictionary.At(std::nullopt), ElementList{E(-2)});
    int visited = 0;
    dictionary.ForEach([&](const AttributeValue& value, ElementListView) {
        if (visited == 1) {
            EXPECT_EQ(value, std::nullopt);
        } else if (visited > 1) {
            EXPECT_EQ(value, "V-" + std::to_string(visited - 2));
        }
        ++visited;
    });
    EXPECT_EQ(visited, Count + 2);

    for (const auto& text : {"A", "B", "v-77", "C"}) {
        dictionary.Append(std::string(text), ElementList{E(0)});
    }
    EXPECT_EQ(dictionary.IndexAppended(), AttributeValue("v-77"));
    EXPECT_TRUE(dictionary.ContainsKey(std::string("b")));
    EXPECT_FALSE(dictionary.ContainsKey(std::string("C")));
    EXPECT_EQ(dictionary.At(std::string("V-77")), ElementList{E(77)});
    EXPECT_EQ(dictionary.Count(), Count + 4U);
    // Another change indexes what was appended first.
    dictionary.Append(std::string("Late"), ElementList{E(1)});
    EXPECT_TRUE(dictionary.Remove(std::string("A")));
    EXPECT_EQ(dictionary.At(std::string("LATE")), ElementList{E(1)});
}

// Every (value, elements) entry of a dictionary in its order, the lists copied.
std::vector<std::pair<AttributeValue, ElementList>> EntriesOf(const AttributeValueDictionary& dictionary) {
    std::vector<std::pair<AttributeValue, ElementList>> entries;
    dictionary.ForEach([&](const AttributeValue& value, ElementListView elements) {
        entries.emplace_back(value, elements.ToList());
    });
    return entries;
}

ElementList Numbered(int from, int count) {
    ElementList elements;
    for (int i = 0; i < count; ++i) {
        elements.push_back(E(from + i));
    }
    return elements;
}

// A set read as a reader reads it (its values appended, their lists one after another in one buffer, and
// indexed at the end) answers every question as the same values added one by one with lists of their own.
TEST(AttributeValueDictionaryTest, ValuesReadIntoOneBufferAnswerAsValuesAddedWithListsOfTheirOwn) {
    struct Case {
        const char* Name;
        std::vector<std::pair<AttributeValue, ElementList>> Values;
        // The value named again (in another letter case), where the reading stops.
        std::optional<std::size_t> Repeated;
    };
    const std::vector<Case> cases = {
        {"empty lists", {{"A", {}}, {"B", {E(1)}}, {std::nullopt, {}}, {"C", {}}}, {}},
        {"one element each", {{"A", {E(0)}}, {"B", {E(1)}}, {std::nullopt, {E(2)}}}, {}},
        {"one value with very many",
         {{"A", {E(0)}},
          {"Many", Numbered(1, 100'000)},
          {"C", {E(-1), E(5, model::elements::ElementSource::Sketch)}}},
         {}},
        {"repeated value", {{"A", {E(0)}}, {"B", Numbered(1, 3)}, {"b", {E(9)}}, {"D", {E(10)}}}, 2},
        {"repeated at once", {{"A", Numbered(0, 4)}, {"a", {}}}, 1},
        {"none repeated", {{std::nullopt, {E(0)}}, {std::nullopt, {E(1)}}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AttributeValueDictionary compact(true);
        AttributeValueDictionary plain(true);
        compact.Reserve(c.Values.size());
        compact.ReserveAppendedElements(c.Values.size());
        for (const auto& [value, elements] : c.Values) {
            compact.Append(AttributeValue(value), elements);
        }
        const std::size_t kept = c.Repeated.value_or(c.Values.size());
        for (std::size_t i = 0; i < kept; ++i) {
            ASSERT_TRUE(plain.Add(c.Values[i].first, c.Values[i].second));
        }
        EXPECT_EQ(compact.IndexAppended(),
                  c.Repeated ? std::optional<AttributeValue>(c.Values[*c.Repeated].first) : std::nullopt);
        // A value read after the stop keeps its own list, not what was dropped.
        compact.Append(std::string("After"), ElementList{E(77), E(78)});
        plain.Add(std::string("After"), {E(77), E(78)});
        EXPECT_EQ(compact.IndexAppended(), std::nullopt);

        EXPECT_EQ(compact.Count(), plain.Count());
        EXPECT_EQ(compact.Keys(), plain.Keys());
        EXPECT_EQ(EntriesOf(compact), EntriesOf(plain));
        for (const auto& [value, elements] : c.Values) {
            const auto found = compact.Find(value);
            ASSERT_EQ(found.has_value(), plain.ContainsKey(value));
            if (found) {
                EXPECT_EQ(*found, plain.At(value));
                EXPECT_EQ(found->size(), plain.At(value).size());
                EXPECT_EQ(compact.At(value), plain.At(value));
                ElementList copy;
                EXPECT_TRUE(compact.TryGetValue(value, copy));
                EXPECT_EQ(copy, plain.At(value));
            }
        }
        EXPECT_FALSE(compact.Find(std::string("Missing")));
        EXPECT_THROW(compact.At(std::string("Missing")), base::KeyNotFoundError);
    }
}

// A random run of reading, changing single lists, removing and adding, against a map of copies: a list
// changed after the reading leaves the shared buffer and the lists beside it stay as read.
TEST(AttributeValueDictionaryTest, ListsReadTogetherStayRightThroughChangesOfSingleLists) {
    AttributeValueDictionary dictionary(false);
    std::map<AttributeValue, ElementList> expected;
    std::vector<AttributeValue> order;
    std::mt19937 random(5);
    int next = 0;
    const auto valueOf = [&](unsigned number) {
        return number == 0 ? AttributeValue{} : AttributeValue("V-" + std::to_string(number));
    };
    for (int round = 0; round < 300; ++round) {
        // A set's worth read: new values only, so that nothing is dropped.
        const unsigned count = random() % 40;
        for (unsigned i = 0; i < count; ++i) {
            const AttributeValue value = valueOf(static_cast<unsigned>(random() % 4000));
            if (expected.contains(value)) {
                continue;
            }
            const unsigned size = random() % 10 == 0 ? 500 + random() % 500 : random() % 3;
            ElementList elements = Numbered(next, static_cast<int>(size));
            next += static_cast<int>(size);
            dictionary.Append(AttributeValue(value), elements);
            expected.emplace(value, std::move(elements));
            order.push_back(value);
        }
        ASSERT_EQ(dictionary.IndexAppended(), std::nullopt);
        // Then a few changes of single values.
        for (int change = 0; change < 5; ++change) {
            const AttributeValue value = valueOf(static_cast<unsigned>(random() % 4000));
            switch (random() % 3) {
                case 0: {
                    auto& list = dictionary[value];
                    list.push_back(E(-round));
                    if (!expected.contains(value)) {
                        order.push_back(value);
                    }
                    expected[value].push_back(E(-round));
                    break;
                }
                case 1:
                    EXPECT_EQ(dictionary.Remove(value), expected.erase(value) == 1);
                    std::erase(order, value);
                    break;
                default:
                    EXPECT_EQ(dictionary.Add(value, {E(next)}), !expected.contains(value));
                    if (!expected.contains(value)) {
                        expected.emplace(value, ElementList{E(next)});
                        order.push_back(value);
                    }
                    ++next;
            }
        }
    }
    std::vector<std::pair<AttributeValue, ElementList>> inOrder;
    for (const auto& value : order) {
        inOrder.emplace_back(value, expected.at(value));
    }
    EXPECT_EQ(EntriesOf(dictionary), inOrder);
    EXPECT_EQ(dictionary.Count(), expected.size());
}

TEST(CachedAttributeSetTest, PlainAndSortValues) {
    CachedAttributeSet plain;
    plain.BeginInitialization("Tag");
    plain.AddValue(std::string(), {E(0)});
    plain.AddValue(std::nullopt, {E(1, model::elements::ElementSource::Sketch)});
    std::string value;
    ASSERT_TRUE(plain.TryGetValue(E(0), -1, value));
    EXPECT_EQ(value, "NULL");
    ASSERT_TRUE(plain.TryGetValue(E(1, model::elements::ElementSource::Sketch), -1, value));
    EXPECT_EQ(value, "NULL");
    EXPECT_THROW(plain.TryGetValue(E(0), 0, value), base::ArgumentOutOfRangeError);

    testing::ScopedLogCapture log;
    CachedAttributeSortIndexSet sort;
    sort.BeginInitialization("Tag_sort");
    sort.AddValue(std::string(" 42 "), {E(0)});
    sort.AddValue(std::string("-3"), {E(1)});
    sort.AddValue(std::string("x"), {E(2)});
    EXPECT_EQ(sort.GetSortIndex(E(0)), 42);
    EXPECT_EQ(sort.GetSortIndex(E(1)), -3);
    EXPECT_FALSE(sort.TryGetValue(E(2), -1, value));
    EXPECT_EQ(value, "0");
    // Other sources and later values; an element without a value is no key.
    sort.AddValue(std::string("7"), {E(1, model::elements::ElementSource::Sketch), E(0)});
    EXPECT_EQ(sort.GetSortIndex(E(1, model::elements::ElementSource::Sketch)), 7);
    EXPECT_EQ(sort.GetSortIndex(E(0)), 7);
    EXPECT_THROW(sort.GetSortIndex(E(9)), base::KeyNotFoundError);
    EXPECT_THROW(sort.GetSortIndex(E(2, model::elements::ElementSource::Sketch)), base::KeyNotFoundError);
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Could not parse sorting value from attribute."), 1);
}

class NamedCustom final : public ICustomAttribute {
public:
    explicit NamedCustom(std::string name, std::vector<std::string> sources = {""}) {
        _definition.Name = std::move(name);
        for (auto& source : sources) {
            _definition.SourceDefinitions.push_back({source});
        }
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& source,
                                              const ElementIdentifier&) const override {
        return source ? *source + "!" : std::string("blank");
    }

private:
    CustomAttributeDefinition _definition;
};

TEST(AttributeKeyRepositoryTest, KeysOfEveryKindResolveIgnoringCase) {
    ChangeableAttributeMasterRepositoryManager changeable;
    AttributeKeyRepository keys(AttributeSource::Default, changeable[AttributeSource::Default]);
    keys.SetAvailableAttributes({"NAME", "Area"});
    auto store = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
    store->SetCustomAttributes(
        {std::make_shared<NamedCustom>("name"), std::make_shared<NamedCustom>("Colour")});
    keys.SetCustomAttributeStore(store);
    EXPECT_EQ(*keys.AllAttributeKeysList(), (std::vector<std::string>{"Area", "Colour", "NAME"}));
    const auto info = keys.GetAttributeKeyInfo("name");
    EXPECT_TRUE(info.IsModelAttribute);
    EXPECT_FALSE(info.IsCustomAttribute);
    EXPECT_TRUE(keys.GetAttributeKeyInfo("colour").IsCustomAttribute);

    int changes = 0;
    keys.AttributeKeysChanged.Subscribe([&](IAttributeKeyRepository&) { ++changes; });
    keys.SetAttributeKeys({"Area", "area", "Nothing"});
    EXPECT_EQ(*keys.ActiveAttributeKeys(), std::vector<std::string>{"Area"});
    keys.SetAttributeKeys({});
    EXPECT_TRUE(keys.ActiveAttributeKeys()->empty());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(keys.NonPriorityAttributeKeys(), *keys.AllAttributeKeysList());

    AttributeKeyRepository pid(AttributeSource::SorviPid, changeable[AttributeSource::SorviPid]);
    const auto excluded = pid.ExcludedSearchAttributes({"Pipe_SP_ItemID", "SP_ID", "Tag"}, SearchMode::Loose);
    EXPECT_EQ(excluded, (NameSet{"Pipe_SP_ItemID", "SP_ID"}));
    EXPECT_TRUE(pid.ExcludedSearchAttributes({"SP_ID"}, SearchMode::Standard).empty());
}

TEST(ChangeableAttributeRepositoryTest, EditsRaiseValueEventsAndMergeIntoLookupsAndFileSets) {
    testing::ScopedLogCapture log;
    ChangeableAttributeMasterRepositoryManager manager;
    auto& master = manager[AttributeSource::Default];
    auto custom = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
    auto first = std::make_shared<ChangeableAttributeRepository>(custom);
    auto second = std::make_shared<ChangeableAttributeRepository>(custom);
    master.Register(first);
    master.Register(second);
    const auto sketch = E(7, model::elements::ElementSource::Sketch);
    ElementAttributeStore a(*first, sketch);
    a.CreateAttribute("Status").SetValue("Open");
    a.CreateAttribute("status");  // the same attribute
    EXPECT_EQ(a.Attributes().size(), 1U);
    ElementAttributeStore b(*second, E(3));
    b.CreateAttribute("STATUS").SetValue("open");
    a.RegisterToRepository();
    b.RegisterToRepository();

    AttributeEventHandler events(AttributeSource::Default);
    events.Listen(*custom, master);
    std::vector<std::string> heard;
    events.Register(NameSet{"status"}, [&](const std::string& name, const std::optional<std::string>& value) {
        heard.push_back(name + "=" + value.value_or(""));
    });
    events.Register(std::optional<NameSet>(),
                    [&](const std::string&, const std::optional<std::string>&) { heard.push_back("any"); });
    first->Set(sketch, "Status", "Closed");
    first->Set(sketch, "Status", "Closed");  // no change, still told
    EXPECT_EQ(heard, (std::vector<std::string>{"Status=Closed", "any", "Status=Closed", "any"}));
    EXPECT_THROW(first->Set(sketch, "Missing", "x"), base::KeyNotFoundError);

    // Two repositories: a merged set; one value in each list of both.
    const auto merged = master.GetAttributeSet("status");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->AttributeValueIds().At(std::string("CLOSED")), ElementList{sketch});
    EXPECT_FALSE(merged->AttributeValueIds().ContainsKey(std::string("none")));
    EXPECT_THROW(merged->AttributeValueIds().At(std::string("none")), base::KeyNotFoundError);

    // Changeable values replace file values, custom values replace nothing, the filter holds.
    LookupResult lookup;
    lookup[E(3)].insert_or_assign("Status", std::optional<std::string>("from file"));
    lookup[E(3)].insert_or_assign("Tag", std::optional<std::string>("P-1"));
    const ElementFilter filter{E(3)};
    AttributeUtils::AppendChangeableAttributes(lookup, master.Repositories(), &filter);
    EXPECT_EQ(lookup.size(), 1U);
    EXPECT_EQ(lookup.at(E(3)).at("status"), "open");
    AttributeUtils::AppendChangeableAttributes(lookup, master.Repositories(), nullptr);
    EXPECT_EQ(lookup.at(sketch).at("Status"), "Closed");
    AttributeUtils::FillEmptyAttributesWithNull(lookup);
    EXPECT_TRUE(lookup.at(sketch).contains("Tag"));
    EXPECT_FALSE(lookup.at(sketch).at("Tag").has_value());

    // Appending while a file is read: a known value grows, a new one follows the file's values.
    struct Collect final : model::IDeserializeHandler {
        bool IsAttributeNameRequested(const std::string*) override { return true; }
        bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
        void HandleAttributeValue(const std::string*, const std::string* value,
                                  const std::vector<ElementIdentifier>& elements) override {
            Seen.emplace_back(value ? *value : "", elements.size());
        }
        void HandleAttributeSetFinished(const std::string*) override {}
        void HandleDeserializeFinished() override {}
        std::vector<std::pair<std::string, std::size_t>> Seen;
    } target;
    AttributeSetDeserializeHandlerAppender appender(master, target);
    const std::string name = "Status";
    const std::string open = "OPEN";
    const std::string shut = "Shut";
    appender.IsAttributeNameRequested(&name);
    appender.HandleAttributeValue(&name, &open, {E(1), E(2)});
    appender.HandleAttributeValue(&name, &shut, {E(4)});
    appender.HandleAttributeSetFinished(&name);
    EXPECT_EQ(target.Seen,
              (std::vector<std::pair<std::string, std::size_t>>{{"OPEN", 3}, {"Shut", 1}, {"Closed", 1}}));

    second->Unregister(a);  // not its store
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "Unregister on provider failed"), 1);
    first->Unregister(a);
    second->Unregister(b);
    EXPECT_TRUE(first->AttributeKeys().empty());
}

TEST(ChangeableAttributeRepositoryTest, TakingStoresAwayKeepsTheKeysTheRemainingStoresHold) {
    auto custom = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
    ChangeableAttributeRepository repository(custom);
    std::vector<std::unique_ptr<ElementAttributeStore>> stores;
    for (int i = 0; i < 4; ++i) {
        stores.push_back(std::make_unique<ElementAttributeStore>(repository, E(i)));
        stores.back()->CreateAttribute("Tag").SetValue("T-" + std::to_string(i));
        stores.back()->CreateAttribute(i % 2 == 0 ? "Even" : "Odd").SetValue("x");
        stores.back()->RegisterToRepository();
    }
    const auto keys = [&] {
        std::vector<std::string> out(repository.AttributeKeys().begin(), repository.AttributeKeys().end());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(keys(), (std::vector<std::string>{"Even", "Odd", "Tag"}));
    // Several stores leave before anyone asks: the keys are those of the one left.
    repository.Unregister(*stores[0]);
    repository.Unregister(*stores[2]);
    repository.Unregister(*stores[3]);
    EXPECT_EQ(keys(), (std::vector<std::string>{"Odd", "Tag"}));
    EXPECT_FALSE(repository.GetAttributeSet("Even"));
    ASSERT_TRUE(repository.GetAttributeSet("tag"));
    EXPECT_EQ(repository.GetAttributeSet("tag")->AttributeValueIds().At(std::string("T-1")),
              ElementList{E(1)});
    // A name added after a removal stays, though no store holds it.
    repository.Unregister(*stores[1]);
    repository.RegisterAttributeKey("Later");
    EXPECT_EQ(keys(), (std::vector<std::string>{"Later"}));
    stores.clear();
}

TEST(ParametricSymbolAttributeStoreTest, ParametersLiveUnderTheirPrefixAndSerializeWithTheItemName) {
    auto custom = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
    ChangeableAttributeRepository repository(custom);
    auto mapping = std::make_shared<SymbolDesignerParameterMapping>();
    mapping->KeyToDefinition["Symbol Attributes/Width"] = {"Symbol Attributes/Width", "Width (mm)", false,
                                                           true};
    mapping->KeyToDefinition["Symbol Attributes/Seed"] = {"Symbol Attributes/Seed", std::nullopt, true,
                                                          false};
    ParametricSymbolAttributeStore store(repository, E(5, model::elements::ElementSource::Sketch), mapping);

    // Flags and display name come from the mapping; keys without the prefix are plain attributes.
    auto& width = store.CreateSymbolAttribute("Symbol Attributes/Width");
    EXPECT_EQ(width.DisplayName(), "Width (mm)");
    EXPECT_TRUE(width.Definition().ReadOnly);
    EXPECT_FALSE(width.Hidden());
    EXPECT_TRUE(store.CreateSymbolAttribute("Symbol Attributes/Seed").Hidden());
    auto& name = store.CreateSymbolAttribute("Name");
    EXPECT_FALSE(name.DisplayName().has_value());
    name.SetValue("Pump P-1");
    name.SetSerializeDisabled(true);
    store.CreateSymbolAttribute("Comment").SetValue("not a parameter");
    EXPECT_FALSE(ParametricSymbolAttributeStore::IsSymbolDesignerParameter("symbol attributes/Width"));
    EXPECT_EQ(ParametricSymbolAttributeStore::WithoutPrefixCategory("Symbol Attributes/Width"), "Width");
    EXPECT_EQ(ParametricSymbolAttributeStore::WithoutPrefixCategory("Width"), "Width");

    // Set raises the provider's event but no repository event; with or without the prefix alike.
    std::vector<std::string> providerEvents;
    int repositoryEvents = 0;
    core::ScopedSubscription<const std::optional<std::string>&> onWidth(
        width.ValueChanged(),
        [&](const std::optional<std::string>& v) { providerEvents.push_back(v.value_or("")); });
    core::ScopedSubscription<const std::string&, const std::optional<std::string>&> onRepository(
        repository.AttributeValueChanged,
        [&](const std::string&, const std::optional<std::string>&) { ++repositoryEvents; });
    store.SetWithPrefix("Width", "1200");
    store.SetWithPrefix("Symbol Attributes/Width", "1500");
    EXPECT_EQ(providerEvents, (std::vector<std::string>{"1200", "1500"}));
    EXPECT_EQ(repositoryEvents, 0);
    EXPECT_THROW(store.SetWithPrefix("Height", "1"), base::KeyNotFoundError);
    store.SetWithPrefix("Seed", "7");

    const auto parameters = store.SerializeSymbolDesignerParameters();
    EXPECT_EQ(parameters, (std::unordered_map<std::string, std::optional<std::string>>{
                              {"Width", "1500"}, {"Seed", "7"}, {"Name", "Pump P-1"}}));
}

}  // namespace
}  // namespace qzr::attributes
