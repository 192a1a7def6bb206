// Bounded random sequences of calls through the exported C interface, over a
// few engines at once: evaluations, scripts, stores and reads of every info
// kind, options, callbacks switched on and off, keyboard sessions, aborts, and
// calls made from inside the engine's own callbacks (into the same engine and
// into the others). The seeds are fixed, so a failure names a seed and a step
// that run the same way again; the sanitizer tree turns any memory or
// undefined-behaviour fault into a failure. After each sequence every engine
// must still evaluate correctly with no frame, nesting or keyboard mode left.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/FrameStack.h"
#include "engine/core/KeyboardFrame.h"
#include "engine/core/QalixProgram.h"
#include "numeng1.h"
#include "platform/system/DebugOutput.h"

namespace {

// Three engines, so that nested calls can cross from one engine's callback into another engine.
constexpr int engineCount = 3;
// With depth 2 a callback's call can itself trigger a callback that makes one more call, and then
// no further.
constexpr int maxNesting = 2;          // calls from callbacks from calls from callbacks
constexpr int stepsPerSequence = 150;  // invariants are checked after each sequence
// Size of the line buffer the source callback writes into; lines are cut to 511 bytes so the
// terminator still fits.
constexpr int hostLineBufferBytes = 512;

// A mix of valid statements, parse errors, runtime errors, keyboard entries, input requests and
// exits, drawn at random by evaluate.
const char* const programs[] = {
    "x = 1",
    "y = x + 2;",
    "k = 0;",
    "k = k + 1; keyboard",
    "for c = 1:2, keyboard, end",
    "n = 0; for c = 1:3, n = n + 1; end",
    "p = 'abc'; p(2) = 1/0; _NUMOPATH = p;",
    "p = 'abc'; p(3) = 0/0; _NUMOPATH = p; p",
    "_NUMOPATH = '';",
    "s = 'hello'; t = [s ' world']",
    "m = [1 2; 3 4]; m2 = m * m'",
    "m(5, 5) = 1;",
    "w = [1 2; 3 4] \\ [1; 2]",
    "r = input('Value? ')",
    "r = input('Name? ', 's')",
    "e1 = eval('1+1')",
    "eval('x = ')",
    "eval('keyboard')",
    "q = feval('sin', 0)",
    "feval('nosuchfunction', 1)",
    "y = f(3)",
    "g(2)",
    "rec(1)",
    "undefinedname + 1",
    "1 +",
    "[1 2",
    "x := y + 1;",
    "y = 5; x",
    "format long\npi\nformat short",
    "i = 0; while i < 20, i = i + 1; end",
    "if x > 0, y = 1, elseif x < 0, y = -1, else y = 0, end",
    "exit",
    "v = 1:10; v(v > 5)",
    "c = 1 + 2i; d = c'",
    "x(40) = 2; x(3)",
    "x = []",
    "keyboard",
    "z = x(0)",
    "z = ones(2, 3) .* [1 2 3; 4 5 6]",
    "for t = 1:3\n  u = t * 2;\nend\nu",
    "while 1\n  break\nend",
    "v = sort([NaN 3 1 NaN 2]); [m, k] = max([NaN 1 NaN 2])",
    "s = 'abc'; s(2) = 1 + 2i",
    "_NUMOPATH = 'ab'; _NUMOPATH(2) = 1/0;",
};

// Script texts for QalixScript, including function definitions that the programs call (f, g, rec),
// a broken definition and empty text.
const char* const scripts[] = {
    "x=1",
    "x = 2\nz = 3",
    "function r = f(a)\nr = a + 1;\n",
    "y = 1;\nfunction r = g(a)\nr = a * 2;\nkeyboard\n",
    "function r = rec(n)\nr = rec(n + 1);\n",
    "function bad(\n",
    "k = k + 1; keyboard",
    "",
    "\n\n",
    "function r = f(a, b)\nif nargin < 2, b = 1; end\nr = a + b;\n",
    "q = 1\nfunction r = f(a)\nr = a;\nfunction r = g(a)\nr = f(a) + 1;\n",
};

// Lines the keyboard callback types while a keyboard session still has lines left.
const char* const typedLines[] = {
    "x = 7",       "k",           "y = x * 2", "\x1a",     "x = 9\x1a",      "exit",
    "for t = 1:3", "end",         "keyboard",  "1 +",      "z = input('q')", "return",
    "n = n + 1",   "s = 'typed'", "",          "y = f(1)",
};

// Answers the input-request callback gives, some of them invalid expressions.
const char* const replies[] = {"", "2*3", "'abc'", "1+", "x", "undefinedname", "[1 2 3]", "keyboard"};

// Names used by both setValue and getValue, so values that were stored get read back, along with
// built-in names.
const char* const names[] = {
    "x",         "y",  "k",   "n", "s",      "z",   "m",
    "_NUMOPATH", "pi", "ans", "f", "nargin", "NaN", "a_name_of_sixty_characters_that_is_cut_to_fifty_chars_xxxxxx",
};

// Names no program could write: QalixSetValue refuses them.
const char* const refusedNames[] = {"for", "end", "", "  ", "1x", "a b", "x-y"};

// Named switches for QalixNamedFlag; the destructor turns each one back to "0".
const char* const switches[] = {"RowColMulOK", "EnginePrint", "PrintHTML", "NoSuchSwitch"};

class CallFuzz;

// One engine and what its callbacks hand out.
struct Slot {
    // Callbacks are static and receive only the Slot as their context, so this pointer leads back
    // to the fuzzer.
    CallFuzz* fuzz = nullptr;
    int id = 0;
    QalixProgram* engine = nullptr;
    // The lines the source callback hands out, front first; evaluate refills it before each run.
    std::deque<std::string> source;
    // What the source callback returns when it is asked for the line number (a null buffer).
    int nextLine = 1;
    int typedLeft = 0;     // lines the keyboard callback may still type in this call
    bool running = false;  // inside QalixEvaluate or QalixScript, as far as this host knows
    // Raised by maybeNested on its target, so that evaluate can tell a host call was made during
    // its run.
    int nestedCalls = 0;   // calls into this engine made from inside callbacks
};

class CallFuzz {
public:
    // The debug sink is installed before any engine opens, so every debug line reaches sink_; each
    // slot gets its back-pointer and id before its engine is opened.
    explicit CallFuzz(uint32_t seed) : rng_(seed) {
        previousSink_ = numora::setDebugSink(&CallFuzz::onDebugOutput, this);
        for (int k = 0; k < engineCount; ++k) {
            slots_[k].fuzz = this;
            slots_[k].id = k;
            open(slots_[k]);
        }
    }
    // Engine 0 is still open at this point, so it carries the switch resets before every engine is
    // closed and the previous sink is put back.
    ~CallFuzz() {
        // The named switches are process-wide: they go back off for the tests after this one.
        for (const char* name : switches)
            QalixSetOption(slots_[0].engine, QalixNamedFlag, reinterpret_cast<intptr_t>(name), "0");
        for (Slot& s : slots_) CloseQalix(s.engine);
        numora::setDebugSink(previousSink_);
    }
    CallFuzz(const CallFuzz&) = delete;
    CallFuzz& operator=(const CallFuzz&) = delete;

