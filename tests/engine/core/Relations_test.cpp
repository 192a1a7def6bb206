// Relations t := e driven through the exported interface: recomputation in
// level order with the host's notices, cycles refused with the engine left as
// it was, definitions that fail to compile leaving nothing behind, removal by
// plain assignment and by clear, growing tables, the listings, and stores from
// hosts and modules that relations follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/DoubleArray.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/RelationManager.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/support/EngineHost.h"
#include "engine/support/MFileFolder.h"
#include "numeng1.h"

namespace {

using Names = std::vector<std::string>;
using Values = std::vector<double>;

// Runs each '|'-separated part as an evaluation of its own.
int evaluateParts(EngineHost& host, const std::string& text) {
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('|', at);
        if (end == std::string::npos) end = text.size();
        if (int rc = host.evaluate(text.substr(at, end - at)); rc != 0) return rc;
        at = end + 1;
    }
    return 0;
}

class Relations : public ::testing::Test {
protected:
    QalixProgram* e() { return host.engine(); }
    int eval(const std::string& text) { return host.evaluate(text); }
    void run(const std::string& text) { ASSERT_EQ(eval(text), 0) << text << "\n" << host.errorText(); }
    // The first element of a variable; NaN when it holds none.
    double value(const char* name) {
        const Values v = host.elementsOf(host.record(name));
        return v.empty() ? std::nan("") : v[0];
    }
    std::string relationNames() {
        std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
        EXPECT_EQ(QalixGetValue(e(), QalixInfoRelations, nullptr, buf.data()), 0);
        return std::string(buf.data());
    }
    std::string listing() {
        host.clearRecords();
        e()->relations->listToOutput();
        return host.printedText();
    }
    void clearNotices() {
        host.changedVariables.clear();
        host.changedCaptions.clear();
        host.changedValues.clear();
    }

    EngineHost host;
};

// Each change recomputes every relation depending on it once, level by level, and the
// host hears of each variable in that order with its new value.
TEST_F(Relations, ChangesRecomputeInLevelOrder) {
    struct Case {
        const char* name;
        const char* define;
        const char* change;
        Names notices;
        Names variables;  // checked afterwards
        Values values;
    } cases[] = {
        {"one relation", "a = 0; b := a + 1;", "a = 5;", {"b"}, {"b"}, {6}},
        {"chain defined top down", "a = 0; b = 0;| d := b + 1; b := a + 1;", "a = 1;", {"b", "d"}, {"b", "d"}, {2, 3}},
        {"diamond",
         "a = 0; b = 0;| d := a + b; e := d + 1; b := a + 1;",
         "a = 2;",
         {"b", "d", "e"},
         {"b", "d", "e"},
         {3, 5, 6}},
        {"two readers, slot order", "a = 0; c := a * 2; b := a + 1;", "a = 3;", {"c", "b"}, {"b", "c"}, {4, 6}},
        {"wide diamond",
         "a = 0; b := a + 1; c := a + 2; d := b + c; e := d + b;",
         "a = 1;",
         {"b", "c", "d", "e"},
         {"d", "e"},
         {5, 7}},
        {"middle of a chain",
         "a = 0; b := a + 1; c := b * 2; d := c + 1;",
         "b = 10;",
         {"c", "d"},
         {"a", "b", "c", "d"},
         {0, 10, 20, 21}},
        {"increment", "a = 0; b := a + 1;", "a++;", {"b"}, {"b"}, {2}},
        {"element assignment", "a = [1 2]; b := sum(a);", "a(2) = 5;", {"b"}, {"b"}, {6}},
        {"op-assignment", "a = 2; b := a * 10;", "a += 1;", {"b"}, {"b"}, {30}},
        {"defined by eval", "a = 0; eval('b := a + 1;');", "a = 4;", {"b"}, {"b"}, {5}},
        {"no reader", "a = 0; b := a + 1;", "q = 5;", {}, {"b"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHost fresh;
        ASSERT_EQ(evaluateParts(fresh, c.define), 0) << fresh.errorText();
        fresh.changedVariables.clear();
        fresh.changedCaptions.clear();
        fresh.changedValues.clear();
        ASSERT_EQ(fresh.evaluate(c.change), 0) << fresh.errorText();
        EXPECT_EQ(fresh.changedVariables, c.notices);
        for (size_t k = 0; k < fresh.changedVariables.size(); ++k) {
            EXPECT_EQ(fresh.changedCaptions[k], "Variable Changed :");
            // The notice carries the value the variable holds once everything settled.
            const Values now = fresh.elementsOf(fresh.record(fresh.changedVariables[k].c_str()));
            ASSERT_FALSE(now.empty());
            EXPECT_EQ(fresh.changedValues[k], now[0]) << fresh.changedVariables[k];
        }
        for (size_t k = 0; k < c.variables.size(); ++k) {
            const Values v = fresh.elementsOf(fresh.record(c.variables[k].c_str()));
            ASSERT_FALSE(v.empty()) << c.variables[k];
            EXPECT_EQ(v[0], c.values[k]) << c.variables[k];
        }
    }
}

// Only a real cycle is refused: the engine stays as it was, the relation the refused one
// would have replaced included, and later changes still follow the relations kept.
TEST_F(Relations, OnlyRealCyclesAreRefused) {
    struct Case {
        const char* name;
        const char* define;
        const char* second;  // "" when define alone is checked
        int error;
        std::string names;  // kind 7 afterwards
        const char* change;
        Names variables;
        Values values;
    } cases[] = {
        {"diamond closed late",
         "a = 0; b = 0;| d := a + b; e := d + 1; b := a + 1",
         "",
         0,
         "b,d,e",
         "a = 1;",
         {"b", "d", "e"},
         {2, 3, 4}},
        {"two readers of one input",
         "a = 0; b := a + 1; c := a + b; d := b + c;",
         "",
         0,
         "b,c,d",
         "a = 1;",
         {"b", "c", "d"},
         {2, 3, 5}},
        {"two-variable cycle",
         "b = 1; a := b + 1;",
         "b := a + 1",
         errorCircularCascader,
         "a",
         "b = 5;",
         {"a", "b"},
         {6, 5}},
        {"self reference", "a = 1;", "a := a + 1", errorCircularCascader, "", "a = 3;", {"a"}, {3}},
        {"three-variable cycle",
         "a = 0; b := a + 1; c := b + 1;",
         "a := c + 1",
         errorCircularCascader,
         "b,c",
         "a = 1;",
         {"a", "b", "c"},
         {1, 2, 3}},
        {"replacement closing a cycle",
         "a = 0; b := a + 1; c := b + 1;",
         "b := c + 1",
         errorCircularCascader,
         "b,c",
         "a = 1;",
         {"b", "c"},
         {2, 3}},
        // d follows the name pi, which the second would make a variable reading d.
        {"a cycle through a constant's name",
         "x = 1; d := x * pi;",
         "pi := d + 1",
         errorCircularCascader,
         "d",
         "x = 2;",
         {"d"},
         {2 * M_PI}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHost fresh;
        if (c.second[0] == 0) {
            ASSERT_EQ(evaluateParts(fresh, c.define), c.error) << fresh.errorText();
        } else {
            ASSERT_EQ(evaluateParts(fresh, c.define), 0) << fresh.errorText();
            std::vector<Values> before;
            for (const std::string& v : c.variables) before.push_back(fresh.elementsOf(fresh.record(v.c_str())));
            EXPECT_EQ(fresh.evaluate(c.second), c.error);
            EXPECT_NE(fresh.errorText().find("Circular Cascader !"), std::string::npos) << fresh.errorText();
            // The refused statement did not run.
            for (size_t k = 0; k < c.variables.size(); ++k)
                EXPECT_EQ(fresh.elementsOf(fresh.record(c.variables[k].c_str())), before[k]) << c.variables[k];
        }
        std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
        QalixGetValue(fresh.engine(), QalixInfoRelations, nullptr, buf.data());
        EXPECT_EQ(std::string(buf.data()), c.names);
        ASSERT_EQ(fresh.evaluate(c.change), 0) << fresh.errorText();
        for (size_t k = 0; k < c.variables.size(); ++k) {
            const Values v = fresh.elementsOf(fresh.record(c.variables[k].c_str()));
            ASSERT_FALSE(v.empty()) << c.variables[k];
            EXPECT_EQ(v[0], c.values[k]) << c.variables[k];
        }
    }
}

// A definition that does not compile leaves nothing: no slot, no input, no code, and an
// earlier relation of the same target stays.
TEST_F(Relations, DefinitionsThatFailToCompileLeaveNoTrace) {
    const char* broken[] = {"b := a +", "b := (a", "b := a + 'x", "b := a +* 2", "b := [a 1", "b := a + 1 )"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        EngineHost fresh;
        ASSERT_EQ(fresh.evaluate("a = 1;"), 0);
        EXPECT_NE(fresh.evaluate(text), 0);
        EXPECT_FALSE(fresh.engine()->relations->exists());
        EXPECT_EQ(fresh.engine()->relations->levelOf(fresh.engine()->globalTable->find("a", 0)->index), -1);
        ASSERT_EQ(fresh.evaluate("c := 1; a = 5"), 0) << fresh.errorText();
        EXPECT_TRUE(fresh.changedVariables.empty());

        // With a relation of the target already in place, the failed one replaces nothing.
        ASSERT_EQ(fresh.evaluate("b := a + 1;"), 0) << fresh.errorText();
        EXPECT_NE(fresh.evaluate(text), 0);
        ASSERT_EQ(fresh.evaluate("a = 2;"), 0) << fresh.errorText();
        const Values b = fresh.elementsOf(fresh.record("b"));
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0], 3);
        EXPECT_EQ(fresh.changedVariables, Names{"b"});
    }
}

// A definition takes effect when its statement runs: a store made before it in the same
// text, to an input it reads or to one of its readers' inputs, leaves it alone, and a later
// store recomputes it.
TEST(RelationsInOneText, ADefinitionRunsFirstWhereItsStatementStands) {
    struct Case {
        const char* setup;
        const char* text;
        const char* later;
        const char* target;
        double before, after;
    };
    const Case cases[] = {
        {"", "a = 1; c = 7; b := a + c;", "a = 2;", "b", 8, 9},
        {"", "x = 2; y = x + 1; z := x * y; x = 1;", "x = 3;", "z", 3, 9},
        {"a = 1; c = 1; b := a + c; d := b * 10;", "a = 5; c = 2; b := a * c;", "a = 6;", "d", 100, 120},
        {"p = 1;", "q = 4; r := p + q; p = 2;", "q = 5;", "r", 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EngineHost host;
        if (*c.setup != '\0') {
            ASSERT_EQ(host.evaluate(c.setup), 0) << host.errorText();
        }
        ASSERT_EQ(host.evaluate(c.text), 0) << host.errorText();
        Values v = host.elementsOf(host.record(c.target));
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0], c.before);
        ASSERT_EQ(host.evaluate(c.later), 0) << host.errorText();
        v = host.elementsOf(host.record(c.target));
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0], c.after);
    }
}

