// Matrix constructors through the engine: shapes from scalars and from
// matrices, the checked size conversion, rand's distributions and options
// (which make no value and rewrite no code), seeding, and argument errors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "platform/numerics/NormalGenerator.h"
#include "platform/numerics/UniformGenerator.h"

using namespace builtin_checks;

namespace {

class ConstructorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(host.setReal("v3", 1, 3, {1, 2, 3}), 0);
        ASSERT_EQ(host.setReal("m1", 1, 1, {-1}), 0);
        ASSERT_EQ(host.setReal("big", 1, 1, {1e10}), 0);
        ASSERT_EQ(host.setReal("wide", 1, 1, {1e5}), 0);
        ASSERT_EQ(host.setReal("nn", 1, 1, {notANumber}), 0);
        ASSERT_EQ(host.setReal("pinf", 1, 1, {inf}), 0);
        ASSERT_EQ(host.setReal("minf", 1, 1, {-inf}), 0);
        ASSERT_EQ(host.setReal("A", 2, 2, {1, 2, 3, 4}), 0);
        ASSERT_EQ(setComplex(host, "z", 1, 1, {2, 1}), 0);
        ASSERT_EQ(run(host, {"e = []"}), "");
    }
    EngineHost host;
};

}  // namespace

TEST_F(ConstructorsTest, ShapesFromScalarsAndMatrices) {
    checkTable(host, {
                         {"zeros(2)", {R, 2, 2, {0, 0, 0, 0}}},
                         {"ones(2, 3)", {R, 2, 3, {1, 1, 1, 1, 1, 1}}},
                         {"eye(2, 3)", {R, 2, 3, {1, 0, 0, 1, 0, 0}}},
                         {"eye(3, 2)", {R, 3, 2, {1, 0, 0, 0, 1, 0}}},
                         {"eye(2)", {R, 2, 2, {1, 0, 0, 1}}},
                         {"zeros", {R, 1, 1, {0}}},
                         {"ones", {R, 1, 1, {1}}},
                         {"eye", {R, 1, 1, {1}}},
                         {"ones(2.7)", {R, 2, 2, {1, 1, 1, 1}}},
                         {"ones(0)", {E, 0, 0, {}}},
                         {"ones(m1, 3)", {E, 0, 0, {}}},
                         {"zeros(3, 0)", {E, 0, 0, {}}},
                         {"ones(minf)", {E, 0, 0, {}}},
                         {"ones(v3)", {R, 1, 3, {1, 1, 1}}},     // the shape of a matrix argument
                         {"ones(4, v3)", {R, 1, 3, {1, 1, 1}}},  // with two not both scalars: the shape of the second
                         {"zeros(A)", {R, 2, 2, {0, 0, 0, 0}}},
                         {"eye(A)", {R, 2, 2, {1, 0, 0, 1}}},
                         {"ones('abc')", {R, 1, 3, {1, 1, 1}}},
                         {"ones(z)", {R, 1, 1, {1}}},  // a complex scalar is not a size: its shape is taken
                         {"zeros(e)", {E, 0, 0, {}}},
                     });
}

// Sizes go through the checked conversion: no wrapped or undefined sizes.
TEST_F(ConstructorsTest, SizesOutOfRangeAreErrors) {
    struct Case {
        const char* line;
        std::string error;
    } cases[] = {
        {"y = zeros(big)", failure("zeros", "Operation failed !")},
        {"y = ones(wide)", failure("ones", "Operation failed !")},  // 1e10 elements
        {"y = ones(2, big)", failure("ones", "Operation failed !")},
        {"y = eye(pinf)", failure("eye", "Operation failed !")},
        {"y = eye(nn)", failure("eye", "Invalid operand !")},
        {"y = zeros(2, nn)", failure("zeros", "Invalid operand !")},
        {"y = rand(big)", failure("rand", "Operation failed !")},
        {"y = zeros(1, 2, 3)", failure("zeros", "Too many arguments !")},
        {"y = ones(nothing)", failure("ones", "nothing :  Undefined variable !")},
        {"y = ones(nothing, 2)", failure("ones", "nothing :  Undefined variable !")},
    };
    for (const Case& c : cases) EXPECT_EQ(run(host, {c.line}), c.error) << c.line;
}

TEST_F(ConstructorsTest, RandUniformNumbersAndTheirReseeding) {
    ASSERT_EQ(run(host, {"y = rand(3)"}), "");
    Value y = valueOf(host, "y");
    ASSERT_EQ(y.rows, 3);
    ASSERT_EQ(y.cols, 3);
    for (double x : y.data) EXPECT_TRUE(x >= 0.0 && x <= 1.0) << x;
    EXPECT_EQ(run(host, {"y = rand(2, e)"}), "");  // a [] size gives []
    EXPECT_EQ(valueOf(host, "y").type, E);

    // A seed fixes the sequence; each call goes on from a seed made of its own first number.
    ASSERT_EQ(run(host, {"rand(42, 'seed')", "a = rand(1, 3)", "b = rand(1, 2)"}), "");
    UniformGenerator g;
    g.seed(42);
    std::vector<double> first{g.draw(), g.draw(), g.draw()};
    EXPECT_EQ(valueOf(host, "a").data, first);
    g.seed(long(std::trunc(first[0] * 300000.0)));
    std::vector<double> second{g.draw(), g.draw()};
    EXPECT_EQ(valueOf(host, "b").data, second);
    // rand('seed') alone seeds with the code of its first letter.
    ASSERT_EQ(run(host, {"rand('seed')", "c = rand"}), "");
    g.seed('s');
    EXPECT_EQ(valueOf(host, "c").data, std::vector<double>{g.draw()});
}