    // One random call from the host's top level.
    void step() {
        // pick(100): 0 reopens the engine, 1 calls DeleteVar, 2 checks isPowerOf2, and the other
        // 97 go to anyCall. Reopening happens only here, at top level.
        Slot& s = slots_[pick(engineCount)];
        switch (pick(100)) {
        case 0:
            trace(s, "reopen");
            reopen(s);
            break;
        case 1:
            DeleteVar();
            break;
        case 2: {
            // One time in three, a single bit at 0..31. Bit 31 becomes INT_MIN as an int, so it is
            // expected to count as no power of two, just as 1<<30 (the largest allowed) counts as
            // one.
            const int n = pick(3) == 0 ? int(1u << pick(32)) : int(rng_());
            EXPECT_EQ(isPowerOf2(n), n > 0 && n <= (1 << 30) && (n & (n - 1)) == 0 ? 1 : 0) << n;
            break;
        }
        default:
            anyCall(s, pick(100));
            break;
        }
    }

    // Every engine evaluates correctly and holds no run state.
    void checkInvariants(const std::string& where) {
        // Each engine must run "fuzzcheck = 1 + 1" and then hold exactly 2.
        for (Slot& s : slots_) {
            SCOPED_TRACE(where + ", engine " + std::to_string(s.id));
            ASSERT_NE(s.engine, nullptr);
            // The sequence may have switched callbacks off or given Print a null context, so all
            // of them are registered again first.
            registerAll(s);
            // Options the fuzz may have changed are reset first, so that the check's evaluation
            // runs under known settings.
            QalixSetOption(s.engine, QalixIndexBase, 1, nullptr);
            QalixSetOption(s.engine, QalixDisplayDigits, 6, nullptr);
            QalixSetOption(s.engine, QalixDebugNotify, 0, nullptr);
            s.source.assign({"fuzzcheck = 1 + 1;"});
            s.nextLine = 1;
            QalixValueRecord rec{};
            int result = -1;
            // checking_ keeps maybeNested from making calls while this check's evaluation runs.
            checking_ = true;
            EXPECT_EQ(QalixEvaluate(s.engine, &rec, &result), 0);
            checking_ = false;
            QalixValueRecord value{};
            ASSERT_EQ(QalixGetValue(s.engine, QalixInfoVariable, const_cast<char*>("fuzzcheck"), &value), 0);
            ASSERT_EQ(value.type, QalixTypeReal);
            ASSERT_EQ(value.rows, 1);
            ASSERT_EQ(value.cols, 1);
            EXPECT_EQ(value.data[0], 2.0);
            QalixProgram* e = s.engine;
            // These read the engine's internal state directly: after a run with nothing nested, no
            // frame, call depth, evaluating flag or local table may be left over.
            EXPECT_EQ(e->frameStack->count(), 0);
            EXPECT_EQ(e->callDepth, 0);
            EXPECT_EQ(e->evaluating, 0);
            EXPECT_EQ(e->currentTable, e->globalTable.get());
        }
        // Counted across all engines; any keyboard frame still open fails the check.
        EXPECT_EQ(KeyboardFrame::activeCount(), 0);
    }

private:
    // Modulo of a 32-bit draw, so pick(n) gives 0..n-1; every decision draws from the one seeded
    // generator, which makes a seed replay the same run.
    int pick(int n) { return int(rng_() % uint32_t(n)); }
    // NUMORA_FUZZ_TRACE=1 lists every call, to follow a failing seed.
    void trace(const Slot& s, const std::string& what) const {
        // Indents each traced call by its nesting depth, so nested calls show under the callback
        // that made them.
        if (tracing_) std::fprintf(stderr, "%*s[%d] e%d %s\n", 2 * depth_, "", depth_, s.id, what.c_str());
    }
    bool chance(int inN) { return pick(inN) == 0; }

