/*
 * Tests the class library's containers and string. Counted tracks how many instances are alive, so
 * each test can check by count whether a container deleted its members. Ordered collections keep
 * insertion order and delete members only through removeAndDestroyAll. The object array starts
 * with ten null slots and grows when stored past its end. The byte container copies fixed-size
 * records and zero-fills on growth.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/classlib/VContainer.h"
#include "platform/classlib/VObjArray.h"
#include "platform/classlib/VOrdCollect.h"
#include "platform/classlib/VString.h"

namespace {

// Counts live instances so ownership mistakes show as leaks or double deletes.
class Counted : public VObject {
public:
    // Later tests expect this to be back at zero, so each test must free every Counted it makes.
    static int live;
    explicit Counted(int v = 0) : value(v) { ++live; }
    ~Counted() override { --live; }
    int value;
};
int Counted::live = 0;

}  // namespace

TEST(VOrdCollect, KeepsOrderAndDoesNotOwnMembers) {
    Counted a(1), b(2), c(3), d(4);
    {
        VOrdCollect list;
        list.add(&a);
        list.add(&c);
        // Index 1 puts b between a and c.
        list.insertAt(1, &b);
        // An index past the end appends, so the values read 1, 2, 3, 4, which the loop below
        // checks.
        list.insertAt(99, &d);
        ASSERT_EQ(list.count(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<Counted*>(list.at(i))->value, i + 1);
        EXPECT_EQ(list.at(4), nullptr);
        EXPECT_EQ(list.at(-1), nullptr);
        EXPECT_EQ(list.indexOf(&c), 2);

        // replaceAt answers the member it displaced.
        EXPECT_EQ(list.replaceAt(0, &d), &a);
        EXPECT_EQ(list.removeAt(3), &d);
        // After the removal the count is 3, so index 3 is out of range and nothing is removed.
        EXPECT_EQ(list.removeAt(3), nullptr);
        EXPECT_EQ(list.replaceAt(7, &a), nullptr);
        EXPECT_EQ(list.count(), 3);
        EXPECT_EQ(list.at(0), &d);
        list.removeAll();
        EXPECT_EQ(list.count(), 0);
        // a lives on the stack, so the collection's destructor must not delete it.
        list.add(&a);
    }  // destroying the collection leaves its members alone
    EXPECT_EQ(Counted::live, 4);
}

TEST(VOrdCollect, RemoveAndDestroyAllDeletesMembersAndElementsSortInPlace) {
    VOrdCollect list;
    for (int v : {5, 1, 4, 2, 3}) list.add(new Counted(v));
    EXPECT_EQ(Counted::live, 5);
    // elements() exposes contiguous pointer storage, which std::sort can reorder in place.
    std::sort(list.elements(), list.elements() + list.count(),
              [](VObject* x, VObject* y) { return static_cast<Counted*>(x)->value < static_cast<Counted*>(y)->value; });
    for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<Counted*>(list.at(i))->value, i + 1);
    list.removeAndDestroyAll();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(Counted::live, 0);
}

TEST(VObjArray, StartsWithTenNullSlotsAndGrowsOnStore) {
    VObjArray arr;
    EXPECT_EQ(arr.size(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(arr.at(i), nullptr);
    Counted* x = new Counted(7);
    // Storing at 25 grows the array to at least 26 slots and answers the stored object.
    EXPECT_EQ(arr.atPut(25, x), x);
    EXPECT_GE(arr.size(), 26);
    EXPECT_EQ(arr.at(25), x);
    EXPECT_EQ(arr.at(24), nullptr);
    EXPECT_EQ(arr.at(arr.size()), nullptr);
    // A negative index stores nothing and answers nullptr.
    EXPECT_EQ(arr.atPut(-1, x), nullptr);
    arr.atPut(3, new Counted(3));
    // Deletes both x and the object at slot 3, and leaves their slots null.
    arr.removeAndDestroyAll();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(arr.at(25), nullptr);
    arr.resize(2);
    EXPECT_EQ(arr.size(), 2);
}

TEST(VContainer, GrowingKeepsElementsAndZeroFills) {
    struct Record {
        char name[12];
        int handle;
    };
    VContainer c(sizeof(Record));
    Record r{"numeng2", -1};
    c.append(&r);
    // Growing from one record to three appends two zero-filled records.
    c.setCount(3);
    ASSERT_EQ(c.count(), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.at(0)), "numeng2");
    const unsigned char* second = c.at(1);
    // Checks the bytes of both new records, 2 * sizeof(Record), as one block.
    EXPECT_TRUE(std::all_of(second, second + 2 * sizeof(Record), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(c.at(3), nullptr);

    Record s{"visa", 5};
    // at() answers writable storage, so a record can be copied straight in.
    std::memcpy(c.at(2), &s, sizeof s);
    c.removeAt(1);  // later records move down one place
    ASSERT_EQ(c.count(), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.at(1)), "visa");
    // An out-of-range removal is ignored.
    c.removeAt(5);
    EXPECT_EQ(c.count(), 2);
    // A negative count is clamped to zero.
    c.setCount(-4);
    EXPECT_EQ(c.count(), 0);
    c.reset(276);
    EXPECT_EQ(c.elementSize(), 276);
}

TEST(VString, TextOperations) {
    VString s("MyVar");
    EXPECT_EQ(s.length(), 5);
    EXPECT_TRUE(s.equalsCaseBlind("MYVAR"));
    s.toLower();
    EXPECT_EQ(s, "myvar");
    // The strings differ only at their last byte, and 'r' < 's', so the answer is -1.
    EXPECT_EQ(s.compare("myvas"), -1);
    EXPECT_EQ(s.compare("myvar"), 0);
    EXPECT_EQ(VString("\xff").compare("a"), 1);  // bytes compare unsigned
    // A null C string makes an empty string whose gets() answers "".
    VString n(static_cast<const char*>(nullptr));
    EXPECT_TRUE(n.isEmpty());
    EXPECT_STREQ(n.gets(), "");
}
