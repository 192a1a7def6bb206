// The short ways a scalar loop takes: a real scalar assigned into a variable
// holding a real scalar of its own is copied into its array, released scalar
// temporaries wait on a shelf with their array, and the value record's name is
// copied only when it changed. Each must leave every value, class and record
// exactly as the general path leaves them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/DatumStack.h"
#include "engine/core/QalixProgram.h"
#include "engine/support/EngineHost.h"

namespace {

namespace fs = std::filesystem;

class ScalarPaths : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("numora_scalar_paths_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        write("bumparg.m", "function y = bumparg(x)\nx = x + 1;\ny = x;\n");
        write("keeparg.m", "function y = keeparg(x)\ny = 5;\nx = y * 2;\n");
        ASSERT_EQ(host.evaluate("_NUMOPATH = '" + dir.string() + "';"), 0) << host.errorText();
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const char* name, const char* text) { std::ofstream(dir / name, std::ios::binary) << text; }
    QalixValueRecord record(const char* name) {
        QalixValueRecord rec{};
        EXPECT_EQ(host.getRecord(name, &rec), 0) << name;
        return rec;
    }
    double value(const char* name) {
        std::vector<double> d = host.elementsOf(record(name));
        return d.empty() ? -999.0 : d[0];
    }
    // The record's whole name field: the name, then zeros to the end.
    static void expectName(const QalixValueRecord& rec, const std::string& name) {
        char expected[sizeof rec.name] = {};
        std::memcpy(expected, name.data(), name.size());
        EXPECT_EQ(std::memcmp(rec.name, expected, sizeof expected), 0) << "name \"" << rec.name << "\"";
    }

    EngineHost host;
    fs::path dir;
};