    void open(Slot& s) {
        InitQalix(&s.engine);
        ASSERT_NE(s.engine, nullptr);
        registerAll(s);
    }
    // The pointer is nulled before open, so if InitQalix fails the ASSERT in open sees null rather
    // than the closed engine.
    void reopen(Slot& s) {
        CloseQalix(s.engine);
        s.engine = nullptr;
        open(s);
    }

    // Every kind gets the slot as its context; each registration is expected to return 0.
    void registerAll(Slot& s) {
        const struct {
            int kind;
            void* fn;
        } table[] = {
            {QalixSourceLine, reinterpret_cast<void*>(&onSourceLine)},
            {QalixInputRequest, reinterpret_cast<void*>(&onInputRequest)},
            {QalixKeyboardLine, reinterpret_cast<void*>(&onKeyboardLine)},
            {QalixPrint, reinterpret_cast<void*>(&onPrint)},
            {QalixPause, reinterpret_cast<void*>(&onPause)},
            {QalixYield, reinterpret_cast<void*>(&onYield)},
            {QalixVariableChanged, reinterpret_cast<void*>(&onVariableChanged)},
            {QalixText, reinterpret_cast<void*>(&onText)},
            {QalixHostCommand, reinterpret_cast<void*>(&onHostCommand)},
            {QalixDebugLine, reinterpret_cast<void*>(&onDebugLine)},
            {QalixPhaseNotice, reinterpret_cast<void*>(&onPhase)},
        };
        for (const auto& t : table) EXPECT_EQ(QalixSetCallBack(s.engine, t.kind, &s, t.fn), 0);
    }

