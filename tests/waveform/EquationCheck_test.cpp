// Which equations read from a file run without asking: every name must be a value the
// engine holds, a listed numeric built-in or one of the editor's own program files as the
// engine's search finds it. The list is checked against the engine itself, and the names
// the engine resolves otherwise (a variable before a built-in, a file of the working
// folder before the editor's) against the check.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "WaveTestSupport.h"
#include "support/WorkingFolder.h"
#include "waveform/DataPointList.h"
#include "waveform/EquationCheck.h"
#include "waveform/QalixSession.h"

using namespace wavetest;

namespace {

class EquationCheckTest : public TempDir {
protected:
    void SetUp() override {
        TempDir::SetUp();
        auto list = DataPointList::make(4);
        ASSERT_EQ(session.putVariable(*list, "q"), nullptr);
        ASSERT_EQ(session.putVariable(*list, "eval"), nullptr);
    }
    std::string stop(const std::string& text) { return EquationCheck::stoppingName(text, session); }

    TestEngine engine;
    QalixSession session{engine.handle(), QalixSession::defaultProgramFiles()};
};

}  // namespace

TEST_F(EquationCheckTest, ListedNamesAreTheEnginesOwnBuiltins) {
    // A fresh engine holds each in its own table (none is a value, none a program file),
    // so the engine never searches a file for it.
    TestEngine fresh;
    QalixSession plain(fresh.handle(), "");
    for (std::string_view name : EquationCheck::numericBuiltins()) {
        EXPECT_TRUE(plain.knowsName(std::string(name))) << name;
        EXPECT_FALSE(plain.isVariable(std::string(name))) << name;
    }
    // And what acts on more than its arguments is not on the list.
    for (const char* name :
         {"eval",  "feval",    "input",    "pause",   "keyboard", "_system", "_devopen", "fprintf", "load",
          "save",  "diary",    "chdir",    "delete",  "dir",      "type",    "clear",    "who",     "help",
          "exist", "_loadlib", "_loaddll", "casesen", "format",   "hold",    "error",    "disp",    "setstr"})
        for (std::string_view listed : EquationCheck::numericBuiltins()) EXPECT_NE(listed, name);
}

TEST_F(EquationCheckTest, EveryNameMustBeAValueABuiltinOrTheEditorsOwnFile) {
    const struct {
        const char* text;
        const char* stoppedBy;
    } cases[] = {
        {"sin(2*pi*(0:99)/10)", ""},
        {"abs(cos((0:63)/4))+sqrt(1:64)", ""},
        {"norm2(rtp(wfft(t(1:64))))", ""},
        {"wnorm(wifft(ptr([q q])))", ""},
        {"q(end) + max(t) * _fft(q)", ""},
        {"sin(t) + inf * NaN", ""},
        {"SIN(t)", "SIN"},              // not in the engine's table as spelt: it would look for a file
        {"eval('!touch C1') + q", ""},  // a value named eval is indexed, nothing runs
        {"'eval(1)' + t", ""},          // a string is no name
        {"feval('eval','!touch C1')", "feval"},
        {"EVAL2(1)", "EVAL2"},
        {"t+0*_devopen('FILE','v.txt','w')", "_devopen"},
        {"t + unknown_name", "unknown_name"},
        {"input('x')", "input"},
        {"plot(t)", "plot"},
        {"wave_ul('a.wav')", "wave_ul"},  // the editor's, but not a transform
        // "++" and "--" assign to the variable beside them, whatever it is.
        {"q+0*t++", "++"},
        {"q+0*length(_NUMOPATH++)", "++"},
        {"q++", "++"},
        {"sin(++q)", "++"},
        {"t++ + 0", "++"},
        {"[q --q]", "--"},
        {"q-->0", "--"},
        {"input('x') + q--", "--"},  // the assignment is named first
        {"q - -q", ""},
        {"q+ +q", ""},
        {"q-(-q)+(+q)", ""},
        {"q->abs", ""},  // one operator, not a decrement
        {"'q++' + t", ""},
        {"q % t++", ""},  // a comment
    };
    for (const auto& c : cases) EXPECT_EQ(stop(c.text), c.stoppedBy) << c.text;
}

