/*
 * Checks an id index against a std::map filled from the same ids: lookups must give an id's items
 * in the order added, and nothing for other ids. Items go in through Add, then Build runs before
 * the lookups. A second test refills one index after Clear.
 */
#include "core/kit/idindex.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace kh;

namespace {
struct sItem {
    int n;
};

std::vector<int> Numbers(std::span<const CIdIndex<sItem>::Entry> entries)
{
    std::vector<int> v;
    for (const auto& [id, item] : entries)
        v.push_back(item->n);
    return v;
}
} // namespace

// Every id set finds each id's items in the order added, and nothing for ids it lacks.
TEST(IdIndex, FindsTheItemsOfEachIdInTheOrderAdded)
{
    struct sCase {
        const char* name;
        std::vector<uint32_t> ids;  // item n gets ids[n]
    };
    std::vector<uint32_t> dense, strided, withDuplicates;
    for (uint32_t i = 1; i <= 1000; ++i) {
        dense.push_back(i);
        // The largest, 1000 << 20, still fits 32 bits, so the ids stay distinct while their low 20
        // bits are all zero.
        strided.push_back(i << 20);  // ids far apart that share low bits
        // Ids run from 1 to 13 and repeat every 13 steps: i = 1 and i = 14 both give 8, so items 0
        // and 13 share it.
        withDuplicates.push_back(1 + (i * 7) % 13);
    }
    const std::vector<sCase> cases = {
        {"empty", {}},
        {"one", {42}},
        {"zero is no id", {0, 5, 0}},
        {"dense", dense},
        {"strided", strided},
        {"duplicates in added order", withDuplicates},
        {"largest id", {0xFFFFFFFFu, 1, 0xFFFFFFFFu}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized once before the loop, because the index is given pointers into this vector and
        // growth would move the items.
        std::vector<sItem> items(c.ids.size());
        std::map<uint32_t, std::vector<int>> expected;
        CIdIndex<sItem> index;
        for (size_t n = 0; n < c.ids.size(); ++n) {
            items[n].n = int(n);
            index.Add(c.ids[n], &items[n]);
            // Id 0 is still passed to Add above; leaving it out here makes the probe for 0 below
            // demand an empty result.
            if (c.ids[n] != 0)
                expected[c.ids[n]].push_back(int(n));
        }
        index.Build();
        for (const auto& [id, numbers] : expected) {
            EXPECT_EQ(Numbers(index.Of(id)), numbers) << id;
            EXPECT_EQ(index.First(id), &items[size_t(numbers.front())]) << id;
        }
        for (const uint32_t absent : {0u, 3000u, 0xFFFFFFFEu, (1001u << 20)}) {
            if (!expected.contains(absent)) {
                EXPECT_TRUE(index.Of(absent).empty()) << absent;
                EXPECT_EQ(index.First(absent), nullptr) << absent;
            }
        }
    }
}

TEST(IdIndex, ClearForgetsTheOldIds)
{
    sItem a{1}, b{2};
    CIdIndex<sItem> index;
    EXPECT_EQ(index.First(7), nullptr);  // never built
    index.Add(7, &a);
    index.Build();
    index.Clear();
    index.Add(9, &b);
    index.Build();
    EXPECT_EQ(index.First(7), nullptr);
    EXPECT_EQ(index.First(9), &b);
}