    // A random call on s; from a callback (depth_ > 0) engines are never closed.
    void anyCall(Slot& s, int which) {
        // Split of which (0..99): 24 evaluate, 8 script, 10 setValue, 16 getValue, 5 error text, 9
        // options, 10 callbacks, 5 abort, 13 keyboard session.
        if (which < 24) {
            evaluate(s);
        } else if (which < 32) {
            script(s);
        } else if (which < 42) {
            setValue(s);
        } else if (which < 58) {
            getValue(s);
        } else if (which < 63) {
            char buf[QALIX_ERROR_TEXT_BYTES];
            // The code from the call with a null buffer is not checked; a buffer must be filled
            // and terminated within its size, with 1 returned.
            const int code = QalixGetError(s.engine, nullptr);
            EXPECT_EQ(QalixGetError(s.engine, buf), 1);
            EXPECT_LT(strnlen(buf, sizeof buf), sizeof buf);
            (void)code;
        } else if (which < 72) {
            setOption(s);
        } else if (which < 82) {
            setCallBack(s);
        } else if (which < 87) {
            trace(s, "abort");
            EXPECT_EQ(QalixAbort(s.engine), 0);
        } else {
            keyboardSession(s);
        }
    }

    void evaluate(Slot& s) {
        std::string text = programs[pick(int(std::size(programs)))];
        // One time in three, a second program is appended on a new line.
        if (chance(3)) text += std::string("\n") + programs[pick(int(std::size(programs)))];
        // Lines already queued by an outer evaluation stay for it.
        const bool refused = s.running;
        std::deque<std::string> keep;
        // A nested evaluate of a running engine saves the outer run's remaining lines and puts
        // them back afterwards, so the outer run still reads its own source.
        if (refused) keep = s.source;
        s.source.clear();
        // Splits the text on newlines. "a\nb" gives "a" and "b"; a text that ends in a newline
        // would add an empty last line, which the source callback sends as " ".
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            s.source.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        s.nextLine = 1;
        trace(s, "evaluate " + text);
        QalixValueRecord rec{};
        int result = -1;
        const int nestedBefore = s.nestedCalls;
        s.running = true;
        const int code = QalixEvaluate(s.engine, &rec, &result);
        // Restores the flag as it was: still true when this was a refused nested call inside an
        // outer run.
        s.running = refused;
        if (refused) {
            // An engine that is already evaluating refuses and changes nothing.
            EXPECT_NE(code, 0);
            s.source = keep;
        } else if (s.nestedCalls == nestedBefore) {
            // A call from a callback may have changed or freed the value the run's record
            // names; the record is read only when the host made none.
            readRecord(&rec);
        }
    }