// A row of lines evaluated one after the other, each with the error it gives; the values
// afterwards (undefinedValue: the variable does not exist); and the relations listed then,
// each target checked against its expression computed again from the values as they stand.
constexpr double undefinedValue = -1e300;
struct TextRow {
    struct Line {
        std::string text;
        int error;
    };
    struct Value {
        const char* name;
        double value;
    };
    struct Relation {
        const char* target;
        const char* expression;
    };
    const char* name;
    std::vector<Line> lines;
    std::vector<Value> values;
    std::vector<Relation> relations;
    std::vector<std::string> keyboard = {};  // lines a keyboard session is given
};

void runTextRow(EngineHost& host, const TextRow& row) {
    for (const std::string& line : row.keyboard) host.queueKeyboardLine(line);
    for (const TextRow::Line& line : row.lines)
        EXPECT_EQ(host.evaluate(line.text), line.error) << line.text << "\n" << host.errorText();
    for (const TextRow::Value& v : row.values) {
        const QalixValueRecord rec = host.record(v.name);
        if (v.value == undefinedValue) {
            // Never entered, removed, or entered by compiled code and never assigned.
            EXPECT_TRUE(rec.type == -1 || rec.type == QalixTypeUndefined) << v.name << " " << rec.type;
            continue;
        }
        EXPECT_EQ(host.elementsOf(rec), Values{v.value}) << v.name;
    }
    std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
    ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoRelations, nullptr, buf.data()), 0);
    Names listed;
    for (size_t at = 0, end = 0; buf[0] != 0 && end != std::string::npos; at = end + 1) {
        end = std::string(buf.data()).find(',', at);
        listed.push_back(std::string(buf.data()).substr(at, end == std::string::npos ? end : end - at));
    }
    Names expected;
    for (const TextRow::Relation& r : row.relations) expected.push_back(r.target);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    for (const TextRow::Relation& r : row.relations) {
        const Values held = host.elementsOf(host.record(r.target));
        ASSERT_EQ(host.evaluate(std::string("fresh__ = ") + r.expression + ";"), 0) << host.errorText();
        EXPECT_EQ(held, host.elementsOf(host.record("fresh__"))) << r.target << " := " << r.expression;
    }
}

// Definitions, stores and clears sharing one text act in statement order, as lines typed one
// after the other would: a definition takes effect when its statement runs, the relation it
// replaces stays in force until then, and one whose statement never runs (an earlier error,
// an untaken branch, its own failure) leaves no trace. A clear removes what it names for the
// statements after it, reads included, and a clear inside a function clears that function's
// variables only. After the lines, the listing holds exactly the relations given, and each
// target equals its expression computed again from the values as they stand.
TEST(RelationsInOneText, DefinitionsStoresAndClearsActInStatementOrder) {
    constexpr double undefined = undefinedValue;
    const TextRow rows[] = {
        {"an error before a replacement",
         {{"q = 1; b := q;", 0}, {"q = 5; b := nosuch + q;", errorUndefinedVariable}},
         {{"b", 5}},
         {{"b", "q"}}},
        {"an error before a replacement's statement",
         {{"x = 2; v = [1 2]; t := x*10;", 0}, {"x = 4; w = v(9); t := x*100;", errorIndexOutOfRange}},
         {{"t", 40}, {"w", undefined}},
         {{"t", "x*10"}}},
        {"a replacement in a branch not taken",
         {{"q = 1; b := q;", 0}, {"q = 5; if 0, b := q*2; end", 0}, {"q = 6;", 0}},
         {{"b", 6}},
         {{"b", "q"}}},
        {"a replacement, then a failed one",
         {{"a = 1; b := a + 1;", 0}, {"b := a + 2; b := nosuch + 2;", errorUndefinedVariable}, {"a = 4;", 0}},
         {{"b", 6}},
         {{"b", "a + 2"}}},
        {"a failed replacement stops the text",
         {{"a = 1; b := a + 1;", 0}, {"b := nosuch + 2; b := a + 3;", errorUndefinedVariable}, {"a = 4;", 0}},
         {{"b", 5}},
         {{"b", "a + 1"}}},
        {"a replacement whose reader fails",
         {{"v = [1 2 3]; a = 1; b = 5; t := a + 1; r := v(t);", 0},
          {"t := b + 10;", errorIndexOutOfRange},
          {"a = 2;", 0},
          {"b = -8;", 0}},
         {{"t", 2}, {"r", 2}},
         {{"t", "b + 10"}, {"r", "v(t)"}}},
        {"a definition whose statement ran, then an error",
         {{"a = 1; b := a * 2; w = nosuch;", errorUndefinedVariable}, {"a = 3;", 0}},
         {{"b", 6}},
         {{"b", "a * 2"}}},
        {"a store before the definition",
         {{"a = 1;", 0}, {"b = 2; b := a + 1; a = 10; b", 0}},
         {{"b", 11}},
         {{"b", "a + 1"}}},
        {"a clear of the target before the definition",
         {{"a = 1; b = 0;", 0}, {"clear b; b = 2; b := a + 1; a = 10; b", 0}},
         {{"b", 11}},
         {{"b", "a + 1"}}},
        {"clear before the definitions",
         {{"a = 0; b := a + 1;", 0}, {"clear; a = 1; b := a + 1; a = 5; b", 0}},
         {{"b", 6}},
         {{"b", "a + 1"}}},
        {"clear variables between definitions",
         {{"a = 1; b := a + 1; clear variables; a = 2; c := a * 2; a = 3", 0}},
         {{"b", undefined}, {"c", 6}},
         {{"c", "a * 2"}}},
        {"a definition in a loop",
         {{"a = 1; for k = 1:3, b := a * k; end", 0}, {"a = 2;", 0}},
         {{"b", 6}},
         {{"b", "a * 3"}}},
        {"a store that ends a relation lets a definition reading its target in",
         {{"a = 1; b := a + 1;", 0}, {"b = 0; a := b + 1", 0}, {"b = 4;", 0}},
         {{"a", 5}},
         {{"a", "b + 1"}}},
        {"a cycle is refused where its statement stands",
         {{"a = 1; b := a + 1;", 0}, {"x = 5; a := b + 1; x = 6", errorCircularCascader}, {"a = 3;", 0}},
         {{"x", 5}, {"b", 4}},
         {{"b", "a + 1"}}},
        {"a cycle closed by an earlier statement of the text",
         {{"a = 1; b := a + 1; a := b + 1", errorCircularCascader}, {"a = 2;", 0}},
         {{"b", 3}},
         {{"b", "a + 1"}}},
        {"a definition by eval inside a function",
         {{"a = 1; b := a + 1;", 0}, {"evalrel(0);", 0}, {"a = 2;", 0}},
         {{"b", 6}},
         {{"b", "a * 3"}}},
        {"an assignment by eval inside a function",
         {{"a = 1; b := a + 1;", 0}, {"evalset(0);", 0}, {"a = 2;", 0}},
         {{"b", 3}},
         {}},
        {"a cleared name read later in the text",
         {{"g = 5; clear g; x = 1 + g", errorUndefinedVariable}, {"y = 2;", 0}},
         {{"g", undefined}, {"x", undefined}, {"y", 2}},
         {}},
        {"a cleared name stored again", {{"g = 5; clear g; g = 7; x = g + 1", 0}}, {{"g", 7}, {"x", 8}}, {}},
        {"a cleared name stored again by eval",
         {{"g = 5;", 0}, {"clear g; eval('g = 7;'); x = g + 1", 0}},
         {{"g", 7}, {"x", 8}},
         {}},
        {"relations defined by eval after clear",
         {{"a = 0; c := a * 2;", 0}, {"clear; eval('a = 1; b := a + 1;'); a = 5; d = b", 0}, {"a = 7;", 0}},
         {{"d", 6}, {"b", 8}, {"c", undefined}},
         {{"b", "a + 1"}}},
        {"a cleared name read inside a function",
         {{"r = clearread()", errorUndefinedVariable}},
         {{"r", undefined}},
         {}},
        {"an output cleared inside a function is handed on as one never assigned",
         {{"n = isempty(clearout())", 0}},
         {{"n", 1}},
         {}},
        {"clear inside a function",
         {{"a = 1; b := a + 1; c := b * 2;", 0}, {"r = clearall();", 0}, {"a = 7;", 0}},
         {{"r", 1}, {"b", 8}, {"c", 16}},
         {{"b", "a + 1"}, {"c", "b * 2"}}},
        {"clear in a keyboard session inside a function",
         {{"a = 1; b := a + 1;", 0}, {"kbrel", 0}, {"a = 7;", 0}},
         {{"b", 8}},
         {{"b", "a + 1"}},
         {"clear", "\x1a"}},
        // A store made while a definition's first evaluation runs is followed once it has
        // entered, as a store during a recomputation is.
        {"a definition whose evaluation stores its input",
         {{"a = 1; b := evalinput(a)", 0}},
         {{"a", 9}, {"b", 18}},
         {{"b", "evalinput(a)"}}},
        {"a replacement whose evaluation stores its input",
         {{"a = 1; b := a + 1;", 0}, {"b := evalinput(a);", 0}},
         {{"a", 9}, {"b", 18}},
         {{"b", "evalinput(a)"}}},
        {"a definition whose evaluation stores an input through another relation",
         {{"a = 1; c := a + 1; b := (c + 0) * evalinput(2);", 0}},
         {{"a", 9}, {"c", 10}, {"b", 40}},
         {{"b", "(c + 0) * evalinput(2)"}, {"c", "a + 1"}}},
        {"a definition in force whose evaluation stores its input again (a loop)",
         {{"a = 1; for k = 1:2, b := (a + 0) + sum(eval('a = 10 * k;')); end", 0}},
         {{"a", 20}, {"b", 20}},
         {{"b", "(a + 0) + sum(eval('a = 10 * k;'))"}}},
        {"a definition whose evaluation stores its input in a keyboard session",
         {{"a = 1; b := kbinput(a);", 0}},
         {{"a", 9}, {"b", 18}},
         {{"b", "kbinput(a)"}},
         {"eval('a = 9;')", "\x1a"}},
        {"a definition whose evaluation assigns in a keyboard session",
         {{"a = 1; b := kbinput(a);", 0}},
         {},
         {{"b", "kbinput(a)"}},
         {"a = 9", "\x1a"}},
        {"a definition whose evaluation fails after storing its input",
         {{"a = 1; b := a + 1;", 0}, {"b := evalinput(a) + nosuch;", errorUndefinedVariable}, {"a = 3;", 0}},
         {{"b", 4}},
         {{"b", "a + 1"}}},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EngineHost host;
        ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0) << host.errorText();
        runTextRow(host, row);
    }
}