TEST_F(ScalarPaths, AssignmentOfScalarsKeepsValuesClassesAndSharing) {
    struct Case {
        const char* text;
        const char* name;
        double value;
        int type;
    };
    const Case cases[] = {
        {"x = 5; x = 'a';", "x", 97.0, QalixTypeString},
        {"x = 'a'; x = 5;", "x", 5.0, QalixTypeReal},
        {"x = 1; x = 2i;", "x", 0.0, QalixTypeComplex},
        {"a = 1; b = a; a = 2;", "b", 1.0, QalixTypeReal},
        {"a = 1; b = a; b = 3;", "a", 1.0, QalixTypeReal},
        {"s = 0; for k = 1:3, s = s + k*2; t = s; end; s = 1;", "t", 12.0, QalixTypeReal},
        {"v = 3; for k = v, v = 9; end", "k", 3.0, QalixTypeReal},
        {"a = 1; r = bumparg(a);", "a", 1.0, QalixTypeReal},
        {"a = 1; r = bumparg(a);", "r", 2.0, QalixTypeReal},
        {"a = 4; r = keeparg(a);", "a", 4.0, QalixTypeReal},
        // A shelved temporary that was a string comes back as a plain real scalar.
        {"c = 0; c = 'a' + 1; d = 2 * 3;", "d", 6.0, QalixTypeReal},
        {"c = 0; c = 'a' + 1; d = 2 * 3;", "c", 98.0, QalixTypeString},
        // Arithmetic on a variable holding a character keeps the string flag too.
        {"c = 'a'; x = 0; x = c + 1;", "x", 98.0, QalixTypeString},
        {"x = 'ab'; x = 1 + 2;", "x", 3.0, QalixTypeReal},
        {"x = 5; x = x * 2 - 1;", "x", 9.0, QalixTypeReal},
        {"y = 2; y = y ^ 3;", "y", 8.0, QalixTypeReal},
        {"y = -4; y = y .^ 0.5;", "y", 0.0, QalixTypeComplex},
        // A variable or output holding nothing yet takes the scalar too.
        {"z = 2 + 3;", "z", 5.0, QalixTypeReal},
        {"c = 'a'; w = c + 0;", "w", 97.0, QalixTypeString},
        {"a = 4; r = keeparg(a);", "r", 5.0, QalixTypeReal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EngineHost fresh;
        ASSERT_EQ(fresh.evaluate("_NUMOPATH = '" + dir.string() + "';"), 0) << fresh.errorText();
        ASSERT_EQ(fresh.evaluate(c.text), 0) << fresh.errorText();
        QalixValueRecord rec{};
        ASSERT_EQ(fresh.getRecord(c.name, &rec), 0);
        EXPECT_EQ(rec.type, c.type);
        EXPECT_EQ(rec.rows, 1);
        EXPECT_EQ(rec.cols, 1);
        if (c.type != QalixTypeComplex) {
            const std::vector<double> d = fresh.elementsOf(rec);
            ASSERT_FALSE(d.empty());
            EXPECT_EQ(d[0], c.value);
        }
    }
}

TEST_F(ScalarPaths, ShelfStaysBoundedAndLoopsStayExact) {
    ASSERT_EQ(host.evaluate("s = 0; for k = 1:20000, s = s + k*2; u = -s / 4; end"), 0) << host.errorText();
    EXPECT_EQ(value("s"), 20000.0 * 20001.0);
    EXPECT_EQ(value("u"), -20000.0 * 20001.0 / 4);
    EXPECT_LE(host.engine()->cellPool->shelvedScalars(), DatumStack::scalarLimit);
    EXPECT_GT(host.engine()->cellPool->shelvedScalars(), 0);
}

TEST_F(ScalarPaths, RecordNameFollowsEveryAssignment) {
    const std::string longName(60, 'q');
    struct Case {
        std::vector<std::string> lines;
        std::string name;
        std::vector<double> values;  // the record's elements
        int type = QalixTypeReal;
    };
    const Case cases[] = {
        {{"abcd = 1; abc = 2;"}, "abc", {2}},
        {{"abc = 1; abcd = 2;"}, "abcd", {2}},
        {{"abc = 1; abc = 2;"}, "abc", {2}},
        {{"abc = 1; abd = 2;"}, "abd", {2}},
        // A printed value empties the name; the next silent assignment writes it again.
        {{"abc = 1;", "abc = 2", "abc = 3;"}, "abc", {3}},
        {{longName + " = 1; " + longName + " = 2;"}, longName.substr(0, 50), {2}},
        {{longName + " = 1; q = 2;"}, "q", {2}},
        // The record is the last statement's, whatever the statements before it were.
        {{"x = 0; y = 0; for k = 1:3, x = k; y = k * 2; end"}, "y", {6}},
        {{"x = 0; y = 0; for k = 1:3, y = k * 2; x = [k k]; end"}, "x", {3, 3}},
        {{"x = 0; y = 0; for k = 1:3, y = k * 2; x = k; end, z = [y y];"}, "z", {6, 6}},
        {{"c = 'a'; x = 0; y = 0; for k = 1:2, y = k; x = c + k; end"}, "x", {99}, QalixTypeString},
        // Showing a variable describes it by its name.
        {{"x = 0; for k = 1:3, x = k + 1; end, x"}, "x", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        for (const std::string& line : c.lines) ASSERT_EQ(host.evaluate(line), 0) << host.errorText();
        expectName(host.lastRecord, c.name);
        EXPECT_EQ(host.lastRecord.type, c.type);
        EXPECT_EQ(host.elementsOf(host.lastRecord), c.values);
    }
    // A shown assignment after a silent one in a loop: every pass shows its value.
    host.clearRecords();
    ASSERT_EQ(host.evaluate("x = 0; y = 0; for k = 1:2, y = k * 3; x = k + 1, end"), 0) << host.errorText();
    std::vector<std::string> shown;
    for (const auto& p : host.printed)
        if (p.hasRecord && !p.data.empty())
            shown.push_back(std::string(p.record.name) + "=" + std::to_string(int(p.data[0])));
    EXPECT_EQ(shown, (std::vector<std::string>{"x=2", "x=3"}));
}

// A print callback may write into the record it is given; the next assignment's
// record must not keep what it wrote.
int scribble(int, QalixValueRecord* rec, const char*, void*) {
    if (rec != nullptr) std::memcpy(rec->name, "zz\0zzzz", 7);
    return 0;
}

TEST_F(ScalarPaths, RecordNameIsWrittenAgainAfterAPrintCallback) {
    ASSERT_EQ(host.evaluate("abc = 1;"), 0) << host.errorText();
    QalixSetCallBack(host.engine(), QalixPrint, nullptr, reinterpret_cast<void*>(&scribble));
    ASSERT_EQ(host.evaluate("abc = 2"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("abc = 3;"), 0) << host.errorText();
    expectName(host.lastRecord, "abc");
    ASSERT_EQ(host.evaluate("disp(abc)"), 0) << host.errorText();
    ASSERT_EQ(host.evaluate("abc = 4;"), 0) << host.errorText();
    expectName(host.lastRecord, "abc");
    EXPECT_EQ(host.lastRecord.data[0], 4.0);
}

}  // namespace