    void script(Slot& s) {
        std::string text = scripts[pick(int(std::size(scripts)))];
        if (chance(3)) text += std::string("\n") + scripts[pick(int(std::size(scripts)))];
        // One time in four the first line is 0..-4; otherwise one in eight is INT_MAX-2..INT_MAX;
        // otherwise 0..999. The last argument is true two times in three.
        const int firstLine = pick(4) == 0 ? -pick(5) : (chance(8) ? INT_MAX - pick(3) : pick(1000));
        const bool refused = s.running;
        trace(s, "script " + text + " @" + std::to_string(firstLine));
        s.running = true;
        const int code = QalixScript(s.engine, text.c_str(), firstLine, pick(3) != 0);
        s.running = refused;
        if (refused) {
            EXPECT_NE(code, 0);
        }
    }

    double randomElement() {
        switch (pick(10)) {
        case 0:
            return std::numeric_limits<double>::infinity();
        case 1:
            return -std::numeric_limits<double>::infinity();
        case 2:
            return std::nan("");
        case 3:
            return 1e300;
        case 4:
            return -1e-300;
        case 5:
            return double(pick(256)) - 128.0;
        default:
            // The last four of the ten cases give the character code of one of the 14 characters
            // in the literal. pick(14) never reaches its terminating NUL.
            return double("abcxyz019;/._ "[pick(14)]);
        }
    }

    void setValue(Slot& s) {
        // One time in twelve a name the engine must refuse; the expected code below is 1 then.
        const bool refusedName = chance(12);
        const char* name =
            refusedName ? refusedNames[pick(int(std::size(refusedNames)))] : names[pick(int(std::size(names)))];
        if (!refusedName && chance(10)) {
            EXPECT_EQ(QalixSetValue(s.engine, name, nullptr), 0);  // entered as a path
            return;
        }
        const int rows = pick(4), cols = pick(5);
        // One element more than rows times cols, so data() is never null even for a 0 by 0 value.
        std::vector<double> data(size_t(rows) * size_t(cols) + 1);
        for (double& d : data) d = randomElement();
        QalixValueRecord rec{};
        rec.rows = rows;
        rec.cols = cols;
        // Types 1..7, not only the ones readRecord knows.
        rec.type = int16_t(1 + pick(7));
        std::strncpy(rec.name, "ignored", sizeof rec.name);
        // One time in eight no data pointer is given, which must be refused with 1.
        rec.data = chance(8) ? nullptr : data.data();
        trace(s, std::string("set ") + name + " " + std::to_string(rows) + "x" + std::to_string(cols));
        const int code = QalixSetValue(s.engine, name, &rec);
        EXPECT_EQ(code, rec.data == nullptr || refusedName ? 1 : 0);
    }

    void readRecord(const QalixValueRecord* rec) {
        // Touches every element the record claims, so a stale data pointer shows.
        if (rec == nullptr || rec->rows <= 0 || rec->cols <= 0 || rec->data == nullptr) return;
        if (rec->type != QalixTypeReal && rec->type != QalixTypeComplex && rec->type != QalixTypeString) return;
        // Complex values hold two doubles per element, so a 2 by 3 complex record reads 12
        // doubles.
        const size_t n = size_t(rec->rows) * size_t(rec->cols) * (rec->type == QalixTypeComplex ? 2 : 1);
        double sum = 0;
        for (size_t k = 0; k < n; ++k) sum += rec->data[k];
        // sum == sum is false only for NaN; folding the result into sink_ keeps the reads from
        // having no effect.
        sink_ += sum == sum ? 0 : 1;
    }

