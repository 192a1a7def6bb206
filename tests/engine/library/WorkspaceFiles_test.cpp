// save and load: the MAT record layout byte for byte, round trips of every value kind,
// files checked by an independent reader (SciPy) in both directions, the text form,
// switches and default names, refused records, and seeded random damage to valid files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/ScratchDirectory.h"

using namespace builtin_checks;

namespace {

std::string word(int32_t v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[size_t(k)] = char(uint32_t(v) >> (8 * k));
    return s;
}

// One MAT record as a level-4 writer lays it out.
std::string record(int32_t type, int32_t rows, int32_t cols, int32_t imaginary, const std::string& name,
                   const std::vector<double>& data) {
    std::string r = word(type) + word(rows) + word(cols) + word(imaginary) + word(int32_t(name.size() + 1)) + name;
    r += '\0';
    for (double x : data) r += dbl(x);
    return r;
}

std::string number(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return buf;
}

// A variable as the reader script prints it: name, kind, rows, columns, then the elements
// in column order (complex: real and imaginary part of each).
std::string line(const std::string& name, const Value& v) {
    const char* kind = v.type == C ? "complex" : v.type == S ? "text" : "real";
    std::string s = name + " " + kind + " " + std::to_string(v.rows) + " " + std::to_string(v.cols);
    for (double x : v.data) s += " " + number(x);
    return s + "\n";
}

const char readerScript[] = R"(import sys
import numpy as np
import scipy.io
d = scipy.io.loadmat(sys.argv[1], chars_as_strings=False)
def num(x):
    return '%.17g' % x
for k in sorted(n for n in d if not n.startswith('__')):
    v = d[k]
    if v.dtype.kind == 'U':
        codes = [float(ord(c)) for c in v.flatten(order='F')]
        kind, vals = 'text', codes
    elif v.dtype.kind == 'c':
        kind = 'complex'
        vals = []
        for z in v.flatten(order='F'):
            vals += [z.real, z.imag]
    else:
        kind, vals = 'real', list(v.astype(float).flatten(order='F'))
    print(' '.join([k, kind, str(v.shape[0]), str(v.shape[1])] + [num(x) for x in vals]))
)";

const char writerScript[] = R"(import sys
import numpy as np
import scipy.io
scipy.io.savemat(sys.argv[1], {
    'M': np.array([[1.5, -2.0], [3.25, 4e-300], [5.0, 6.0e300]]),
    'Z': np.array([[1 + 2j, -3.5j, 7.0 + 0j]]),
    'T': np.array(['Hello, world']),
    'E': np.zeros((0, 0)),
    'v': np.arange(5.0),
}, format='4')
)";

class WorkspaceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run(host, {"A = [1 2 3; 4 5 6]", "z = [1+2i, 3-4i; -5i, 6]", "s = 'Text, with \"quotes\"'", "e = []",
                             "w = [NaN, inf, -inf, 1e-300, -0.5]", "c = 3-2i"}),
                  "");
    }
    int evaluate(const std::string& text) { return host.evaluate(text); }

    ScratchDirectory dir;
    EngineHost host;
};

