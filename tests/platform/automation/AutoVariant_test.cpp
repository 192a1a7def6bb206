// The variant layer: type codes, conversions, arrays with their bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/automation/AutoArray.h"
#include "platform/automation/AutoType.h"
#include "platform/automation/AutoVariant.h"

using numora::AutoArray;
using numora::AutoType;
using numora::AutoVariant;

namespace {

// Each bound is a lower bound and an element count. The bounds test shows this: {{-1, 3}, {5, 2}}
// has indices -1..1 and 5..6, six elements in all.
AutoArray doubles(std::vector<AutoArray::Bound> bounds) { return AutoArray::create(AutoType::Double, bounds); }

}  // namespace

// Each array code is its element's code plus 0x2000, so 0x0005 becomes 0x2005. A by-reference
// value adds 0x4000 to its target's code, so a referenced double array gives 0x6005. A null
// QString still counts as text, an invalid array counts as empty, and a Qt type with no code of
// its own falls to 0x000C.
TEST(AutoVariantTypes, EveryKindHasTheSystemsCode) {
    QVariant realArray = AutoVariant::fromArray(doubles({{0, 3}}));
    QVariant textArray = AutoVariant::fromArray(AutoArray::create(AutoType::Text, {{1, 2}}));
    QVariant number(7);
    struct Case {
        const char* what;
        QVariant value;
        uint16_t code;
    } cases[] = {
        {"empty", QVariant(), 0x0000},
        {"null", AutoVariant::null(), 0x0001},
        {"32-bit integer", QVariant(3), 0x0003},
        {"double", QVariant(2.5), 0x0005},
        {"text", QVariant(QStringLiteral("x")), 0x0008},
        {"null text", QVariant(QString()), 0x0008},
        {"boolean", QVariant(true), 0x000B},
        {"array of doubles", realArray, 0x2005},
        {"array of texts", textArray, 0x2008},
        {"array of variants", AutoVariant::fromArray(AutoArray::create(AutoType::Variant, {{0, 1}})), 0x200C},
        {"array of doubles by reference", AutoVariant::byReference(&realArray), 0x6005},
        {"integer by reference", AutoVariant::byReference(&number), 0x4003},
        {"no array", AutoVariant::fromArray(AutoArray()), 0x0000},
        {"another Qt type", QVariant(QByteArray("b")), 0x000C},
    };
    // Each case is checked even after an earlier one fails, and the label names the failing kind.
    for (const Case& c : cases) EXPECT_EQ(AutoVariant::typeOf(c.value), c.code) << c.what;
}

// Doubles round half to even, so 2.5 gives 2 and 3.5 gives 4. Values past int32, like 3e10 or
// infinity, still become text but refuse the integer. Text is kept as given yet converts around
// its spaces, true becomes "True" and -1, and null and arrays refuse both.
TEST(AutoVariantConversions, TextAndNumbersConvertOrAreRefused) {
    QVariant target(QStringLiteral("12"));
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QVariant value;
        bool text;
        const char* asText;
        bool integer;
        int32_t asInteger;
    } cases[] = {
        {"empty", QVariant(), true, "", true, 0},
        {"null", AutoVariant::null(), false, "", false, 0},
        {"integer", QVariant(-4), true, "-4", true, -4},
        {"double", QVariant(2.5), true, "2.5", true, 2},
        {"double, half up to even", QVariant(3.5), true, "3.5", true, 4},
        {"double out of range", QVariant(3e10), true, "30000000000", false, 0},
        {"infinity", QVariant(inf), true, "inf", false, 0},
        {"text of a number", QVariant(QStringLiteral(" 41 ")), true, " 41 ", true, 41},
        {"text of no number", QVariant(QStringLiteral("abc")), true, "abc", false, 0},
        {"true", QVariant(true), true, "True", true, -1},
        {"false", QVariant(false), true, "False", true, 0},
        {"array", AutoVariant::fromArray(doubles({{0, 1}})), false, "", false, 0},
        {"through a reference", AutoVariant::byReference(&target), true, "12", true, 12},
    };
    for (const Case& c : cases) {
        QString s;
        // The start value only shows if a conversion claims success without writing; the output of
        // a refused conversion is not checked.
        int32_t n = 12345;
        EXPECT_EQ(AutoVariant::toText(c.value, &s), c.text) << c.what;
        if (c.text) {
            EXPECT_EQ(s, QString::fromLatin1(c.asText)) << c.what;
        }
        EXPECT_EQ(AutoVariant::toInt32(c.value, &n), c.integer) << c.what;
        if (c.integer) {
            EXPECT_EQ(n, c.asInteger) << c.what;
        }
    }
}