    void getValue(Slot& s) {
        // Each case label names an info kind; kinds the switch does not list, -1 among them, go to
        // default with a null record.
        const int kind = pick(10) - 1;  // -1 .. 8, the unknown ones included
        char* name = const_cast<char*>(names[pick(int(std::size(names)))]);
        trace(s, "get " + std::to_string(kind) + " " + name);
        switch (kind) {
        case QalixInfoVariable:
        case QalixInfoTypeAndSize: {
            QalixValueRecord rec{};
            const int code = QalixGetValue(s.engine, kind, name, &rec);
            EXPECT_TRUE(code == 0 || code == -1) << code;
            if (code == 0 && kind == QalixInfoVariable) readRecord(&rec);
            break;
        }
        case QalixInfoVersion: {
            char buf[1024] = {};
            EXPECT_EQ(QalixGetValue(s.engine, kind, buf, nullptr), 0);
            EXPECT_LT(strnlen(buf, sizeof buf), sizeof buf);
            break;
        }
        case QalixInfoKeyboard:
            keyboardSession(s);
            break;
        case QalixInfoProgramFiles: {
            QalixValueRecord rec{};
            EXPECT_EQ(QalixGetValue(s.engine, kind, nullptr, &rec), 0);
            EXPECT_GE(rec.rows, 0);
            break;
        }
        case QalixInfoVariableNames:
        case QalixInfoRelations: {
            // The buffer is 16 bytes larger than the documented list size and filled with '#'; the
            // first byte past that size must still be '#'.
            std::vector<char> buf(QALIX_NAME_LIST_BYTES + 16, '#');
            EXPECT_EQ(QalixGetValue(s.engine, kind, nullptr, buf.data()), 0);
            EXPECT_EQ(buf[QALIX_NAME_LIST_BYTES], '#');
            break;
        }
        default:
            QalixGetValue(s.engine, kind, name, nullptr);
            break;
        }
    }

    void keyboardSession(Slot& s) {
        // Saved and restored, so a session started from inside a callback does not use up or reset
        // the count of an outer session.
        const int saved = s.typedLeft;
        // The keyboard callback may type up to 0..5 lines in this session.
        s.typedLeft = pick(6);
        trace(s, "keyboard session");
        EXPECT_EQ(QalixGetValue(s.engine, QalixInfoKeyboard, nullptr, nullptr), 0);
        s.typedLeft = saved;
    }

    void setOption(Slot& s) {
        // -1..6; values outside 0..QalixHostWorkspace must be refused with 1.
        const int option = pick(8) - 1;  // -1 .. 6
        if (option == QalixNamedFlag) {
            const char* name = switches[pick(int(std::size(switches)))];
            // A value that is not a plain "0", half of the time.
            const char* value = chance(2) ? " -3x" : "0";
            EXPECT_EQ(QalixSetOption(s.engine, option, reinterpret_cast<intptr_t>(name), value), 0);
            return;
        }
        // Display digits far beyond any double's exact form are capped where they are used.
        const int value = option == QalixDisplayDigits ? (chance(10) ? 1000000000 : pick(20)) : pick(5) - 1;
        trace(s, "option " + std::to_string(option) + " " + std::to_string(value));
        const int code = QalixSetOption(s.engine, option, value, nullptr);
        EXPECT_EQ(code, option >= 0 && option <= QalixHostWorkspace ? 0 : 1);
    }

    void setCallBack(Slot& s) {
        // Only a function of the kind's own signature is ever registered.
        const int kind = pick(18) - 1;  // -1 .. 16
        void* fn = nullptr;
        switch (kind) {
        case QalixSourceLine:
            fn = reinterpret_cast<void*>(&onSourceLine);
            break;
        case QalixInputRequest:
            fn = reinterpret_cast<void*>(&onInputRequest);
            break;
        case QalixKeyboardLine:
            fn = reinterpret_cast<void*>(&onKeyboardLine);
            break;
        case QalixPrint:
            fn = reinterpret_cast<void*>(&onPrint);
            break;
        case QalixPause:
            fn = reinterpret_cast<void*>(&onPause);
            break;
        case QalixYield:
            fn = reinterpret_cast<void*>(&onYield);
            break;
        case QalixVariableChanged:
            fn = reinterpret_cast<void*>(&onVariableChanged);
            break;
        case QalixText:
            fn = reinterpret_cast<void*>(&onText);
            break;
        case QalixHostCommand:
            fn = reinterpret_cast<void*>(&onHostCommand);
            break;
        case QalixDebugLine:
            fn = reinterpret_cast<void*>(&onDebugLine);
            break;
        case QalixPhaseNotice:
            fn = reinterpret_cast<void*>(&onPhase);
            break;
        default:
            break;
        }
        // One time in three the kind is switched off even when it has a handler.
        if (chance(3)) fn = nullptr;
        trace(s, "callback " + std::to_string(kind) + (fn != nullptr ? " on" : " off"));
        // Print output is dropped while its context is null; the other callbacks need their slot.
        void* context = kind == QalixPrint && chance(4) ? nullptr : &s;
        const int code = QalixSetCallBack(s.engine, kind, context, fn);
        // Kinds 0..12 and 15 are expected to be accepted, null function or not; every other kind
        // must return 1.
        const bool known = (kind >= 0 && kind <= 12) || kind == 15;
        EXPECT_EQ(code, known ? 0 : 1);
    }