TEST_F(Relations, PlainAssignmentEndsOnlyItsOwnRelation) {
    run("a = 0; b := a + 1; d := a * 2;");
    run("b = 7;");
    clearNotices();
    run("a = 1;");
    EXPECT_EQ(value("b"), 7);
    EXPECT_EQ(value("d"), 2);
    EXPECT_EQ(host.changedVariables, Names{"d"});
    EXPECT_EQ(relationNames(), "d");
    run("d = 0;");
    EXPECT_EQ(relationNames(), "");
    clearNotices();
    run("a = 2;");
    EXPECT_TRUE(host.changedVariables.empty());
    EXPECT_EQ(value("d"), 0);
}

// Relations on more variables than the tables hold make them grow by half each time,
// every earlier relation kept.
TEST_F(Relations, TablesGrowWithEveryRelationKept) {
    struct Case {
        int relations;  // a chain v1 := a + 1, v2 := v1 + 1, ...
        int slots;
    } cases[] = {{9, 10}, {10, 15}, {21, 22}, {22, 33}, {40, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relations);
        EngineHost fresh;
        std::string text = "a = 0;";
        std::string names;
        for (int k = 1; k <= c.relations; ++k) {
            const std::string prev = k == 1 ? "a" : "v" + std::to_string(k - 1);
            text += "| v" + std::to_string(k) + " := " + prev + " + 1;";
            names += (k > 1 ? "," : "") + std::string("v") + std::to_string(k);
        }
        ASSERT_EQ(evaluateParts(fresh, text), 0) << fresh.errorText();
        EXPECT_EQ(fresh.engine()->relations->slotCount(), c.slots);
        fresh.changedVariables.clear();
        ASSERT_EQ(fresh.evaluate("a = 100;"), 0) << fresh.errorText();
        ASSERT_EQ(fresh.changedVariables.size(), size_t(c.relations));
        for (int k = 1; k <= c.relations; ++k) {
            const std::string v = "v" + std::to_string(k);
            EXPECT_EQ(fresh.changedVariables[size_t(k - 1)], v);
            const Values x = fresh.elementsOf(fresh.record(v.c_str()));
            ASSERT_EQ(x.size(), 1u) << v;
            EXPECT_EQ(x[0], 100 + k) << v;
        }
        std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
        QalixGetValue(fresh.engine(), QalixInfoRelations, nullptr, buf.data());
        EXPECT_EQ(std::string(buf.data()), names);
    }
}

// A refused definition whose new inputs made the tables grow leaves them as they were:
// their size, every relation, the levels.
TEST_F(Relations, ARefusedDefinitionThatGrewTheTablesLeavesThemAsTheyWere) {
    std::string text = "a = 0;";
    for (int k = 1; k <= 9; ++k)
        text +=
            "| v" + std::to_string(k) + " := " + (k == 1 ? std::string("a") : "v" + std::to_string(k - 1)) + " + 1;";
    ASSERT_EQ(evaluateParts(host, text), 0) << host.errorText();
    ASSERT_EQ(e()->relations->slotCount(), 10);
    const std::string before = listing();
    EXPECT_EQ(eval("a := v9 + n1 + n2 + n3"), errorCircularCascader);
    EXPECT_EQ(e()->relations->slotCount(), 10);
    EXPECT_EQ(listing(), before);
    EngineHost::clearError(e());
    clearNotices();
    run("a = 5;");
    EXPECT_EQ(host.changedVariables.size(), 9u);
    EXPECT_EQ(value("v9"), 14);
    // A refused replacement keeps the relation it would have replaced, with its level.
    EXPECT_EQ(eval("v3 := v8 * 2 + n4"), errorCircularCascader);
    EXPECT_EQ(listing(), before);
    EngineHost::clearError(e());
    run("a = 6;");
    EXPECT_EQ(value("v9"), 15);
}

// A refused or broken definition gives back every slot it took or freed: the definitions
// after it take the same slots, find their inputs and list in the same order as without it
// (a free slot left between used ones is taken first).
TEST(RelationSlots, DefinitionsAfterAFailedOneTakeTheSameSlots) {
    const std::string setup =
        "a = 0; n1 = 0; n2 = 0; n3 = 0; n4 = 0; n5 = 0; n6 = 0; n7 = 0; n8 = 0;| x := a + 1;| y := a + 2;| "
        "z := a + 3;| y = 5;";
    const std::string after = "w := n1 + 4;| n1 = 1;| v := n2 + x;| n2 = 2;| a = 10;";
    const char* failed[] = {
        "a := x + n1 + n2",                              // cycle, new inputs in the free slots
        "x := x + n1",                                   // reads itself
        "z := n1 + z",                                   // its slot freed and taken by another
        "x := n1 + (",                                   // does not compile
        "n1 := n2 + n3 + n4 + n5 + n6 + n7 + n8 + a +",  // grows the tables, then fails
        "a := n2 + n3 + n4 + n5 + n6 + n7 + n8 + z",     // grows them, then closes a cycle
    };
    auto state = [](EngineHost& h) {
        h.clearRecords();
        h.engine()->relations->listToOutput();
        std::string text = h.printedText() + std::to_string(h.engine()->relations->slotCount());
        for (const char* v : {"x", "z", "w", "v"})
            for (double d : h.elementsOf(h.record(v))) text += " " + std::to_string(d);
        return text;
    };
    EngineHost plain;
    ASSERT_EQ(evaluateParts(plain, setup + "|" + after), 0) << plain.errorText();
    const std::string expected = state(plain);
    for (const char* text : failed) {
        SCOPED_TRACE(text);
        EngineHost fresh;
        ASSERT_EQ(evaluateParts(fresh, setup), 0) << fresh.errorText();
        EXPECT_NE(fresh.evaluate(text), 0);
        EngineHost::clearError(fresh.engine());
        ASSERT_EQ(evaluateParts(fresh, after), 0) << fresh.errorText();
        EXPECT_EQ(state(fresh), expected);
    }
}