TEST_F(ConstructorsTest, RandNormalAndTheDistributionQuery) {
    ASSERT_EQ(run(host, {"d = rand('dist')"}), "");
    Value d = valueOf(host, "d");
    EXPECT_EQ(d.type, S);
    EXPECT_EQ(d.data, (std::vector<double>{'u', 'n', 'i', 'f', 'o', 'r', 'm'}));
    ASSERT_EQ(run(host, {"rand(7, 'seed')", "rand('normal')", "x = rand(1, 1000)", "d = rand('dist')"}), "");
    EXPECT_EQ(valueOf(host, "d").data, (std::vector<double>{'n', 'o', 'r', 'm', 'a', 'l'}));
    NormalGenerator g;
    g.seed(7);
    Value x = valueOf(host, "x");
    ASSERT_EQ(x.data.size(), 1000u);
    EXPECT_EQ(x.data[0], g.draw());
    EXPECT_EQ(x.data[1], g.draw());
    double mean = 0;
    int negative = 0;
    for (double v : x.data) {
        mean += v / 1000.0;
        if (v < 0) ++negative;
    }
    EXPECT_LT(std::fabs(mean), 0.2);
    EXPECT_GT(negative, 300);
    ASSERT_EQ(run(host, {"rand('uniform')", "d = rand('dist')"}), "");
    EXPECT_EQ(valueOf(host, "d").data.size(), 7u);
}

// The options make no value: alone they leave ans as it was and show nothing;
// a use of their missing value is an undefined variable, the setting made all the same.
TEST_F(ConstructorsTest, RandOptionsMakeNoValue) {
    ASSERT_EQ(run(host, {"ans = 5"}), "");
    host.clearRecords();
    ASSERT_EQ(run(host, {"rand('normal')", "rand('seed')", "rand('uniform'), k = 1"}), "");
    EXPECT_TRUE(matches(valueOf(host, "ans"), {R, 1, 1, {5}}));
    EXPECT_TRUE(matches(valueOf(host, "k"), {R, 1, 1, {1}}));  // the rest of the line still runs
    for (const auto& p : host.printed) {
        if (p.hasRecord) {
            EXPECT_STREQ(p.record.name, "k");
        }
    }
    EXPECT_EQ(run(host, {"x = rand('normal')"}), failure("assign", "Undefined variable !"));
    EXPECT_EQ(host.engine()->randomDistribution, 1);
    EXPECT_EQ(run(host, {"y = rand('bogus')"}), failure("rand", "Invalid operand !"));
    EXPECT_EQ(run(host, {"y = rand(nn, 'seed')"}), failure("rand", "Invalid operand !"));
}

// Large arrays made where a large array of other values has just been freed:
// makers that write every element give exactly their values, and arrays that
// are not written whole (zeros, eye, growth by assignment) read 0 elsewhere.
TEST_F(ConstructorsTest, LargeFreshArraysAfterMemoryReuse) {
    const int n = 300000;  // 2.4 MB of doubles: past the point where blocks come straight from the system
    struct Case {
        const char* statement;
        std::function<double(int)> expected;  // element k (0-based)
    } cases[] = {
        {"r = zeros(1, 300000);", [](int) { return 0.0; }},
        {"r = zeros(600, 500); r = r(:)';", [](int) { return 0.0; }},
        {"r = ones(1, 300000);", [](int) { return 1.0; }},
        {"r = eye(300000, 1)';", [](int k) { return k == 0 ? 1.0 : 0.0; }},
        {"r = (1:300000) / 300000;", [n](int k) { return double(k + 1) / n; }},
        {"r = 0:2:599998;", [](int k) { return 2.0 * k; }},
        {"fresh(300000) = 2; r = fresh;", [n](int k) { return k == n - 1 ? 2.0 : 0.0; }},
        {"r = [1 2]; r(1, 300000) = 3;", [n](int k) { return k < 2        ? k + 1.0
                                                             : k == n - 1 ? 3.0
                                                                          : 0.0; }},
        {"r = sqrt(zeros(1, 300000) + 4);", [](int) { return 2.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ASSERT_EQ(run(host, {"junk = ones(1, 300000) * 7.5; junk = 0;", c.statement}), "");
        const Value r = valueOf(host, "r");
        ASSERT_EQ(r.type, R);
        ASSERT_EQ(r.rows, 1);
        ASSERT_EQ(r.cols, n);
        int wrong = 0;
        for (int k = 0; k < n; ++k) {
            const double v = r.data[size_t(k)];
            // Every expected value is +0 or positive: a -0 is a fault too.
            if ((v != c.expected(k) || std::signbit(v)) && ++wrong <= 5)
                ADD_FAILURE() << "element " << k << " is " << v;
        }
        EXPECT_EQ(wrong, 0);
    }
    // rand writes every element from its generator.
    ASSERT_EQ(run(host, {"junk = ones(1, 300000) * 7.5; junk = 0;", "rand(9, 'seed')", "u = rand(1, 300000)"}), "");
    UniformGenerator g;
    g.seed(9);
    const Value u = valueOf(host, "u");
    ASSERT_EQ(u.data.size(), size_t(n));
    for (int k = 0; k < n; ++k) ASSERT_EQ(u.data[size_t(k)], g.draw()) << "element " << k;
}