// A by-reference variant reads its target as it is when used, while dereferenced takes the value
// at that moment. So rewriting the target's array afterwards shows through the reference and not
// through the copy.
TEST(AutoVariantReferences, DereferencedValuesAreTheTargetsAndStayApart) {
    QVariant target = AutoVariant::fromArray(doubles({{0, 2}}));
    const QVariant ref = AutoVariant::byReference(&target);
    QVariant copy = AutoVariant::dereferenced(ref);
    ASSERT_EQ(AutoVariant::typeOf(copy), 0x2005);
    // The caller changing its array afterwards leaves the copy as it was.
    AutoArray mine = target.value<AutoArray>();
    mine.doubles()[0] = 5;
    target = AutoVariant::fromArray(mine);
    EXPECT_EQ(AutoVariant::arrayOf(ref).doubles()[0], 5);
    EXPECT_EQ(AutoVariant::arrayOf(copy).doubles()[0], 0);
    // A variant holding no array gives an invalid AutoArray rather than failing.
    EXPECT_FALSE(AutoVariant::arrayOf(QVariant(1)).isValid());
}

// Dimensions count from 1, so 0 and 3 are refused. The offset is (i1 + 1) + 3 * (i2 - 5): {1, 5}
// gives 2 + 0 = 2 and {0, 6} gives 1 + 3 = 4. An index past its bound, or the wrong number of
// indices, gives -1.
TEST(AutoArrays, BoundsCountsAndColumnMajorOffsets) {
    AutoArray a = doubles({{-1, 3}, {5, 2}});
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.dimensions(), 2);
    EXPECT_EQ(a.elementCount(), 6);
    int32_t lo = 0, hi = 0, n = 0;
    ASSERT_TRUE(a.lowerBound(2, &lo) && a.upperBound(2, &hi) && a.extent(1, &n));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 6);
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(a.lowerBound(3, &lo));
    EXPECT_FALSE(a.lowerBound(0, &lo));
    // The first index runs fastest.
    EXPECT_EQ(a.offsetOf({-1, 5}), 0);
    EXPECT_EQ(a.offsetOf({1, 5}), 2);
    EXPECT_EQ(a.offsetOf({0, 6}), 4);
    EXPECT_EQ(a.offsetOf({2, 5}), -1);
    EXPECT_EQ(a.offsetOf({0}), -1);

    // An upper bound past 32 bits is reported, not wrapped.
    AutoArray edge = doubles({{std::numeric_limits<int32_t>::max(), 2}});
    // With lower bound INT32_MAX and two elements, the last index is INT32_MAX + 1. Both the upper
    // bound and the extent are refused, while the array itself stays valid.
    ASSERT_TRUE(edge.isValid());
    EXPECT_FALSE(edge.upperBound(1, &hi));
    EXPECT_FALSE(edge.extent(1, &n));

    // Creation needs at least one dimension and refuses a Bool element type. A zero count in any
    // dimension gives a valid array with no elements and no storage.
    EXPECT_FALSE(AutoArray::create(AutoType::Double, {}).isValid());
    EXPECT_FALSE(AutoArray::create(AutoType::Bool, {{0, 1}}).isValid());
    AutoArray none = doubles({{0, 0}, {0, 4}});
    EXPECT_TRUE(none.isValid());
    EXPECT_EQ(none.elementCount(), 0);
    EXPECT_EQ(none.doubles(), nullptr);
}

// Copies share storage until one is written: writing through the copy leaves the original
// untouched, for doubles and for text alike. setElement refuses a double in a text array, and
// index 2 lies past bounds 0..1.
TEST(AutoArrays, CopiesShareUntilChanged) {
    AutoArray a = doubles({{0, 2}});
    AutoArray b = a;
    b.doubles()[1] = 4;
    EXPECT_EQ(a.doubles()[1], 0);
    EXPECT_EQ(b.doubles()[1], 4);

    AutoArray t = AutoArray::create(AutoType::Text, {{0, 2}});
    ASSERT_TRUE(t.setText(1, QStringLiteral("x")));
    AutoArray u = t;
    ASSERT_TRUE(u.setElement(1, QStringLiteral("y")));
    EXPECT_EQ(t.text(1), "x");
    EXPECT_EQ(u.element(1).toString(), "y");
    EXPECT_FALSE(u.setElement(0, 3.0));
    EXPECT_FALSE(u.setText(2, QStringLiteral("out")));
}

// With a 100-byte limit, 13 doubles need 104 bytes and fail, while 12 need 96 and fit. For text
// the two QString slots count first and each character takes two bytes, so room / 2 characters
// fill the rest. One more character then fails until slot 0 is emptied. The earlier limit is put
// back at the end for later tests.
TEST(AutoArrays, TheMemoryLimitFailsCreationAndFilling) {
    const int64_t before = AutoArray::memoryLimit();
    AutoArray::setMemoryLimit(100);
    EXPECT_FALSE(doubles({{0, 13}}).isValid());
    EXPECT_TRUE(doubles({{0, 12}}).isValid());
    // 32-bit counts whose product passes 64 bits fail on the limit, not by wrapping.
    EXPECT_FALSE(doubles({{0, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu}}).isValid());
    AutoArray t = AutoArray::create(AutoType::Text, {{0, 2}});
    ASSERT_TRUE(t.isValid());
    const int64_t room = 100 - 2 * int64_t(sizeof(QString));
    EXPECT_TRUE(t.setText(0, QString(int(room / 2), 'a')));
    EXPECT_FALSE(t.setText(1, QStringLiteral("b")));
    EXPECT_TRUE(t.setText(0, QString()));
    EXPECT_TRUE(t.setText(1, QStringLiteral("b")));
    AutoArray::setMemoryLimit(before);
}