    // From inside a callback: now and then one more call, into this engine or another.
    void maybeNested(Slot& s) {
        // No call is made during checkInvariants' evaluation or beyond maxNesting, and otherwise
        // one time in six only.
        if (checking_ || depth_ >= maxNesting || !chance(6)) return;
        ++depth_;
        // One time in three any engine (possibly this one), otherwise this engine. anyCall cannot
        // reopen, so no engine is closed under a running callback.
        Slot& target = chance(3) ? slots_[pick(engineCount)] : s;
        ++target.nestedCalls;
        anyCall(target, pick(100));
        --depth_;
    }

    static Slot& slotOf(void* ctx) { return *static_cast<Slot*>(ctx); }

    static int onSourceLine(char* buf, void* ctx) {
        Slot& s = slotOf(ctx);
        // A null buffer asks for the current line number instead of a line.
        if (buf == nullptr) return s.nextLine;
        // An empty queue returns 0; since empty lines are sent as " ", 0 only ever means the
        // source has ended.
        if (s.source.empty()) return 0;
        std::string line = s.source.front();
        s.source.pop_front();
        ++s.nextLine;
        // The nested call comes after the line is popped, so a nested evaluate of this slot saves
        // the queue as it stands without this line.
        s.fuzz->maybeNested(s);
        line.resize(std::min(line.size(), size_t(hostLineBufferBytes - 1)));
        if (line.empty()) line = " ";
        std::memcpy(buf, line.c_str(), line.size() + 1);
        return int(line.size());
    }
    static void onInputRequest(char* buf, void* ctx) {
        Slot& s = slotOf(ctx);
        s.fuzz->maybeNested(s);
        const char* reply = replies[s.fuzz->pick(int(std::size(replies)))];
        std::memcpy(buf, reply, std::strlen(reply) + 1);
    }
    static int onKeyboardLine(char* buf, void* ctx) {
        Slot& s = slotOf(ctx);
        // A null buffer is answered with 1.
        if (buf == nullptr) return 1;
        // A buffer holding just the entering or leaving marker is a notice; it still allows a
        // nested call but gets 0 back.
        const bool notice = (buf[0] == KeyboardFrame::entering || buf[0] == KeyboardFrame::leaving) && buf[1] == 0;
        s.fuzz->maybeNested(s);
        if (notice) return 0;
        // Ends the session once the lines allowed are used up, and one time in eight before that.
        if (s.typedLeft <= 0 || s.fuzz->chance(8)) return 0;
        --s.typedLeft;
        const char* line = typedLines[s.fuzz->pick(int(std::size(typedLines)))];
        s.fuzz->trace(s, std::string("typed ") + line);
        std::memcpy(buf, line, std::strlen(line) + 1);
        return int(std::strlen(line));
    }
    static int onPrint(int, QalixValueRecord* rec, const char* text, void* ctx) {
        // A null context is the one Print may be given in setCallBack; that output is dropped.
        if (ctx == nullptr) return 0;
        Slot& s = slotOf(ctx);
        s.fuzz->readRecord(rec);
        if (text != nullptr) s.fuzz->sink_ += std::strlen(text);
        s.fuzz->maybeNested(s);
        return 0;
    }
    static void onPause(int, void* ctx, int, const char*, const char* text) {
        Slot& s = slotOf(ctx);
        if (text != nullptr) s.fuzz->sink_ += std::strlen(text);
        s.fuzz->maybeNested(s);
    }
    static int onYield(int, void* ctx) {
        Slot& s = slotOf(ctx);
        s.fuzz->maybeNested(s);
        return 0;
    }
    static void onVariableChanged(const char* caption, QalixValueRecord* rec, void* ctx) {
        Slot& s = slotOf(ctx);
        s.fuzz->readRecord(rec);
        if (caption != nullptr) s.fuzz->sink_ += std::strlen(caption);
        s.fuzz->maybeNested(s);
    }
    static void onText(const char* text, void* ctx) {
        Slot& s = slotOf(ctx);
        if (text != nullptr) s.fuzz->sink_ += std::strlen(text);
        s.fuzz->maybeNested(s);
    }
    static void onHostCommand(int, void* ctx, int, int, int) { slotOf(ctx).fuzz->maybeNested(slotOf(ctx)); }
    static void onDebugLine(const char* file, int, void* ctx) {
        Slot& s = slotOf(ctx);
        if (file != nullptr) s.fuzz->sink_ += std::strlen(file);
        s.fuzz->maybeNested(s);
    }
    static void onPhase(const char* name, int, void* ctx) {
        Slot& s = slotOf(ctx);
        if (name != nullptr) s.fuzz->sink_ += std::strlen(name);
        s.fuzz->maybeNested(s);
    }
    static void onDebugOutput(void* ctx, const char* text) {
        if (text != nullptr) static_cast<CallFuzz*>(ctx)->sink_ += std::strlen(text);
    }

