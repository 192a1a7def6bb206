/*
 * Exercises QalixSession on a wavetest engine, each fixture test owning a fresh engine and a
 * session built on its handle with the default program files. Values cross between the test and
 * the engine as DataPointLists: putVariable and evaluate write engine variables, getVariable reads
 * them back, and commandText shows the text last built for the engine. The tests cover the time
 * vector t, refused names, texts beyond the engine's line, the editor's transforms against a
 * direct DFT, WAVE upload, WaveModel naming and tiling, a failed engine start and calls nested
 * through engine callbacks.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <complex>
#include <string>
#include <vector>

#include "WaveTestSupport.h"
#include "waveform/DataPointList.h"
#include "waveform/QalixSession.h"
#include "waveform/WaveModel.h"

namespace {

// Copies v into a new list of the same length.
std::unique_ptr<DataPointList> pointListOf(const std::vector<double>& v) {
    auto l = DataPointList::make(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) l->set(static_cast<int>(i), v[i]);
    return l;
}

// Reads an engine variable into a vector and fails the test on any error text; a variable that
// yields no list, as [] does, comes back as an empty vector.
std::vector<double> fetch(QalixSession& s, const char* name) {
    std::unique_ptr<DataPointList> out;
    const char* err = s.getVariable(name, &out);
    EXPECT_EQ(err, nullptr) << (err ? err : "");
    std::vector<double> v;
    if (out)
        for (int i = 0; i < out->count(); ++i) v.push_back(out->at(i));
    return v;
}

// The discrete Fourier transform of x, computed directly.
std::vector<std::complex<double>> dft(const std::vector<double>& x) {
    const std::size_t n = x.size();
    std::vector<std::complex<double>> out(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t j = 0; j < n; ++j) out[k] += x[j] * std::polar(1.0, -2 * M_PI * double(j * k % n) / double(n));
    return out;
}

class Session : public ::testing::Test {
protected:
    // engine is declared before session, so it is built first and destroyed after the session that
    // uses its handle.
    wavetest::TestEngine engine;
    QalixSession session{engine.handle(), QalixSession::defaultProgramFiles()};
};

}  // namespace

TEST_F(Session, TimeVectorFollowsTheBlock) {
    ASSERT_NE(session.handle(), nullptr);
    std::vector<double> t = fetch(session, "t");  // made by the constructor
    ASSERT_EQ(t.size(), 2049u);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[1], 0.0488281);  // the increment as "%g" writes it
    EXPECT_DOUBLE_EQ(t[2048], 2048 * 0.0488281);

    // Each vector has one entry more than its point count, with a count below two taken as two, so
    // 2048 points give 2049 entries. In the first two rows t[1] - start is frequency / points, 10
    // / 4 = 2.5 and 8 / 2 = 4, and a frequency of 0 and one of -3 give the same vector.
    struct Case {
        double start, frequency;
        std::int32_t points;
        std::size_t count;
        double second;
    } cases[] = {
        {0.5, 10.0, 4, 5, 3.0},  // 0.5 + (0:2.5:10)
        {0.0, 8.0, 1, 3, 4.0},   // one point counts as two
        {0.0, 0.0, 0, 3, 5e14},  // frequency 0: step 1e-15
        {0.0, -3.0, 2, 3, 5e14},
    };
    for (const Case& c : cases) {
        // 0 is success, and errorText explains any other status.
        EXPECT_EQ(session.defineTimeVector(c.start, c.frequency, c.points), 0) << session.errorText();
        t = fetch(session, "t");
        ASSERT_EQ(t.size(), c.count) << c.frequency;
        EXPECT_DOUBLE_EQ(t[1], c.second) << c.frequency;
    }
}

TEST_F(Session, StoresAndFetchesWaveforms) {
    auto list = pointListOf({1.5, -2.0, 3.25, 0.0});
    ASSERT_EQ(session.putVariable(*list, "sig"), nullptr);
    EXPECT_EQ(fetch(session, "sig"), (std::vector<double>{1.5, -2.0, 3.25, 0.0}));

    // Only the column count is used: a column vector gives its first element.
    ASSERT_EQ(session.evaluate("[1; 2; 3]", "col"), nullptr) << session.errorText();
    EXPECT_EQ(fetch(session, "col"), (std::vector<double>{1}));

    // out starts non-null so the test can see that a failed read leaves it as it was.
    std::unique_ptr<DataPointList> out = pointListOf({9});
    DataPointList* before = out.get();
    const char* err = session.getVariable("missing", &out);
    ASSERT_NE(err, nullptr);
    EXPECT_STREQ(err, "missing :  Undefined variable !");
    EXPECT_EQ(out.get(), before);

    // An empty matrix is a success that sets out to null.
    ASSERT_EQ(session.evaluate("[]", "nothing"), nullptr);
    ASSERT_EQ(session.getVariable("nothing", &out), nullptr);
    EXPECT_EQ(out.get(), nullptr);

    // Success is 0, and the engine receives a plain clear command.
    EXPECT_EQ(session.clearVariable("sig"), 0);
    EXPECT_EQ(session.commandText(), "clear sig");
}

TEST_F(Session, CommandTextsAndRefusedNames) {
    // With a target name the text is wrapped as name = text; and without one, as in the next call,
    // it goes through unchanged.
    ASSERT_EQ(session.evaluate("2 + 3", "y"), nullptr);
    EXPECT_EQ(session.commandText(), "y = 2 + 3;");
    EXPECT_EQ(fetch(session, "y"), (std::vector<double>{5}));
    ASSERT_EQ(session.evaluate("z = y * 2"), nullptr);
    EXPECT_EQ(session.commandText(), "z = y * 2");
    EXPECT_FALSE(session.busy());

    auto list = pointListOf({1});
    const char* refused[] = {"", "1abc", "_x", "a b", "x;y=5", "a'", "y=7;q", std::string(33, 'a').c_str()};
    std::string longName(33, 'a');
    refused[7] = longName.c_str();
    // Each refused name is turned away by all three calls with the same text or status, and none
    // of them changes y, not even "y=7;q".
    for (const char* name : refused) {
        EXPECT_STREQ(session.evaluate("7", name), QalixSession::invalidNameText) << name;
        EXPECT_STREQ(session.putVariable(*list, name), QalixSession::invalidNameText) << name;
        EXPECT_EQ(session.clearVariable(name), 1) << name;
    }
    EXPECT_EQ(fetch(session, "y"), (std::vector<double>{5}));
    // A null name is refused too, and 32 letters pass where 33 were refused.
    EXPECT_EQ(session.clearVariable(nullptr), 1);
    EXPECT_EQ(session.putVariable(*list, std::string(32, 'b')), nullptr);

    // A syntax error returns an error text and also leaves a nonzero lastStatus and a filled
    // errorText.
    ASSERT_NE(session.evaluate("1 +", "bad"), nullptr);
    EXPECT_NE(session.lastStatus(), 0);
    EXPECT_FALSE(session.errorText().empty());
}

TEST_F(Session, LongCommandTextIsHandedOverWhole) {
    // Many statements, far beyond any fixed command buffer, run whole.
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += "acc" + std::to_string(i) + " = " + std::to_string(i) + " * 2;\n";
    ASSERT_GT(lines.size(), 4096u);
    ASSERT_EQ(session.evaluate(lines), nullptr) << session.errorText();
    EXPECT_EQ(fetch(session, "acc299"), (std::vector<double>{598}));

    // An equation longer than the engine's line is refused whole, never run cut short.
    std::string sum = "1";
    for (int i = 2; i <= 400; ++i) sum += "+" + std::to_string(i);
    ASSERT_GT(sum.size(), 1023u);
    // The refused text is still what commandText reports, wrapped as for any target, and total is
    // never created.
    const char* err = session.evaluate(sum, "total");
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err).find("Line too long"), std::string::npos) << err;
    EXPECT_EQ(session.commandText(), "total = " + sum + ";");
    std::unique_ptr<DataPointList> out;
    EXPECT_NE(session.getVariable("total", &out), nullptr);
}

TEST_F(Session, TransformsThroughTheProgramFiles) {
    const std::vector<double> x = {1, 2, 3, 4, 0, -1, 2, 5};
    const std::size_t n = x.size();
    auto spectrum = dft(x);
    ASSERT_EQ(session.putVariable(*pointListOf(x), "x"), nullptr);

    // The spectrum comes as n real parts followed by n imaginary parts, the layout the loop
    // indexes.
    ASSERT_EQ(session.evaluate("wnorm(wfft(x))", "ri"), nullptr) << session.errorText();
    std::vector<double> ri = fetch(session, "ri");
    ASSERT_EQ(ri.size(), 2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(ri[k], spectrum[k].real(), 1e-12) << k;
        EXPECT_NEAR(ri[n + k], spectrum[k].imag(), 1e-12) << k;
    }

    // The result is n magnitudes and then n phases in degrees, so arg is scaled by 180 / pi and
    // the looser 1e-9 allows for that scale.
    ASSERT_EQ(session.evaluate("norm2(rtp(wfft(x)))", "ap"), nullptr) << session.errorText();
    std::vector<double> ap = fetch(session, "ap");
    ASSERT_EQ(ap.size(), 2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(ap[k], std::abs(spectrum[k]), 1e-12) << k;
        EXPECT_NEAR(ap[n + k], std::arg(spectrum[k]) * 180 / M_PI, 1e-9) << k;
        EXPECT_LE(std::fabs(ap[n + k]), 180.0);
    }

    // Converting each form into the other must give back the vector fetched above.
    struct Case {
        const char* expression;
        const std::vector<double>* expected;
    } back[] = {
        {"wnorm(ptr(ap))", &ri},
        {"norm2(rtp(ri))", &ap},
    };
    for (const Case& c : back) {
        ASSERT_EQ(session.evaluate(c.expression, "r"), nullptr) << c.expression << ": " << session.errorText();
        std::vector<double> got = fetch(session, "r");
        ASSERT_EQ(got.size(), c.expected->size()) << c.expression;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], (*c.expected)[k], 1e-9) << c.expression << " " << k;
    }
    // The inverse from either form returns the n original samples, not 2n values.
    for (const char* e : {"wnorm(wifft(ri))", "wnorm(wifft(ptr(ap)))"}) {
        ASSERT_EQ(session.evaluate(e, "r"), nullptr) << e << ": " << session.errorText();
        std::vector<double> got = fetch(session, "r");
        ASSERT_EQ(got.size(), n) << e;
        for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(got[k], x[k], 1e-12) << e << " " << k;
    }
}

TEST_F(Session, WaveUploadReadsBothChannelsOfAFileTheEngineWrote) {
    char pattern[] = "/tmp/numora-waveul-XXXXXX";
    // mkdtemp rewrites the XXXXXX of pattern in place, so dir names the folder it made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    struct Case {
        const char* name;
        const char* samples;  // rows are channels
        std::vector<double> first, second;
    } cases[] = {
        {"stereo.wav", "[0 0.5 -1; 0.25 -0.25 0.75]", {0, 0.5, -1}, {0.25, -0.25, 0.75}},
        {"mono.wav", "[0.5 -0.5 0]", {0.5, -0.5, 0}, {0.5, -0.5, 0}},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        const std::string write =
            "h = _devopen('MMIO', 'w', '" + path + "'); _devwrite(h, " + c.samples + "); _devclose(h);";
        ASSERT_EQ(session.evaluate(write.c_str()), nullptr) << session.errorText();
        // wave_ul fills b with the first channel and b_2 with the second, and a mono file gives
        // the same samples in both.
        const std::string read = "[b, b_2] = wave_ul('" + path + "')";
        ASSERT_EQ(session.evaluate(read.c_str()), nullptr) << session.errorText();
        std::vector<double> b = fetch(session, "b"), b2 = fetch(session, "b_2");
        ASSERT_EQ(b.size(), c.first.size()) << c.name;
        ASSERT_EQ(b2.size(), c.second.size()) << c.name;
        for (std::size_t k = 0; k < b.size(); ++k) {
            EXPECT_NEAR(b[k], c.first[k], 1.0 / 32768) << c.name << " " << k;
            EXPECT_NEAR(b2[k], c.second[k], 1.0 / 32768) << c.name << " " << k;
        }
        // Each file goes first, because rmdir removes only an empty folder.
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
}

TEST_F(Session, StartupScriptRunsAndWaveUploadFailsPlainly) {
    ASSERT_EQ(session.evaluate("startup"), nullptr) << session.errorText();
    // The startup script is seen to have run by waveform_editor holding 1.
    EXPECT_EQ(fetch(session, "waveform_editor"), (std::vector<double>{1}));
    // Opening a missing WAVE file creates it empty, so the file goes to a scratch folder, not
    // the folder the test runs in.
    char pattern[] = "/tmp/numora-waveul-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/x.wav";
    const std::string read = "[b, b_2] = wave_ul('" + path + "')";
    const char* err = session.evaluate(read.c_str());
    ASSERT_NE(err, nullptr);
    // The error text names wave_ul, so a failed upload is reported with its cause rather than
    // passing silently.
    EXPECT_NE(std::string(err).find("wave_ul"), std::string::npos) << err;
    std::remove(path.c_str());
    rmdir(pattern);
}

TEST(SessionModel, NamesAndDeletion) {
    wavetest::TestEngine engine;
    WaveModel model;
    model.connectEngine(engine.handle(), QalixSession::defaultProgramFiles());
    struct Case {
        const char* name;
        bool ok;
    } names[] = {{"T", false},   {"t", false}, {"sig_R1", false}, {"a_I", false}, {"x_A", false},
                 {"q_P", false}, {"t1", true}, {"sig_r", true},   {"wave", true}};
    // In these rows t in either case is refused, as are names ending in an underscore and an
    // upper-case letter, with or without a digit; the same ending in lower case passes.
    for (const auto& c : names) EXPECT_EQ(model.checkName(c.name), c.ok) << c.name;

    Waveform* w = model.newWaveform();
    ASSERT_TRUE(w);
    // A new waveform's screen range ends at index 2047.
    EXPECT_EQ(w->screenLimits().last, 2047);
    w->setName("gone");
    w->resetSamples();
    // The samples are stored under the waveform's name, so deleting it has an engine variable to
    // clear.
    ASSERT_EQ(model.engine()->putVariable(*w->samples(), "gone"), nullptr);
    EXPECT_EQ(model.deleteWaveform(w), 0);
    EXPECT_EQ(model.waveformCount(), 0);
    EXPECT_TRUE(model.modified());
    EXPECT_EQ(model.engine()->commandText(), "clear gone");

    std::vector<int> rows;
    struct Tile {
        int n;
        std::vector<int> rows;
    } tiles[] = {{1, {1}}, {4, {2, 2}}, {5, {3, 2}}, {7, {3, 2, 2}}, {10, {4, 3, 3}}, {-1, {}}};
    for (const auto& t : tiles) {
        // rows is reused and must equal the expected vector exactly, so each call replaces its
        // contents. In these rows the counts differ by at most one, the larger ones first, and an
        // n of -1 gives no rows.
        WaveModel::tileRows(rows, t.n);
        EXPECT_EQ(rows, t.rows) << t.n;
    }
}

// Without an engine every call fails with one clear text and none reaches the engine
// with a null handle.
TEST(SessionWithoutEngine, EveryCallFailsPlainly) {
    // failStarts is on only while this engine is built, so later engines start normally.
    wavetest::TestEngine::failStarts(true);
    wavetest::TestEngine engine;
    wavetest::TestEngine::failStarts(false);
    QalixSession s(engine.handle(), QalixSession::defaultProgramFiles());
    // A failed start leaves no handle, and each call below answers with noEngineText or a nonzero
    // status instead.
    EXPECT_EQ(s.handle(), nullptr);
    auto list = pointListOf({1, 2});
    EXPECT_STREQ(s.evaluate("1", "x"), QalixSession::noEngineText);
    EXPECT_STREQ(s.putVariable(*list, "x"), QalixSession::noEngineText);
    std::unique_ptr<DataPointList> out;
    EXPECT_STREQ(s.getVariable("x", &out), QalixSession::noEngineText);
    QalixValueRecord rec{};
    EXPECT_NE(s.getValue(QalixInfoVariable, "x", rec), 0);
    EXPECT_NE(s.defineTimeVector(0, 100, 16), 0);  // runs nothing, reports no success
    EXPECT_FALSE(s.busy());
}

// Calls nest through the engine's callbacks; busy stays on until the outermost returns,
// and only then is the owner told.
TEST_F(Session, NestedCallsKeepTheSessionBusy) {
    // Seen carries the session and the records into the engine's C callback, which gets them back
    // through its void* context.
    struct Seen {
        QalixSession* s;
        std::vector<int> depths;
        int idle = 0;
        bool innerDone = false;
    } seen{&session, {}, 0, false};
    session.idleHook = [&] { ++seen.idle; };
    // The unary + turns the captureless lambda into the plain function pointer that
    // QalixSetCallBack takes.
    auto yield = +[](int, void* ctx) -> int {
        auto* s = static_cast<Seen*>(ctx);
        s->depths.push_back(s->s->callDepth());
        // Only the first yield nests a call, and later yields just record their depth.
        if (!s->innerDone) {
            s->innerDone = true;
            auto list = pointListOf({4, 5});
            s->s->putVariable(*list, "inner");  // returns to depth 1, not 0
            s->depths.push_back(s->s->callDepth());
            s->depths.push_back(s->s->busy() ? 1 : 0);
        }
        return 0;
    };
    QalixSetCallBack(session.handle(), QalixYield, &seen, reinterpret_cast<void*>(yield));
    QalixSetOption(session.handle(), QalixDebugNotify, 1, nullptr);
    // Each pass of a loop yields.
    ASSERT_EQ(session.evaluate("for k = 1:3, a = k; end", nullptr, false, true), nullptr) << session.errorText();
    // The option and the callback are cleared before the fetch below, so no later engine call
    // yields into seen.
    QalixSetOption(session.handle(), QalixDebugNotify, 0, nullptr);
    QalixSetCallBack(session.handle(), QalixYield, nullptr, nullptr);
    ASSERT_GE(seen.depths.size(), 3u);
    // Recorded in order are the depth at the first yield, the depth after the inner put returns,
    // and busy as 1.
    EXPECT_EQ(seen.depths[0], 1);
    EXPECT_EQ(seen.depths[1], 1);
    EXPECT_EQ(seen.depths[2], 1);
    // idle is 1 although two calls finished, because the nested put ended inside the outer
    // evaluate.
    EXPECT_EQ(seen.idle, 1);
    EXPECT_FALSE(session.busy());
    EXPECT_FALSE(session.abortable());
    EXPECT_EQ(fetch(session, "inner"), (std::vector<double>{4, 5}));

    EXPECT_TRUE(QalixSession::commandFits(std::string(500, '1'), "abc", true));  // 500 + 8
    EXPECT_FALSE(QalixSession::commandFits(std::string(504, '1'), "abc", true));
    EXPECT_TRUE(QalixSession::commandFits(std::string(500, '1') + "\n" + std::string(500, '2'), nullptr, false));
}
