// The scalar path of the element-wise operators and the product: two real
// 1 x 1 operands are computed without the general operand routines, often in
// the cell of a popped temporary. Each case is checked against the general
// path (the same operation on 1 x 2 copies of the operands), element by
// element and bit for bit, together with the result's type and string flag,
// and the named operands must be left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/library/BuiltinChecks.h"
#include "engine/support/EngineHost.h"

namespace {

using builtin_checks::Value;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

class ScalarOperatorsTest : public ::testing::Test {
protected:
    Value run(const std::string& text, const char* name) {
        EXPECT_EQ(host.evaluate(text), 0) << text << ": " << host.errorText();
        return builtin_checks::valueOf(host, name);
    }
    EngineHost host;
};

TEST_F(ScalarOperatorsTest, ScalarsGiveWhatTheGeneralPathGives) {
    const char* operands[][2] = {
        {"3", "4"},   {"-2.5", "0.5"}, {"1", "0"},  {"-1", "0"},   {"0", "0"},      {"-0", "1"},   {"inf", "-inf"},
        {"NaN", "2"}, {"-8", "1/3"},   {"-2", "3"}, {"2", "-0.5"}, {"1e308", "10"}, {"pi", "eps"},
    };
    const char* ops[] = {"+", "-", ".*", "./", ".\\", ".^", "*", "/", "\\", "^"};
    for (const auto& pair : operands) {
        for (const char* op : ops) {
            const std::string a = pair[0], b = pair[1];
            SCOPED_TRACE(a + " " + op + " " + b);
            // With a 1 x 1 operand, *, /, \\ and ^ are the element-wise operations.
            const std::string elementwise = op[0] == '.' || op[0] == '+' || op[0] == '-' ? op : "." + std::string(op);
            Value general = run("a = " + a + "; b = " + b + "; g = [a a] " + elementwise + " [b b];", "g");
            Value scalar = run("x = " + a + "; y = " + b + "; r = x " + op + " y;", "r");
            EXPECT_EQ(scalar.type, general.type);
            ASSERT_EQ(scalar.rows, 1);
            ASSERT_EQ(scalar.cols, 1);
            const size_t width = general.type == QalixTypeComplex ? 2 : 1;
            ASSERT_EQ(scalar.data.size(), width);
            for (size_t k = 0; k < width; ++k) EXPECT_TRUE(sameBits(scalar.data[k], general.data[k])) << k;
            // Temporaries of constants and of other operators take the same path.
            Value folded = run("r2 = (" + a + ") " + op + " (" + b + ");", "r2");
            ASSERT_EQ(folded.data.size(), width);
            for (size_t k = 0; k < width; ++k) EXPECT_TRUE(sameBits(folded.data[k], general.data[k])) << k;
            // The named operands keep their values.
            Value x = builtin_checks::valueOf(host, "x");
            Value xa = run("xa = " + a + ";", "xa");
            EXPECT_TRUE(sameBits(x.data.at(0), xa.data.at(0)));
        }
    }
}

TEST_F(ScalarOperatorsTest, StringFlagAndChainsOfTemporaries) {
    Value s = run("r = 'a' + 1;", "r");
    EXPECT_EQ(s.type, QalixTypeString);
    EXPECT_EQ(s.data, std::vector<double>{98});
    Value t = run("c = 'b'; r = 2 * c;", "r");
    EXPECT_EQ(t.type, QalixTypeString);
    Value n = run("r = -(3);", "r");
    EXPECT_EQ(n.type, QalixTypeReal);
    EXPECT_EQ(n.data, std::vector<double>{-3});
    // A chain of operators on temporaries, and a variable used twice in one expression.
    Value chain = run("v = 5; r = ((v + 1) * 2 - v) ./ (v .* v) + v;", "r");
    EXPECT_DOUBLE_EQ(chain.data.at(0), 7.0 / 25.0 + 5.0);
    EXPECT_EQ(run("", "v").data, std::vector<double>{5});
    // A 1 x 1 operand with a matrix still goes the general way.
    Value m = run("r = 2 * [1 2; 3 4];", "r");
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.data, (std::vector<double>{2, 6, 4, 8}));
    // Complex 1 x 1 operands keep their complex result.
    Value z = run("r = (1+2i) * 1i;", "r");
    EXPECT_EQ(z.type, QalixTypeComplex);
    EXPECT_EQ(z.data, (std::vector<double>{-2, 1}));
}

TEST_F(ScalarOperatorsTest, IncrementChangesOnlyItsOwnVariable) {
    Value x = run("x = [1 2]; y = x; x++; x++; x--;", "x");
    EXPECT_EQ(x.data, (std::vector<double>{2, 3}));
    EXPECT_EQ(run("", "y").data, (std::vector<double>{1, 2}));
    Value s = run("s = 'a'; s++;", "s");
    EXPECT_EQ(s.type, QalixTypeString);
    EXPECT_EQ(s.data, std::vector<double>{98});
    Value z = run("z = 1i; z++;", "z");
    EXPECT_EQ(z.type, QalixTypeComplex);
    EXPECT_EQ(z.data, (std::vector<double>{1, 1}));
}

}  // namespace
