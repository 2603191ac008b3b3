/*
 * Checks that the pointer list grows in fixed steps, keeps insertion order, removes one match at a
 * time, answers bad indexes with null and stays complete under concurrent use.
 */
#include "core/kit/ptrlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace kh;

namespace {
// Distinct fake pointers; the list never dereferences them.
void* P(uintptr_t n)
{
    // Counting starts at 1 in the tests because P(0) would be null, which GetAt returns for a bad
    // index.
    return reinterpret_cast<void*>(n * 16);
}

std::vector<void*> Items(const CPtrList& l)
{
    std::vector<void*> v;
    for (int i = 0; i < l.GetCount(); ++i)
        v.push_back(l.GetAt(i));
    return v;
}
} // namespace

TEST(PtrList, GrowsByOneStepAndKeepsTheOrder)
{
    CPtrList l;
    EXPECT_EQ(l.GetCapacity(), 100);
    // Add returns the new count, not the index of the item: the first call gives 1.
    for (uintptr_t i = 1; i <= 100; ++i)
        ASSERT_EQ(l.Add(P(i)), int(i));
    EXPECT_EQ(l.GetCapacity(), 100);
    EXPECT_EQ(l.Add(P(101)), 101);
    EXPECT_EQ(l.GetCapacity(), 200);
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(l.GetAt(i), P(uintptr_t(i) + 1)) << i;
}

TEST(PtrList, RemoveTakesTheFirstOfEqualItems)
{
    CPtrList l;
    for (void* p : {P(1), P(2), P(1), P(3)})
        l.Add(p);
    EXPECT_EQ(l.Remove(P(1)), 1);
    EXPECT_EQ(Items(l), (std::vector<void*>{P(2), P(1), P(3)}));
    EXPECT_EQ(l.Remove(P(1)), 1);
    EXPECT_EQ(l.Remove(P(1)), 0);
    EXPECT_EQ(Items(l), (std::vector<void*>{P(2), P(3)}));
}

TEST(PtrList, BadIndexesAreHarmless)
{
    CPtrList l;
    l.Add(P(1));
    l.Add(P(2));
    // With two items, index 2 is the first one past the end.
    for (int i : {-1, 2, 1000})
        EXPECT_EQ(l.GetAt(i), nullptr) << i;
    EXPECT_EQ(Items(l), (std::vector<void*>{P(1), P(2)}));
}

TEST(PtrList, ConcurrentAddsAndRemovesLoseNothing)
{
    CPtrList l;
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&l, t] {
            for (int i = 0; i < kEach; ++i) {
                l.Add(P(uintptr_t(t * kEach + i + 1)));
                // At odd i this value is the one added at i - 1, so each thread keeps only the
                // items it added at odd i.
                if (i % 2)
                    l.Remove(P(uintptr_t(t * kEach + i)));  // this thread's previous item
            }
        });
    for (auto& t : threads)
        t.join();
    // Half of 4 * 1000 adds remain, which is 2000.
    ASSERT_EQ(l.GetCount(), kThreads * kEach / 2);
    const std::vector<void*> left = Items(l);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 1; i < kEach; i += 2)
            ASSERT_NE(std::find(left.begin(), left.end(), P(uintptr_t(t * kEach + i + 1))), left.end());
}