TEST_F(WorkspaceFiles, RecordLayoutByteForByte) {
    ASSERT_EQ(evaluate("save one.mat A"), 0);
    EXPECT_EQ(ScratchDirectory::read("one.mat"), record(0, 2, 3, 0, "A", {1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(ScratchDirectory::read("one.mat").size(), 70u);

    ASSERT_EQ(evaluate("save two.mat c s e"), 0);
    std::vector<double> codes;
    for (char ch : std::string("Text, with \"quotes\"")) codes.push_back(double((unsigned char)ch));
    EXPECT_EQ(ScratchDirectory::read("two.mat"), record(0, 1, 1, 1, "c", {3, -2}) +
                                                     record(1, 1, int32_t(codes.size()), 0, "s", codes) +
                                                     record(0, 0, 0, 0, "e", {}));
}

TEST_F(WorkspaceFiles, EveryValueKindComesBack) {
    const char* names[] = {"A", "z", "s", "e", "w", "c"};
    std::vector<Value> before;
    for (const char* n : names) before.push_back(valueOf(host, n));
    ASSERT_EQ(evaluate("save"), 0);
    ASSERT_TRUE(std::filesystem::exists("numora.mat"));
    ASSERT_EQ(run(host, {"A = 0", "z = 0", "s = 0", "e = 0", "w = 0", "c = 0"}), "");
    ASSERT_EQ(evaluate("load numora.mat"), 0);
    for (size_t k = 0; k < before.size(); ++k) {
        const Value after = valueOf(host, names[k]);
        EXPECT_EQ(after.type, before[k].type) << names[k];
        EXPECT_EQ(after.rows, before[k].rows) << names[k];
        EXPECT_EQ(after.cols, before[k].cols) << names[k];
        EXPECT_TRUE(near(after.data, before[k].data, 0)) << names[k];
    }
}

TEST_F(WorkspaceFiles, AnIndependentReaderSeesTheSameVariables) {
    ASSERT_EQ(evaluate("save out.mat A z s e w c"), 0);
    ScratchDirectory::write("reader.py", readerScript);
    int status = -1;
    const std::string seen = ScratchDirectory::capture("/usr/bin/python3 reader.py out.mat", &status);
    ASSERT_EQ(status, 0) << seen;
    std::string expected;
    for (const char* n : {"A", "c", "e", "s", "w", "z"}) {
        Value v = valueOf(host, n);
        if (v.type == E) v.type = R;
        expected += line(n, v);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(WorkspaceFiles, FilesOfAnIndependentWriterLoad) {
    ScratchDirectory::write("writer.py", writerScript);
    int status = -1;
    const std::string said = ScratchDirectory::capture("/usr/bin/python3 writer.py theirs.mat", &status);
    ASSERT_EQ(status, 0) << said;
    ASSERT_EQ(evaluate("load theirs.mat"), 0) << host.errorText();
    EXPECT_TRUE(matches(valueOf(host, "M"), {R, 3, 2, {1.5, 3.25, 5, -2, 4e-300, 6e300}}));
    EXPECT_TRUE(matches(valueOf(host, "Z"), {C, 1, 3, {1, 2, 0, -3.5, 7, 0}}));
    std::vector<double> codes;
    for (char ch : std::string("Hello, world")) codes.push_back(ch);
    EXPECT_TRUE(matches(valueOf(host, "T"), {S, 1, 12, codes}));
    EXPECT_EQ(valueOf(host, "E").type, E);
    EXPECT_TRUE(matches(valueOf(host, "v"), {R, 1, 5, {0, 1, 2, 3, 4}}));
}

TEST_F(WorkspaceFiles, TextFormWrittenAndRead) {
    ASSERT_EQ(run(host, {"B = [1 2; 3 4]"}), "");
    ASSERT_EQ(evaluate("save plain B /ascii"), 0);
    EXPECT_EQ(ScratchDirectory::read("plain"),
              "     1.0000000e+00     2.0000000e+00\r\n"
              "     3.0000000e+00     4.0000000e+00\r\n");
    ASSERT_EQ(evaluate("save wide.txt w -ascii -double"), 0);
    EXPECT_EQ(ScratchDirectory::read("wide.txt"), std::string(23, ' ') + "NaN" + std::string(23, ' ') + "Inf" +
                                                      std::string(22, ' ') + "-Inf" +
                                                      "    1.000000000000000e-300    -5.000000000000000e-01\r\n");
    // The first word after the name is a switch: nothing is written.
    ASSERT_EQ(evaluate("save empty /ascii B"), 0);
    EXPECT_EQ(ScratchDirectory::read("empty"), "");

    struct Case {
        const char* file;
        const char* text;
        const char* name;
        Expect value;
    };
    const Case cases[] = {
        {"rows.txt", "1 2 3\n4 5\n", "rows", {R, 2, 3, {1, 4, 2, 5, 3, 0}}},
        {"crlf.dat", "  -1.5e2\t+2 x7\r\n\r\n.5 abc 1e-1\r\n", "crlf", {R, 2, 3, {-150, 0.5, 2, 0.1, 7, 0}}},
        {"single.txt", "42", "single", {R, 1, 1, {42}}},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write(c.file, c.text);
        ASSERT_EQ(evaluate(std::string("load ") + c.file), 0) << c.file << host.errorText();
        const Value v = valueOf(host, c.name);
        EXPECT_TRUE(matches(v, c.value)) << c.file << ": " << describe(v);
    }
    // A file whose first byte is a line end is a MAT file, and this one is unreadable.
    ScratchDirectory::write("odd.txt", "\n1 2\n");
    EXPECT_EQ(evaluate("load odd.txt"), errorFileReadWrite);
}

TEST_F(WorkspaceFiles, NonFiniteElementsComeBackFromTheTextForm) {
    // What the writer makes, in both widths, reads back element for element.
    ASSERT_EQ(run(host, {"x = [NaN inf -inf; 1 -2.5 3]"}), "");
    for (const char* line : {"save q1.txt x /ascii", "save q2.txt x /ascii /double"}) {
        ASSERT_EQ(evaluate(line), 0) << line;
    }
    ASSERT_EQ(run(host, {"clear", "load q1.txt", "load q2.txt"}), "");
    for (const char* name : {"q1", "q2"}) {
        const Value v = valueOf(host, name);
        EXPECT_TRUE(matches(v, {R, 2, 3, {notANumber, 1, inf, -2.5, -inf, 3}})) << name << ": " << describe(v);
        EXPECT_TRUE(std::signbit(v.data[4]) && !std::signbit(v.data[2])) << name;
    }

    // The words in any case and with a sign, at a line's start and end; a word that only begins
    // like one, or runs into other text, is skipped as any other text is.
    struct Case {
        const char* file;
        const char* text;
        const char* name;
        Expect value;
    };
    const Case cases[] = {
        {"words.txt",
         "nan 1 -INF\n+inf xnan 5\ninfo NaN\n",
         "words",
         {R, 3, 3, {notANumber, inf, notANumber, 1, 5, 0, -inf, 0, 0}}},
        {"alone.txt", "1 2\r\n-Inf\r\nInf\r\n", "alone", {R, 3, 2, {1, -inf, inf, 2, 0, 0}}},
        {"onlyword.txt", "Inf", "onlyword", {R, 1, 1, {inf}}},
        {"inwords.txt", "infinity nano 4\nNaNs 2\n", "inwords", {R, 2, 1, {4, 2}}},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write(c.file, c.text);
        ASSERT_EQ(evaluate(std::string("load ") + c.file), 0) << c.file << host.errorText();
        const Value v = valueOf(host, c.name);
        EXPECT_TRUE(matches(v, c.value)) << c.file << ": " << describe(v);
    }
}

TEST_F(WorkspaceFiles, NamedLoadKeepsEveryOtherVariable) {
    ASSERT_EQ(evaluate("save both A c"), 0);
    ASSERT_EQ(run(host, {"A = 7", "c = 8"}), "");
    ASSERT_EQ(evaluate("load both c"), 0);
    EXPECT_TRUE(matches(valueOf(host, "A"), {R, 1, 1, {7}}));
    EXPECT_TRUE(matches(valueOf(host, "c"), {C, 1, 1, {3, -2}}));
    // A named load reads only MAT files.
    ScratchDirectory::write("nums.txt", "1 2\n");
    EXPECT_EQ(evaluate("load nums.txt nums"), errorFileReadWrite);
}

// The names in the scratch directory, so a test sees that a failed save left no temporary.
std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// A save that cannot write every name it was given reports the missing name or the failed
// write and leaves the file it names exactly as it was: names are looked up before the file
// is touched, and the records go to a temporary that replaces the file only once all were
// written. Writes fail here past a file size limit, which holds for every user.
TEST_F(WorkspaceFiles, AFailedSaveLeavesTheFileAsItWas) {
    ASSERT_EQ(run(host, {"big = zeros(1, 4000); big(4000) = 1;"}), "");
    const std::string oldBytes = "the user's data\n" + std::string(100, 'k');
    struct Row {
        const char* what;
        const char* command;
        const char* file;  // the file the command names, holding oldBytes before
        int error;
        const char* named;  // a text the error names
        bool limited;       // run under the file size limit
    } rows[] = {
        {"a missing name", "save keep nosuch", "keep.mat", errorUndefinedVariable, "nosuch", false},
        {"a missing name after one that exists", "save keep A nosuch", "keep.mat", errorUndefinedVariable, "nosuch",
         false},
        {"a missing name in the text form", "save f.txt w nosuch /ascii", "f.txt", errorUndefinedVariable, "nosuch",
         false},
        {"a name that is no variable", "save keep A sin", "keep.mat", errorUndefinedVariable, "sin", false},
        {"a named record that cannot be written", "save keep A big", "keep.mat", errorFileReadWrite,
         "keep.mat: ", true},
        {"a workspace that cannot be written", "save keep", "keep.mat", errorFileReadWrite, "keep.mat: ", true},
        {"text that cannot be written", "save f.txt w big /ascii", "f.txt", errorFileReadWrite, "f.txt: ", true},
    };
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDirectory::write(row.file, oldBytes);
        ::chmod(row.file, 0640);
        const std::set<std::string> before = namesIn(dir.path());
        host.clearError();
        int rc;
        if (row.limited) {
            // Past 1000 bytes a write fails (EFBIG) instead of raising the signal.
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old;
            small.rlim_cur = 1000;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            rc = evaluate(row.command);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        } else {
            rc = evaluate(row.command);
        }
        EXPECT_EQ(rc, row.error);
        EXPECT_NE(host.errorText().find(row.named), std::string::npos) << host.errorText();
        EXPECT_EQ(ScratchDirectory::read(row.file), oldBytes);
        struct stat st {};
        ASSERT_EQ(::stat(row.file, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(namesIn(dir.path()), before);
    }
    // A missing name never creates the file either.
    host.clearError();
    EXPECT_EQ(evaluate("save fresh nosuch"), errorUndefinedVariable);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fresh.mat"));
}

// Files a save cannot open: a folder that does not exist, a name that is a directory.
TEST_F(WorkspaceFiles, ASaveThatCannotOpenItsFileChangesNothing) {
    dir.subdirectory("sub.mat");
    const std::set<std::string> before = namesIn(dir.path());
    for (const char* command : {"save nodir/keep A", "save sub A", "save sub.mat"}) {
        SCOPED_TRACE(command);
        host.clearError();
        EXPECT_EQ(evaluate(command), errorOpenFile);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "sub.mat"));
    }
}

// A save that succeeds replaces the file whole, keeps its permissions, and writes through a
// link to the file the link names.
TEST_F(WorkspaceFiles, ASaveReplacesTheFileItNames) {
    ASSERT_EQ(evaluate("save ref A c"), 0) << host.errorText();
    const std::string saved = ScratchDirectory::read("ref.mat");
    ScratchDirectory::write("keep.mat", std::string(5000, 'o'));
    ::chmod("keep.mat", 0600);
    std::filesystem::create_symlink("keep.mat", dir.path() / "link.mat");
    for (const char* command : {"save keep A c", "save link A c"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(evaluate(command), 0) << host.errorText();
        EXPECT_EQ(ScratchDirectory::read("keep.mat"), saved);
        struct stat st {};
        ASSERT_EQ(::stat("keep.mat", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.mat"));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"keep.mat", "link.mat", "ref.mat"}));
        ScratchDirectory::write("keep.mat", "old");
    }
}

TEST_F(WorkspaceFiles, MissingFilesAndSearchPath) {
    EXPECT_EQ(evaluate("load nothing"), errorOpenFile);
    EXPECT_NE(host.errorText().find("nothing.mat: "), std::string::npos);
    // A bare name is found in the _NUMOPATH directories, case-blind.
    const auto sub = dir.subdirectory("data");
    ScratchDirectory::write(sub / "Stored.MAT", record(0, 1, 1, 0, "stored", {9}));
    ASSERT_EQ(run(host, {"_NUMOPATH = '" + sub.string() + "'"}), "");
    ASSERT_EQ(evaluate("load stored.mat"), 0) << host.errorText();
    EXPECT_TRUE(matches(valueOf(host, "stored"), {R, 1, 1, {9}}));
}

TEST_F(WorkspaceFiles, RecordsOnlyEverGiveValuesToVariableNames) {
    QalixProgram* engine = host.engine();
    const SymbolEntry* sinEntry = engine->globalTable->find("sin", 0);
    ASSERT_NE(sinEntry, nullptr);
    const int sinKind = sinEntry->kind;
    const int before = engine->globalTable->count();
    ASSERT_EQ(run(host, {"_NUMOPATH = 'kept'"}), "");
    ScratchDirectory::write("names.mat", record(0, 1, 1, 0, "sin", {1}) + record(0, 1, 1, 0, "_NUMOPATH", {2}) +
                                             record(0, 1, 1, 0, "if", {3}) + record(0, 1, 1, 0, "1st", {4}) +
                                             record(0, 1, 1, 0, "ok_1", {5}));
    ASSERT_EQ(evaluate("load names"), 0) << host.errorText();
    // A built-in's name loaded is a variable beside the built-in, which the name means
    // again once the variable is cleared; a keyword's name is refused.
    EXPECT_EQ(engine->globalTable->find("sin", 0)->kind, SymbolEntry::DARRAY);
    EXPECT_EQ(valueOf(host, "_NUMOPATH").type, S);
    EXPECT_EQ(engine->globalTable->find("1st", 1), nullptr);
    EXPECT_EQ(engine->globalTable->find("if", 0)->kind, SymbolEntry::IF);
    EXPECT_TRUE(matches(valueOf(host, "ok_1"), {R, 1, 1, {5}}));
    EXPECT_EQ(engine->globalTable->count(), before + 2);
    ASSERT_EQ(run(host, {"y = sin(1)"}), "");
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {1}}));
    ASSERT_EQ(run(host, {"clear sin", "y = sin(0)"}), "");
    EXPECT_EQ(engine->globalTable->find("sin", 0)->kind, sinKind);
    EXPECT_TRUE(matches(valueOf(host, "y"), {R, 1, 1, {0}}));
}

TEST_F(WorkspaceFiles, DamagedRecordsAreRefused) {
    const std::string good = record(0, 1, 1, 0, "g", {1});
    auto withNameBytes = [](int32_t n, const std::string& name) {
        return word(0) + word(1) + word(1) + word(0) + word(n) + name + dbl(1);
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"name length 1", withNameBytes(1, std::string(1, '\0'))},
        {"name length 53", withNameBytes(53, std::string(52, 'n') + '\0')},
        {"name without its zero", withNameBytes(3, "abc")},
        {"type of a foreign byte order", record(1000, 1, 1, 0, "b", {1})},
        {"negative type", record(-1, 1, 1, 0, "b", {1})},
        {"unknown precision", record(60, 1, 1, 0, "b", {1})},
        {"negative rows", record(0, -1, 1, 0, "b", {1})},
        {"more data than bytes", record(0, 65536, 65536, 0, "b", {1})},
        {"rows x columns past 32 bits", record(0, 0x7fffffff, 0x7fffffff, 0, "b", {1})},
        {"missing imaginary parts", record(0, 1, 1, 1, "b", {1})},
        {"cut header", word(0) + word(1)},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write("bad.mat", good + c.bytes);
        EXPECT_EQ(evaluate("load bad"), errorFileReadWrite) << c.what;
        EXPECT_TRUE(matches(valueOf(host, "g"), {R, 1, 1, {1}})) << c.what;
        EXPECT_EQ(host.engine()->globalTable->find("b", 1), nullptr) << c.what;
    }
}

// Seeded damage: cut files, flipped bytes, huge counts. Each load ends in a clean error or a
// clean load, and the engine goes on working.
TEST_F(WorkspaceFiles, DamagedFilesGiveCleanResults) {
    ASSERT_EQ(evaluate("save valid A z s e c"), 0);
    const std::string valid = ScratchDirectory::read("valid.mat");
    std::mt19937 random(20);
    const int32_t huge[] = {-1, 0x7fffffff, 0x40000000, 65536, 53, 1000};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = valid;
        switch (round % 4) {
        case 0:
            bytes.resize(random() % bytes.size());
            break;
        case 1:
            for (int k = 0, n = 1 + int(random() % 4); k < n; ++k)
                bytes[random() % bytes.size()] ^= char(1 + random() % 255);
            break;
        case 2: {
            const size_t at = (random() % (bytes.size() / 4)) * 4;
            const std::string w = word(huge[random() % 6]);
            bytes.replace(at, 4, w);
            break;
        }
        default:
            bytes.insert(random() % bytes.size(), std::string(1 + random() % 8, char(random())));
        }
        ScratchDirectory::write("fuzz.mat", bytes);
        const int code = evaluate("load fuzz");
        ASSERT_TRUE(code == 0 || code == errorFileReadWrite) << "round " << round << " code " << code;
    }
    ASSERT_EQ(run(host, {"q = 1 + 1"}), "");
    EXPECT_TRUE(matches(valueOf(host, "q"), {R, 1, 1, {2}}));
}

}  // namespace