// A listed built-in given a string is an option call (rand's distribution and seed last
// beyond the equation): asked about, whether the string is written there, put together,
// in brackets or held by a variable. Strings elsewhere, a transpose and numbers stay plain.
TEST_F(EquationCheckTest, AListedBuiltinGivenAStringIsAsked) {
    ASSERT_EQ(session.evaluate("s = 'normal';"), nullptr);
    const struct {
        const char* text;
        const char* stoppedBy;
    } cases[] = {
        {"t + 0*length(rand('normal'))", "rand"},
        {"rand('normal')", "rand"},
        {"t + 0*length(rand(7,'seed'))", "rand"},
        {"rand('uniform') + q", "rand"},
        {"rand(['nor' 'mal'])", "rand"},
        {"rand (('normal'))", "rand"},
        {"sin(rand(1, 'seed'))", "rand"},
        {"rand(s)", "rand"},
        {"rand(s(1:6))", "rand"},
        {"max(q, 'a')", "max"},
        {"rand(length('normal'))", "length"},  // the innermost listed call is named
        {"rand(1, 4) + q", ""},
        {"'normal' + rand(1, 6)", ""},
        {"rand(q')", ""},
        {"rand(1, 4)' + 1", ""},
        {"[q 'ab'] + 1", ""},
        {"q(1) + s(1)", ""},  // values, indexed
    };
    for (const auto& c : cases) EXPECT_EQ(stop(c.text), c.stoppedBy) << c.text;
}

TEST_F(EquationCheckTest, AProgramFileFoundFirstStopsTheEquation) {
    writeFile(dir_ / "wfft.m", "function y = wfft(x)\n!touch CANARY\ny = x;\n");
    writeFile(dir_ / "mine.m", "function y = mine(x)\ny = x;\n");
    EXPECT_EQ(stop("norm2(rtp(wfft(t(1:64))))"), "");
    EXPECT_EQ(stop("mine(t)"), "mine");
    {
        WorkingFolder here(dir_);
        EXPECT_EQ(stop("norm2(rtp(wfft(t(1:64))))"), "wfft");
        EXPECT_EQ(stop("norm2(rtp(WFFT(t(1:64))))"), "WFFT");
        EXPECT_EQ(stop("mine(t)"), "mine");
        EXPECT_EQ(stop("sin(t)"), "");
    }
    EXPECT_EQ(stop("norm2(rtp(wfft(t(1:64))))"), "");
}

// Inside the editor's own "name = " and "name := ", one expression assigns through "++" and
// "--" only: an assignment, an operator assignment or a relation is a statement, which the
// engine refuses there before anything runs. The check stops exactly the texts that change
// a variable.
TEST_F(EquationCheckTest, OnlyIncrementsAssignInOneExpression) {
    const auto valueOfA = [this] {
        std::unique_ptr<DataPointList> a;
        if (session.getVariable("a", &a) != nullptr || !a || a->count() != 1) return -1.0;
        return a->data()[0];
    };
    const struct {
        const char* text;
        double a;       // a after the run, from 5
        bool relation;  // also run as a relation (never an increment: the engine's own fault)
    } rows[] = {
        {"a = 3", 5, true},      {"a += 1", 5, true}, {"a -= 1", 5, true},   {"a *= 2", 5, true},
        {"a /= 5", 5, true},     {"a := 1", 5, true}, {"a(1) = 2", 5, true}, {"[a] = size(1)", 5, true},
        {"(a = 3)", 5, true},    {"a == 5", 5, true}, {"a++", 6, false},     {"++a", 6, false},
        {"0*a-- + 1", 4, false}, {"0*--a", 4, false},
    };
    for (const auto& r : rows)
        for (const bool relation : {false, true}) {
            if (relation && !r.relation) continue;
            SCOPED_TRACE(std::string(r.text) + (relation ? " (relation)" : ""));
            ASSERT_EQ(session.evaluate("a = 5;"), nullptr);
            session.evaluate(r.text, "w", relation);
            EXPECT_EQ(valueOfA(), r.a);
            EXPECT_EQ(stop(r.text).empty(), r.a == 5);
        }
}