    // Seeded once in the constructor; one generator for all steps, nested calls included.
    std::mt19937 rng_;
    Slot slots_[engineCount];
    // How many callback-made calls are in progress; compared against maxNesting and used to indent
    // the trace.
    int depth_ = 0;
    bool checking_ = false;
    const bool tracing_ = std::getenv("NUMORA_FUZZ_TRACE") != nullptr;
    // Accumulates lengths and NaN counts so that every read the callbacks make is used.
    size_t sink_ = 0;
    numora::DebugSinkSlot previousSink_;
};

}  // namespace

TEST(ApiCallFuzz, RandomCallSequencesLeaveEveryEngineWorking) {
    const uint32_t seeds[] = {1, 2, 3, 17, 42, 1234, 4242, 99991};
    constexpr int stepsPerSeed = 15000;
    // Bounded by steps and by time alike: each seed gets its share of the budget.
    const auto budget = std::chrono::seconds(30) / int(std::size(seeds));
    int steps = 0;
    // NUMORA_FUZZ_SEED=n runs that seed alone.
    const char* only = std::getenv("NUMORA_FUZZ_SEED");
    for (uint32_t seed : seeds) {
        // A value that names none of the seeds runs nothing, and the check on steps at the end
        // then fails.
        if (only != nullptr && std::strtoul(only, nullptr, 10) != seed) continue;
        std::fprintf(stderr, "api call fuzz: seed %u\n", seed);
        const auto deadline = std::chrono::steady_clock::now() + budget;
        CallFuzz fuzz(seed);
        for (int k = 1; k <= stepsPerSeed && std::chrono::steady_clock::now() < deadline; ++k) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(k);
            SCOPED_TRACE(where);
            fuzz.step();
            ++steps;
            // Every 150th step the invariants are checked, and once more at the end of each seed.
            if (k % stepsPerSequence == 0) fuzz.checkInvariants(where);
            // A fatal failure stops at once, so the seed and step in the trace are those of the
            // first failure.
            if (::testing::Test::HasFatalFailure()) return;
        }
        fuzz.checkInvariants("seed " + std::to_string(seed) + ", end");
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(steps, 0);
}