// A long chain and the relations that join it: each definition checks only what it
// reads, and a change recomputes the whole chain once, in order.
TEST_F(Relations, LongChainsRecomputeInOrder) {
    constexpr int length = 1000;
    ASSERT_EQ(eval("v0 = 0;"), 0);
    for (int k = 1; k <= length; ++k) {
        const std::string line = "v" + std::to_string(k) + " := v" + std::to_string(k - 1) + " + 1;";
        ASSERT_EQ(eval(line), 0) << line << " " << host.errorText();
    }
    // A relation reading both ends sits above the chain's end.
    run("top := v1 + v" + std::to_string(length) + ";");
    EXPECT_EQ(eval("v0 := top"), errorCircularCascader);
    EngineHost::clearError(e());
    EXPECT_EQ(e()->relations->levelOf(e()->globalTable->find("top", 0)->index), length + 1);
    clearNotices();
    run("v0 = 1;");
    ASSERT_EQ(host.changedVariables.size(), size_t(length + 1));
    for (int k = 1; k <= length; ++k) ASSERT_EQ(host.changedVariables[size_t(k - 1)], "v" + std::to_string(k));
    EXPECT_EQ(host.changedVariables.back(), "top");
    EXPECT_EQ(value("top"), 2 + length + 1);
}

TEST_F(Relations, ListingsShowRelationsLevelByLevel) {
    struct Case {
        const char* name;
        const char* define;
        const char* listing;
        const char* names;
    } cases[] = {
        {"none ever", "", "No relations defined !\r\n \r\n", ""},
        {"without inputs", "c := 1;", "No relations defined !\r\n \r\n", ""},
        {"one", "a = 0; b := a + 1;", "Your relations are :\r\nLevel 1 : b := a \r\n \r\n", "b"},
        {"diamond", "a = 0; b = 0;| d := a + b; e := d + 1; b := a + 1;",
         "Your relations are :\r\nLevel 1 : b := a \r\nLevel 2 : d := a , b \r\nLevel 3 : e := d \r\n \r\n", "b,d,e"},
        {"inputs repeated", "a = 0; b := a * a + a;", "Your relations are :\r\nLevel 1 : b := a \r\n \r\n", "b"},
        {"removed again", "a = 0; b := a + 1; b = 2;", "No relations defined !\r\n \r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHost fresh;
        if (c.define[0] != 0) {
            ASSERT_EQ(evaluateParts(fresh, c.define), 0) << fresh.errorText();
        }
        fresh.clearRecords();
        fresh.engine()->relations->listToOutput();
        EXPECT_EQ(fresh.printedText(), c.listing);
        std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
        EXPECT_EQ(QalixGetValue(fresh.engine(), QalixInfoRelations, nullptr, buf.data()), 0);
        EXPECT_EQ(std::string(buf.data()), c.names);
    }
}

TEST_F(Relations, NameListStopsAtAWholeNameWithinTheHostBuffer) {
    // 430 relations on 50-character names need more than the host's buffer.
    std::string text = "a = 0;";
    for (int k = 0; k < 430; ++k) {
        std::string name = "v" + std::to_string(k);
        name += std::string(50 - name.size(), 'x');
        text += "|" + name + " := a;";
    }
    ASSERT_EQ(evaluateParts(host, text), 0) << host.errorText();
    std::vector<char> buf(QALIX_NAME_LIST_BYTES + 64, '#');
    ASSERT_EQ(QalixGetValue(e(), QalixInfoRelations, nullptr, buf.data()), 0);
    const std::string names(buf.data());
    ASSERT_LT(names.size(), size_t(QALIX_NAME_LIST_BYTES));
    EXPECT_EQ(names.size() % 51, 50u) << names.size();  // whole names with their commas
    for (size_t k = QALIX_NAME_LIST_BYTES; k < buf.size(); ++k) ASSERT_EQ(buf[k], '#');
}

// clear takes relations along: all of them with every variable, those of a name with it.
TEST_F(Relations, ClearRemovesRelations) {
    struct Case {
        const char* command;
        std::string names;  // left afterwards
    } cases[] = {
        {"clear", ""},      {"clear variables", ""},      {"clear b", "e"},  // b's own relation and d's, which reads b
        {"clear a", "d,e"},                                                  // b reads a
        {"clear e", "b,d"}, {"clear functions", "b,e,d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EngineHost fresh;
        ASSERT_EQ(fresh.evaluate("a = 0; x = 0; b := a + 1; d := b + 1; e := x + 1;"), 0) << fresh.errorText();
        ASSERT_EQ(fresh.evaluate(c.command), 0) << fresh.errorText();
        std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
        QalixGetValue(fresh.engine(), QalixInfoRelations, nullptr, buf.data());
        EXPECT_EQ(std::string(buf.data()), c.names);
        // Changing every input recomputes exactly the relations left.
        fresh.changedVariables.clear();
        ASSERT_EQ(fresh.evaluate("a = 5; x = 5; b = 1;"), 0) << fresh.errorText();
        Names expected;
        for (const char* v : {"b", "d", "e"})
            if (c.names.find(v) != std::string::npos) expected.push_back(v);
        Names got = fresh.changedVariables;
        std::sort(got.begin(), got.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Relations, HostStoresAreFollowed) {
    run("a = 0; b := a + 1; d := b * 2;");
    clearNotices();
    double x = 4;
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = 1;
    rec.data = &x;
    ASSERT_EQ(QalixSetValue(e(), "a", &rec), 0);
    EXPECT_EQ(host.changedVariables, (Names{"b", "d"}));
    EXPECT_EQ(value("b"), 5);
    EXPECT_EQ(value("d"), 10);

    // Storing a relation's target ends that relation; its readers follow the stored value.
    clearNotices();
    x = 20;
    ASSERT_EQ(QalixSetValue(e(), "b", &rec), 0);
    EXPECT_EQ(host.changedVariables, Names{"d"});
    EXPECT_EQ(value("d"), 40);
    run("a = 1;");
    EXPECT_EQ(value("b"), 20);
    EXPECT_EQ(relationNames(), "d");
}

TEST_F(Relations, ModuleStoresAreFollowed) {
    run("a = 0; b := a + 1; d := b * 2;");
    clearNotices();
    const ModuleApi& api = e()->services;
    SymbolEntry* cell = api.newValue(e());
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = e()->newRealScalar(3);
    ASSERT_NE(api.setVariable(e(), "a", cell, 1), 0);
    EXPECT_EQ(host.changedVariables, (Names{"b", "d"}));
    EXPECT_EQ(value("b"), 4);
    EXPECT_EQ(value("d"), 8);

    clearNotices();
    cell->kind = SymbolEntry::DARRAY;
    cell->value.array = e()->newRealScalar(10);
    ASSERT_NE(api.setVariable(e(), "b", cell, 1), 0);
    EXPECT_EQ(host.changedVariables, Names{"d"});
    EXPECT_EQ(value("d"), 20);
    EXPECT_EQ(relationNames(), "d");
    api.releaseValue(e(), cell);
}

// A relation's code that fails holds back the relations reading it, and the run reports it.
TEST_F(Relations, AFailingRecomputationStopsTheChange) {
    run("a = [1 2 3]; b := a(3); d := b + 1;");
    EXPECT_EQ(value("d"), 4);
    clearNotices();
    EXPECT_NE(eval("a = 1;"), 0);
    EXPECT_TRUE(host.changedVariables.empty());
    EXPECT_EQ(value("d"), 4);
    // The relations stay; a good value recomputes again.
    run("a = [4 5 6];");
    EXPECT_EQ(value("d"), 7);
    EXPECT_EQ(host.changedVariables, (Names{"b", "d"}));
}

// An evaluation that failed, by an error of any kind or an abort, leaves its error code for
// QalixGetError: a store afterwards still recomputes every relation reading it, with the
// host's notices, store after store, and the failure stays what QalixGetError describes.
TEST(RelationsAfterAFailure, EveryStoreRecomputesWhateverTheLastEvaluationDid) {
    const struct Case {
        const char* what;
        std::function<int(EngineHost&)> fail;
    } cases[] = {
        {"undefined name", [](EngineHost& h) { return h.evaluate("zz = nosuchname + 1;"); }},
        {"error", [](EngineHost& h) { return h.evaluate("error('stop')"); }},
        {"dimension mismatch", [](EngineHost& h) { return h.evaluate("[1 2] * [3 4];"); }},
        {"error inside a function",
         [](EngineHost& h) {
             return QalixScript(h.engine(), "v = bad(1);\nfunction r = bad(x)\n  r = x + nosuch;\n", 1, 1);
         }},
        {"abort",
         [](EngineHost& h) {
             // Stopped from the host's yield, as a host's Abort during a long loop does.
             QalixSetOption(h.engine(), QalixDebugNotify, 1, nullptr);
             h.atYield = [&h] {
                 if (h.yields == 100) QalixAbort(h.engine());
             };
             const int rc = h.evaluate("for k = 1:1e6, q = k; end");
             h.atYield = nullptr;
             return rc;
         }},
    };
    for (const Case& k : cases) {
        EngineHost host;
        ASSERT_EQ(host.evaluate("a = 1; b := a * 2; d := b + 1;"), 0) << k.what << ": " << host.errorText();
        const int failed = k.fail(host);
        ASSERT_NE(failed, 0) << k.what;
        const std::string failure = host.errorText();
        for (const double a : {5.0, 7.0}) {
            host.changedVariables.clear();
            host.changedValues.clear();
            ASSERT_EQ(host.setReal("a", 1, 1, {a}), 0) << k.what;
            EXPECT_EQ(host.changedVariables, (Names{"b", "d"})) << k.what << ", a = " << a;
            EXPECT_EQ(host.changedValues, (Values{2 * a, 2 * a + 1})) << k.what << ", a = " << a;
            EXPECT_EQ(host.elementsOf(host.record("b")), Values{2 * a}) << k.what;
            EXPECT_EQ(host.elementsOf(host.record("d")), Values{2 * a + 1}) << k.what;
            EXPECT_EQ(QalixGetError(host.engine(), nullptr), failed) << k.what;
            EXPECT_EQ(host.errorText(), failure) << k.what;
        }
    }
}

// After a failed evaluation, a store whose recomputation fails stops there with its own error,
// and a good value recomputes the whole chain again.
TEST(RelationsAfterAFailure, OnlyTheRecomputationsOwnErrorStopsIt) {
    EngineHost host;
    ASSERT_EQ(host.evaluate("a = [1 2 3]; b := a(3); d := b + 1;"), 0) << host.errorText();
    ASSERT_NE(host.evaluate("error('stop')"), 0);
    host.changedVariables.clear();
    // The store is made; its answer is the recomputation's error.
    ASSERT_EQ(host.setReal("a", 1, 1, {1}), errorIndexOutOfRange);
    EXPECT_EQ(host.elementsOf(host.record("a")), Values{1});
    EXPECT_TRUE(host.changedVariables.empty());
    EXPECT_EQ(host.elementsOf(host.record("d")), Values{4});
    EXPECT_NE(host.errorText().find("Index"), std::string::npos) << host.errorText();
    ASSERT_EQ(host.setReal("a", 1, 3, {4, 5, 6}), 0);
    EXPECT_EQ(host.changedVariables, (Names{"b", "d"}));
    EXPECT_EQ(host.elementsOf(host.record("d")), Values{7});
}

// How a row's outside store reaches the engine.
enum class StoreBy { Statement, SetValue, Module };

// Stores made while relations recompute (by a relation's own expression, by an evaluated text,
// by a host answering a notice) and failed definitions, through each way a store comes in:
// every store ends, every listed target equals its expression computed again from the values
// as they stand, and no relation is recomputed more than twice for one outside store.
TEST(RelationStores, StoresDuringARecomputationAndFailedDefinitions) {
    struct Check {
        const char* target;
        const char* expression;  // "" for a fixed value
        double value;
    };
    const struct Row {
        const char* name;
        const char* setup;     // '|'-separated evaluations
        const char* failing;   // an evaluation that fails, or nullptr
        int failure;           // its error code
        const char* variable;  // stored with value by each way, or nullptr for statement
        double value;
        const char* statement;  // the outside store when variable is nullptr
        const char* noticeOf;   // on a notice of this variable the host stores into...
        const char* writes;     // ...this one
        double written;
        std::vector<Check> checks;
        const char* relations;  // the relation names afterwards, nullptr unchecked
    } rows[] = {
        {"postfix increment feeds itself",
         "t = 1;",
         nullptr,
         0,
         nullptr,
         0,
         "w2 := t++;",
         nullptr,
         nullptr,
         0,
         {},
         nullptr},
        {"postfix decrement feeds itself",
         "t = 1;",
         nullptr,
         0,
         nullptr,
         0,
         "w2 := t--;",
         nullptr,
         nullptr,
         0,
         {},
         nullptr},
        {"increment inside a sum",
         "t = 1;",
         nullptr,
         0,
         nullptr,
         0,
         "w2 := t++ + 0;",
         nullptr,
         nullptr,
         0,
         {},
         nullptr},
        {"increment inside a call",
         "t = 1;",
         nullptr,
         0,
         nullptr,
         0,
         "w2 := sin(t++);",
         nullptr,
         nullptr,
         0,
         {},
         nullptr},
        {"prefix increment",
         "t = 1;",
         nullptr,
         0,
         nullptr,
         0,
         "w2 := ++t;",
         nullptr,
         nullptr,
         0,
         {{"t", "", 2}},
         nullptr},
        {"increment relation, then a store",
         "u = 2;| w2 := u++;",
         nullptr,
         0,
         "u",
         5,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         nullptr},
        {"two increment relations",
         "a = 1;| b := a++; c := b++;",
         nullptr,
         0,
         "a",
         3,
         nullptr,
         nullptr,
         nullptr,
         0,
         {},
         nullptr},
        {"evaluated text stores an input",
         "a = 1; b := a + 1;",
         nullptr,
         0,
         nullptr,
         0,
         "c := b + sum(eval('a = 5;'));",
         nullptr,
         nullptr,
         0,
         {{"b", "a + 1", 0}, {"b", "", 6}, {"c", "", 6}},
         "b,c"},
        {"evaluated text ends a relation",
         "a = 1; b := a + 1; d := b * 10; x := a + 1;"
         " c := x + sum(eval('if a > 1, b = 100; end'));",
         nullptr,
         0,
         "a",
         2,
         nullptr,
         nullptr,
         nullptr,
         0,
         {{"x", "a + 1", 0}, {"d", "b * 10", 0}, {"b", "", 100}, {"d", "", 1000}, {"c", "x", 0}},
         "d,x,c"},
        {"host writes the input back",
         "a = 1; b := a + 1;",
         nullptr,
         0,
         "a",
         2,
         nullptr,
         "b",
         "a",
         7,
         {{"b", "a + 1", 0}, {"b", "", 8}},
         "b"},
        {"host ends a relation from a notice",
         "a = 1; b := a + 1; d := b * 10;",
         nullptr,
         0,
         "a",
         2,
         nullptr,
         "d",
         "b",
         100,
         {{"d", "b * 10", 0}, {"d", "", 1000}},
         "d"},
        {"failed definition",
         "a = [1 2 3]; r1 := a*10; r2 := r1+1;",
         "r9 := nosuch + a;",
         errorUndefinedVariable,
         "a",
         9,
         nullptr,
         nullptr,
         nullptr,
         0,
         {{"r1", "a * 10", 0}, {"r2", "r1 + 1", 0}, {"r2", "", 91}},
         "r1,r2"},
        {"failed definition by eval",
         "a = [1 2 3]; r1 := a*10; r2 := r1+1;",
         "eval('r9 := nosuch + a;');",
         errorUndefinedVariable,
         "a",
         9,
         nullptr,
         nullptr,
         nullptr,
         0,
         {{"r2", "r1 + 1", 0}, {"r2", "", 91}},
         "r1,r2"},
        {"failed replacement keeps the relation",
         "a = 1; r1 := a*10; r2 := r1+1;",
         "r1 := nosuch + a;",
         errorUndefinedVariable,
         "a",
         9,
         nullptr,
         nullptr,
         nullptr,
         0,
         {{"r1", "a * 10", 0}, {"r2", "r1 + 1", 0}, {"r2", "", 91}},
         "r1,r2"},
        {"definition in a text that fails later",
         "a = 1; r1 := a*10;",
         "r5 := a * 2; r6 := (a",
         0,
         "a",
         9,
         nullptr,
         nullptr,
         nullptr,
         0,
         {{"r1", "a * 10", 0}},
         "r1"},
    };
    for (const Row& row : rows) {
        for (StoreBy by : {StoreBy::Statement, StoreBy::SetValue, StoreBy::Module}) {
            if (row.variable == nullptr && by != StoreBy::Statement) continue;
            SCOPED_TRACE(std::string(row.name) + ", store by " + std::to_string(int(by)));
            EngineHost host;
            ASSERT_EQ(evaluateParts(host, row.setup), 0) << host.errorText();
            if (row.failing != nullptr) {
                const int rc = host.evaluate(row.failing);
                EXPECT_NE(rc, 0);
                if (row.failure != 0) {
                    EXPECT_EQ(rc, row.failure) << host.errorText();
                }
            }
            if (row.noticeOf != nullptr) {
                host.atChange = [&host, &row](const std::string& name) {
                    if (name != row.noticeOf) return;
                    QalixValueRecord rec{};
                    double x = row.written;
                    rec.rows = 1;
                    rec.cols = 1;
                    rec.data = &x;
                    QalixSetValue(host.engine(), row.writes, &rec);
                };
            }
            // A store from outside leaves the last evaluation's failure standing for QalixGetError.
            const int standing = QalixGetError(host.engine(), nullptr);
            host.changedVariables.clear();
            if (row.variable == nullptr) {
                ASSERT_EQ(host.evaluate(row.statement), 0) << host.errorText();
            } else if (by == StoreBy::Statement) {
                const std::string text = std::string(row.variable) + " = " + std::to_string(row.value) + ";";
                ASSERT_EQ(host.evaluate(text), 0) << host.errorText();
            } else if (by == StoreBy::SetValue) {
                ASSERT_EQ(host.setReal(row.variable, 1, 1, {row.value}), 0);
            } else {
                const ModuleApi& api = host.engine()->services;
                SymbolEntry* cell = api.newValue(host.engine());
                cell->kind = SymbolEntry::DARRAY;
                cell->value.array = host.engine()->newRealScalar(row.value);
                EXPECT_NE(api.setVariable(host.engine(), row.variable, cell, 1), 0);
                api.releaseValue(host.engine(), cell);
            }
            host.atChange = nullptr;
            EXPECT_EQ(QalixGetError(host.engine(), nullptr), by == StoreBy::Statement ? 0 : standing)
                << host.errorText();
            // At most two recomputations, so two notices, of a relation for the one store.
            std::vector<std::string> names = host.changedVariables;
            std::sort(names.begin(), names.end());
            for (const std::string& name : names) EXPECT_LE(std::count(names.begin(), names.end(), name), 2) << name;
            for (const Check& c : row.checks) {
                const Values got = host.elementsOf(host.record(c.target));
                ASSERT_FALSE(got.empty()) << c.target;
                if (c.expression[0] == 0) {
                    EXPECT_EQ(got[0], c.value) << c.target;
                    continue;
                }
                ASSERT_EQ(host.evaluate(std::string("fresh__ = ") + c.expression + ";"), 0) << host.errorText();
                EXPECT_EQ(got, host.elementsOf(host.record("fresh__"))) << c.target << " = " << c.expression;
            }
            if (row.relations != nullptr) {
                std::vector<char> buf(QALIX_NAME_LIST_BYTES, 'x');
                QalixGetValue(host.engine(), QalixInfoRelations, nullptr, buf.data());
                EXPECT_EQ(std::string(buf.data()), row.relations);
            }
            // A later store still recomputes the relations left, once each, and ends.
            host.changedVariables.clear();
            const char* next = row.variable != nullptr ? row.variable : "t";
            ASSERT_EQ(host.setReal(next, 1, 1, {row.value + 1}), 0);
            names = host.changedVariables;
            for (const std::string& name : names) EXPECT_LE(std::count(names.begin(), names.end(), name), 2) << name;
        }
    }
}

// A relation whose recomputation fails, beside relations it does not touch, through each way
// a store comes in: the error is reported on that way (the statement's result, QalixSetValue's
// answer, and QalixGetError on both), the failed relation's target and the relations reading
// it keep their values, every other relation reading the stored variable follows it, and a
// good value brings them all back.
TEST(RelationStores, AFailingRelationHoldsBackOnlyItsReaders) {
    const struct Row {
        const char* name;
        const char* expression;  // rr's, which fails for a = 5 only
        int error;
    } rows[] = {
        {"index out of range", "xv(a)", errorIndexOutOfRange},
        {"error inside a function", "relfail(a)", errorIndexOutOfRange},
        {"sizes that do not match", "sum(ones(1, 4) + ones(1, (a > 3) + 1))", errorDimensions},
    };
    for (const Row& row : rows) {
        for (StoreBy by : {StoreBy::Statement, StoreBy::SetValue, StoreBy::Module}) {
            SCOPED_TRACE(std::string(row.name) + ", store by " + std::to_string(int(by)));
            EngineHost host;
            // rs and rt do not read rr; rq does. rs is defined after rr, so it runs after it.
            ASSERT_EQ(host.evaluate("_NUMOPATH = 'mfiles';"), 0);
            ASSERT_EQ(host.evaluate(std::string("xv = [1 2 3]; a = 1; rr := ") + row.expression +
                                    "; rs := a + 1; rq := rr * 10; rt := rs * 2;"),
                      0)
                << host.errorText();
            const Values rr = host.elementsOf(host.record("rr"));
            host.changedVariables.clear();
            int rc = 0;
            if (by == StoreBy::Statement) {
                rc = host.evaluate("a = 5; z = 1;");
                EXPECT_EQ(host.record("z").type, QalixTypeUndefined) << "the text went on";
            } else if (by == StoreBy::SetValue) {
                rc = host.setReal("a", 1, 1, {5});
            } else {
                const ModuleApi& api = host.engine()->services;
                SymbolEntry* cell = api.newValue(host.engine());
                cell->kind = SymbolEntry::DARRAY;
                cell->value.array = host.engine()->newRealScalar(5);
                EXPECT_NE(api.setVariable(host.engine(), "a", cell, 1), 0);
                api.releaseValue(host.engine(), cell);
                rc = QalixGetError(host.engine(), nullptr);
            }
            EXPECT_EQ(rc, row.error) << host.errorText();
            EXPECT_EQ(QalixGetError(host.engine(), nullptr), row.error);
            EXPECT_EQ(host.elementsOf(host.record("a")), Values{5});
            EXPECT_EQ(host.elementsOf(host.record("rr")), rr);
            EXPECT_EQ(host.elementsOf(host.record("rq")), Values{rr.at(0) * 10});
            EXPECT_EQ(host.elementsOf(host.record("rs")), Values{6});
            EXPECT_EQ(host.elementsOf(host.record("rt")), Values{12});
            EXPECT_EQ(host.changedVariables, (Names{"rs", "rt"}));
            // The failed relation stays; a good value recomputes every relation.
            host.changedVariables.clear();
            ASSERT_EQ(host.setReal("a", 1, 1, {2}), 0) << host.errorText();
            EXPECT_EQ(host.changedVariables.size(), 4u);
            const std::pair<const char*, std::string> relations[] = {
                {"rr", row.expression}, {"rq", "rr * 10"}, {"rs", "a + 1"}, {"rt", "rs * 2"}};
            for (const auto& [target, expression] : relations) {
                ASSERT_EQ(host.evaluate("fresh__ = " + expression + ";"), 0) << host.errorText();
                EXPECT_EQ(host.elementsOf(host.record(target)), host.elementsOf(host.record("fresh__"))) << target;
            }
        }
    }
}

}  // namespace

// A loaded module function named "ddechanged" hears the name of a variable a host stored and
// of one assigned while relations exist; without one, nothing is called.
TEST_F(Relations, ChangesAreAnnouncedToTheModuleHook) {
    double x = 4;
    QalixValueRecord rec{};
    rec.rows = 1;
    rec.cols = 1;
    rec.data = &x;
    host.clearRecords();
    ASSERT_EQ(QalixSetValue(e(), "a", &rec), 0);
    EXPECT_EQ(host.printedText(), "");

    ASSERT_EQ(::setenv("NUMORA_MODULE_PATH", NUMORA_TEST_MODULE_DIR, 1), 0);
    run("_loaddll tm_hook");
    ::unsetenv("NUMORA_MODULE_PATH");
    run("b := a + 1;");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* announced;
    } cases[] = {
        {"host store", [&] { ASSERT_EQ(QalixSetValue(e(), "a", &rec), 0); }, "ddechanged a\r\n"},
        {"host store of a target", [&] { ASSERT_EQ(QalixSetValue(e(), "q", &rec), 0); }, "ddechanged q\r\n"},
        {"assignment a relation reads", [&] { run("a = 7;"); }, "ddechanged a\r\n"},
        // While relations exist every assignment to a workspace variable is announced.
        {"assignment nothing reads", [&] { run("z = 7;"); }, "ddechanged z\r\n"},
    };
    for (const Case& c : cases) {
        host.clearRecords();
        c.change();
        // The changed variable is announced last, after any a relation recomputed for it.
        const std::string printed = host.printedText();
        const std::string last(c.announced);
        ASSERT_GE(printed.size(), last.size()) << c.what;
        EXPECT_EQ(printed.substr(printed.size() - last.size()), last) << c.what;
    }
    EXPECT_EQ(value("b"), 8);
}

// Statements that store a workspace variable without an assignment of the workspace's own
// are stores all the same: each pass of a for loop stores its variable, load stores what it
// reads, and a function stores a variable it declares global. The relation of the variable
// stored ends and the relations reading it follow, as after an assignment; a function's own
// variable of the same name is no workspace variable.
TEST(RelationsFollowEveryStore, LoopsLoadsAndDeclaredGlobals) {
    MFileFolder folder("numora_relation_stores_");
    folder.write("setglob.m", "function setglob(v)\nglobal g\ng = v;\n");
    folder.write("bumpglob.m", "function bumpglob()\nglobal g\ng += 1;\ng(1) = g(1) * 2;\n");
    folder.write("swapglob.m", "function swapglob()\nglobal g\n[g, n] = size([1 2 3]);\n");
    folder.write("ownb.m", "function r = ownb(x)\nb = x;\nr = b;\n");
    const std::string mat = (folder.dir / "ab.mat").string();
    const TextRow rows[] = {
        {"relations reading a loop's variable follow each pass",
         {{"a = 2; k = 0; c := a * k; b := k + 1;", 0}, {"s = 0; for k = 1:3, s = s + c; end", 0}},
         {{"s", 12}, {"c", 6}, {"b", 4}},
         {{"c", "a * k"}, {"b", "k + 1"}}},
        {"a loop over a relation's target ends the relation",
         {{"a = 1; k := a + 1; m := k * 10;", 0}, {"for k = 5:6, end", 0}, {"a = 9;", 0}},
         {{"k", 6}, {"m", 60}},
         {{"m", "k * 10"}}},
        {"a relation that fails in a pass stops the loop",
         {{"v = [1 2]; k = 1; w := v(k);", 0},
          {"for k = 1:3, last = k; end", errorIndexOutOfRange},
          {"kw = k * 10 + w; k = 1;", 0}},
         {{"last", 2}, {"kw", 32}, {"w", 1}},
         {{"w", "v(k)"}}},
        {"a variable read from a file",
         {{"a = 1; b := a + 1; save " + mat + " a", 0}, {"a = 4;", 0}, {"load " + mat, 0}},
         {{"a", 1}, {"b", 2}},
         {{"b", "a + 1"}}},
        {"a loaded variable that had a relation",
         {{"a = 1; save " + mat + " a", 0}, {"x = 3; a := x * 2;", 0}, {"load " + mat, 0}, {"x = 5;", 0}},
         {{"a", 1}},
         {}},
        {"a declared global stored in a function",
         {{folder.searchPath() + " global g; g = 1; b := g + 1;", 0}, {"setglob(5);", 0}},
         {{"g", 5}, {"b", 6}},
         {{"b", "g + 1"}}},
        {"a declared global changed in place in a function",
         {{folder.searchPath() + " global g; g = 1; b := g + 1;", 0}, {"bumpglob;", 0}},
         {{"g", 4}, {"b", 5}},
         {{"b", "g + 1"}}},
        {"a declared global a function's return list stores",
         {{folder.searchPath() + " global g; g = 0; b := g * 10;", 0}, {"swapglob;", 0}},
         {{"g", 1}, {"b", 10}},
         {{"b", "g * 10"}}},
        {"a declared global whose relation a function's store ends",
         {{folder.searchPath() + " global g; a = 1; g := a + 1;", 0}, {"setglob(7); a = 3;", 0}},
         {{"g", 7}},
         {}},
        {"a function's own variable of a target's name",
         {{folder.searchPath() + " a = 1; b := a + 1;", 0}, {"r = ownb(9); a = 2;", 0}},
         {{"r", 9}, {"b", 3}},
         {{"b", "a + 1"}}},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EngineHost host;
        runTextRow(host, row);
    }
}

// A relation follows every name its expression read as a variable when it ran, however the
// variable came to exist (typed, by eval, a script or load, before the definition in its own
// text or after it); a store that fails leaves the target's relation as it was; and a
// relation whose expression defines its own target anew ends equal to the relation in force.
TEST(RelationsFollowNamesAsTheyRead, VariablesNamedLikeFunctionsAndFailedStores) {
    MFileFolder folder("numora_relation_names_");
    folder.write("ff.m", "function y = ff(x)\ny = x + 100;\n");
    folder.write("setff.m", "ff = [10 20 30];\n");
    const std::string path = folder.searchPath() + " ";
    const std::string mat = (folder.dir / "ff.mat").string();
    const TextRow rows[] = {
        {"a function file's name stored after the definition",
         {{path + "a = 2; b := ff(a);", 0}, {"ff = [10 20 30];", 0}, {"a = 2;", 0}, {"ff = [1 2 3];", 0}},
         {{"b", 2}},
         {{"b", "ff(a)"}}},
        {"a built-in's name stored after the definition",
         {{"a = 2; b := sin(a);", 0}, {"sin = [10 20 30];", 0}, {"a = 2;", 0}, {"sin = [1 2 3];", 0}},
         {{"b", 2}},
         {{"b", "sin(a)"}}},
        {"stored by eval before the definition in its text",
         {{path + "a = 2; eval('ff = [10 20 30];'); b := ff(a);", 0}, {"ff = [1 2 3];", 0}},
         {{"b", 2}},
         {{"b", "ff(a)"}}},
        {"stored by a script before the definition in its text",
         {{path + "a = 2; setff; b := ff(a);", 0}, {"ff = [1 2 3];", 0}},
         {{"b", 2}},
         {{"b", "ff(a)"}}},
        {"loaded before the definition in its text",
         {{path + "ff = [10 20 30]; save " + mat + " ff; clear ff", 0},
          {"a = 2; load " + mat + "; b := ff(a);", 0},
          {"ff = [1 2 3];", 0}},
         {{"b", 2}},
         {{"b", "ff(a)"}}},
        {"a failed store",
         {{"p = 1; a := p + 1;", 0}, {"a = zz9;", errorUndefinedVariable}, {"p = 5;", 0}},
         {{"a", 6}},
         {{"a", "p + 1"}}},
        {"a failed element store",
         {{"p = 1; a := p + 1;", 0}, {"a(2) = zz9;", errorUndefinedVariable}, {"p = 5;", 0}},
         {{"a", 6}},
         {{"a", "p + 1"}}},
        {"a failed store by eval",
         {{"p = 1; a := p + 1;", 0}, {"eval('a = zz9;');", errorUndefinedVariable}, {"p = 5;", 0}},
         {{"a", 6}},
         {{"a", "p + 1"}}},
        {"a relation that defines its target anew",
         {{"a = 1; b := a + eval('b := a + 2; 7');", 0}, {"a = 4;", 0}},
         {{"b", 6}},
         {{"b", "a + 2"}}},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EngineHost host;
        runTextRow(host, row);
    }
}

// A relation follows every name its expression reads, also one it read as a function, a
// built-in or a constant: once a variable of that name is stored, however it comes to exist
// (typed, later in the same text, in a loop, by eval, a script, load, a function's global, a
// global declared at the command level, a host's store), the relation is computed again reading
// the variable, and follows its later changes. A statement whose own evaluation defines its target anew ends equal to
// the relation that definition made. After each row every target equals its expression as it reads now.
TEST(RelationsFollowNamesAsTheyRead, NamesThatComeToMeanVariables) {
    MFileFolder folder("numora_relation_later_names_");
    folder.write("ff.m", "function y = ff(x)\ny = x + 100;\n");
    folder.write("setff.m", "ff = [4 5 6];\n");
    folder.write("globpi.m", "function globpi()\nglobal pi\npi = 3;\n");
    const std::string mat = (folder.dir / "later.mat").string();
    const std::string path = folder.searchPath() + " ";
    struct Step {
        std::string text;            // a line to evaluate, or, with host, none
        const char* host = nullptr;  // a host's store of this name
        Values stored = {};          // its elements, one row
    };
    const struct Row {
        const char* what;
        std::vector<Step> steps;
        const char* target;
        double before, after;  // the target after the first step and at the end
        const char* expression;
    } rows[] = {
        {"typed, then changed in place",
         {{path + "a = 2; d := ff(a);"}, {"ff = [4 5 6];"}, {"ff(2) = 50;"}},
         "d",
         102,
         50,
         "ff(a)"},
        {"later in the same text", {{path + "a = 2; d := ff(a); ff = [4 5 6];"}}, "d", 5, 5, "ff(a)"},
        {"by a loop's passes", {{"x = 1; e := x * pi; for k = 1:2, pi = k + 2; end"}}, "e", 4, 4, "x * pi"},
        {"by eval", {{path + "a = 2; d := ff(a);"}, {"eval('ff = [4 5 6];');"}}, "d", 102, 5, "ff(a)"},
        {"by a script", {{path + "a = 2; d := ff(a);"}, {"setff;"}}, "d", 102, 5, "ff(a)"},
        {"by load",
         {{path + "ff = [4 5 6]; save " + mat + " ff; clear ff; a = 2; d := ff(a);"}, {"load " + mat}},
         "d",
         102,
         5,
         "ff(a)"},
        {"a host's store", {{path + "a = 2; d := ff(a);"}, {"", "ff", {4, 5, 6}}}, "d", 102, 5, "ff(a)"},
        {"no variable read", {{path + "d := ff(2);"}, {"ff = [4 5 6];"}}, "d", 102, 5, "ff(2)"},
        {"no variable read, by a host's store", {{path + "d := ff(2);"}, {"", "ff", {4, 5, 6}}}, "d", 102, 5, "ff(2)"},
        {"a constant", {{"x = 1; d := x * pi;"}, {"pi = 3;"}}, "d", M_PI, 3, "x * pi"},
        {"a function's global", {{path + "x = 1; d := x * pi;"}, {"globpi;"}}, "d", M_PI, 3, "x * pi"},
        {"a constant, by a host's store", {{"x = 1; d := x * pi;"}, {"", "pi", {3}}}, "d", M_PI, 3, "x * pi"},
        {"the imaginary unit", {{"x = 1; d := abs(x * i);"}, {"i = 7;"}}, "d", 1, 7, "abs(x * i)"},
        {"a global declared at the command level", {{"d := length(pi);"}, {"global pi"}}, "d", 1, 0, "length(pi)"},
        {"a built-in", {{"x = 1; e := x + sin(1);"}, {"sin = [5 6];"}}, "e", 1 + std::sin(1.0), 6, "x + sin(1)"},
        {"a built-in, by a host's store",
         {{"x = 1; e := x + sin(1);"}, {"", "sin", {5, 6}}},
         "e",
         1 + std::sin(1.0),
         6,
         "x + sin(1)"},
        {"a statement whose evaluation defines its target anew",
         {{"a = 1; b := a + eval('b := a + 2; 7');"}, {"a = 4;"}},
         "b",
         3,
         6,
         "a + 2"},
        {"the same through eval",
         {{"a = 1; eval('b := a + eval(''b := a + 2; 7'');');"}, {"a = 4;"}},
         "b",
         3,
         6,
         "a + 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EngineHost host;
        for (const Step& step : row.steps) {
            if (step.host != nullptr)
                EXPECT_EQ(host.setReal(step.host, 1, int(step.stored.size()), step.stored), 0) << step.host;
            else
                EXPECT_EQ(host.evaluate(step.text), 0) << step.text << "\n" << host.errorText();
            if (&step == &row.steps.front()) {
                const Values first = host.elementsOf(host.record(row.target));
                EXPECT_TRUE(first.size() == 1 && std::fabs(first[0] - row.before) < 1e-12) << first.size();
            }
        }
        EXPECT_EQ(host.elementsOf(host.record(row.target)), Values{row.after});
        EXPECT_EQ(host.evaluate(std::string("fresh__ = ") + row.expression + ";"), 0) << host.errorText();
        EXPECT_EQ(host.elementsOf(host.record("fresh__")), Values{row.after}) << row.expression;
    }
}

// A relation statement shows its target once, with the value the target holds when the
// statement ends, also when its own evaluation defines the target anew, stores it plainly or
// stores an input through eval; the listing then holds the relation in force. So wherever
// the statement runs: typed after the line storing its input, in one text with it, in a
// script, in a script called from a function, and through eval at the command level and in
// a function.
TEST(RelationStatementDisplays, ShowTheValueTheTargetEndsWith) {
    const struct Row {
        const char* what;
        const char* statement;
        const char* shown;  // its display, as the engine formats it
        Values b;           // the target afterwards
        double a;           // its input afterwards
    } rows[] = {
        {"its evaluation defines its target anew", "b := a + eval('b := a + 2; 7;')", "b =\r\n      3\r\n\r\n", {3}, 1},
        {"its evaluation stores its target", "b := [a eval('b = 5;') 7]", "b =\r\n      1    7\r\n\r\n", {1, 7}, 1},
        {"its evaluation stores its input", "b := [a eval('a = 4;') 7]", "b =\r\n      4    7\r\n\r\n", {4, 7}, 4},
    };
    const std::string setInput = "a = 1;";
    const struct Place {
        const char* what;
        std::function<std::vector<std::string>(const std::string&)> lines;
    } places[] = {
        {"typed",
         [&](const std::string& s) {
             return std::vector<std::string>{setInput, s};
         }},
        {"one text", [&](const std::string& s) { return std::vector<std::string>{setInput + " " + s}; }},
        {"a script", [&](const std::string&) { return std::vector<std::string>{"relscript"}; }},
        {"a script called from a function",
         [&](const std::string&) { return std::vector<std::string>{"r = relcall();"}; }},
        {"eval",
         [&](const std::string& s) {
             return std::vector<std::string>{setInput + " eval('" + doubledQuotes(s) + "');"};
         }},
        {"eval in a function",
         [&](const std::string& s) {
             return std::vector<std::string>{setInput + " r = releval('" + doubledQuotes(s) + "');"};
         }},
    };
    for (const Row& row : rows) {
        MFileFolder folder("numora_relation_displays_");
        folder.write("relscript.m", (setInput + "\n" + row.statement + "\n").c_str());
        folder.write("relcall.m", "function r = relcall()\nrelscript;\nr = 1;\n");
        folder.write("releval.m", "function r = releval(s)\neval(s);\nr = 1;\n");
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(row.what) + ", " + place.what);
            EngineHost host;
            ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
            QalixSetOption(host.engine(), QalixNamedFlag, reinterpret_cast<intptr_t>("EnginePrint"), "1");
            host.clearRecords();
            for (const std::string& line : place.lines(row.statement))
                ASSERT_EQ(host.evaluate(line), 0) << line << "\n" << host.errorText();
            // What the statement showed, from its display on (a typed line's echo heads it).
            const std::string shown = host.printedText();
            EXPECT_EQ(shown.substr(std::min(shown.find("b =\r\n"), shown.size())), row.shown) << shown;
            EXPECT_EQ(host.elementsOf(host.record("b")), row.b);
            EXPECT_EQ(host.elementsOf(host.record("a")), Values{row.a});
            host.clearRecords();
            ASSERT_EQ(host.evaluate("_list(0)"), 0) << host.errorText();
            EXPECT_EQ(host.printedText(), "Your relations are :\r\nLevel 1 : b := a \r\n \r\n");
        }
    }
}

// A relation's code, like a compiled function's, calls a function by its name: once clear or
// _lcompile has removed the function it was compiled against, the call goes to the function
// the name names now, loaded from its file as the same call typed now would be; with no
// function of that name left the recomputation fails and its target keeps its value, and a
// variable of that name stored since is what the call reads (ff(3) of [7 8 9]).
TEST(RelationsCallFunctionsAsNamedNow, ClearedAndRecompiledFunctions) {
    struct Step {
        const char* file;  // null: text is a line to evaluate
        const char* text;  // a file's new text; null removes the file
        int error = 0;
    };
    const char* const plusOne = "function r = ff(x)\nr = x + 1;\n";
    const char* const plusFifty = "function r = ff(x)\nr = x + 50;\n";
    const struct Row {
        const char* name;
        std::vector<Step> steps;
        double b;
        double q;  // gg(1) last, NaN when not called
    } rows[] = {
        {"clear of the function after its file changed",
         {{"ff.m", plusOne},
          {nullptr, "a = 1; b := ff(a); q = gg(1);"},
          {"ff.m", plusFifty},
          {nullptr, "clear ff"},
          {nullptr, "a = 3; q = gg(1);"}},
         53,
         51},
        {"clear functions",
         {{"ff.m", plusOne},
          {nullptr, "a = 1; b := ff(a); q = gg(1);"},
          {"ff.m", plusFifty},
          {nullptr, "clear functions"},
          {nullptr, "a = 3; q = gg(1);"}},
         53,
         51},
        {"the function compiled again from a collection",
         {{"ff.m", plusOne},
          {"ffx.l", "function r = ff(x)\nr = x + 1000;\n"},
          {nullptr, "a = 1; b := ff(a); q = gg(1);"},
          {nullptr, "_lcompile ffx"},
          {nullptr, "a = 3; q = gg(1);"}},
         1003,
         1001},
        {"no function of the name left",
         {{"ff.m", plusOne},
          {nullptr, "a = 1; b := ff(a);"},
          {"ff.m", nullptr},
          {nullptr, "clear ff"},
          {nullptr, "a = 3;", errorUndefinedVariableOrFunction}},
         2,
         std::nan("")},
        {"the name made a variable",
         {{"ff.m", plusOne},
          {nullptr, "a = 1; b := ff(a);"},
          {nullptr, "clear ff; ff = [7 8 9];"},
          {nullptr, "a = 3;"}},
         9,
         std::nan("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MFileFolder folder("numora_relation_callees_");
        folder.write("gg.m", "function r = gg(x)\nr = ff(x);\n");
        EngineHost host;
        bool onPath = false;
        for (const Step& step : row.steps) {
            // The path is taken once the first files are there (it is scanned when set).
            if (step.file == nullptr && !onPath) {
                ASSERT_EQ(host.evaluate(folder.searchPath()), 0) << host.errorText();
                onPath = true;
            }
            if (step.file != nullptr) {
                if (step.text != nullptr)
                    folder.write(step.file, step.text);
                else
                    std::filesystem::remove(folder.dir / step.file);
                continue;
            }
            EXPECT_EQ(host.evaluate(step.text), step.error) << step.text << "\n" << host.errorText();
        }
        EXPECT_EQ(host.elementsOf(host.record("b")), Values{row.b});
        if (!std::isnan(row.q)) {
            EXPECT_EQ(host.elementsOf(host.record("q")), Values{row.q});
        }
        std::vector<char> names(QALIX_NAME_LIST_BYTES, 'x');
        ASSERT_EQ(QalixGetValue(host.engine(), QalixInfoRelations, nullptr, names.data()), 0);
        EXPECT_EQ(std::string(names.data()), "b");
    }
}
