// The command texts built from outside texts: strings quoted the language's way, names
// only as identifiers, file names refused where the command cannot take them, and
// equations taken only as one expression.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "waveform/CommandText.h"

// Only control characters are refused, among them tab, NUL and DEL; high bytes and the statement
// characters ; ! % pass, because inside the quotes they are only text, and "it's" becomes 'it''s'.
TEST(CommandText, QuotedStringsDoubleTheirQuotes) {
    const struct {
        std::string text;
        std::optional<std::string> quoted;
    } cases[] = {
        {"abc", "'abc'"},
        {"", "''"},
        {"it's", "'it''s'"},
        {"''", "''''''"},
        {"a;b !c %d, [x]", "'a;b !c %d, [x]'"},
        {"caf\xe9 \xff", "'caf\xe9 \xff'"},
        {"x'); !rm y; %", "'x''); !rm y; %'"},
        {"line\nbreak", std::nullopt},
        {"cr\r", std::nullopt},
        {"tab\t", std::nullopt},
        {std::string("nul\0x", 5), std::nullopt},
        {"del\x7f", std::nullopt},
    };
    // The text is streamed on failure so the failing row can be told apart.
    for (const auto& c : cases) EXPECT_EQ(CommandText::quoted(c.text), c.quoted) << c.text;
}

// In these rows a WAVE path becomes a wave_ul call whose two names are the lowercased base name,
// with a w put before a leading digit, and the same name with _2. A base name that gives no
// identifier, such as "my tone", "a-b" or "_a", is refused. A MAT path follows load bare, so it
// may hold a quote but not a blank, ;, , or %.
TEST(CommandText, LoadCommands) {
    const struct {
        const char* path;
        const char* command;  // nullptr: refused
    } cases[] = {
        {"C:\\DATA\\2TONE.WAV", "[w2tone, w2tone_2]=wave_ul('C:\\DATA\\2TONE.WAV');"},
        {"/d/Ref.wav", "[ref, ref_2]=wave_ul('/d/Ref.wav');"},
        {"/d/it's; !x %/tone.wav", "[tone, tone_2]=wave_ul('/d/it''s; !x %/tone.wav');"},
        {"C:\\DATA\\REF.MAT", "load C:\\DATA\\REF.MAT"},
        {"/d/it's/x.mat", "load /d/it's/x.mat"},
        {"/d/my tone.wav", nullptr},
        {"/d/a-b.wav", nullptr},
        {"/d/_a.wav", nullptr},
        {"/d/line\nbreak/x.wav", nullptr},
        {"/d/a b.mat", nullptr},
        {"/d/a;b.mat", nullptr},
        {"/d/a,b.mat", nullptr},
        {"/d/a%b.mat", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string problem;
        // problem receives the refusal text, and a refused path must leave it non-empty.
        const std::optional<std::string> command = CommandText::loadCommand(c.path, problem);
        if (c.command == nullptr) {
            // gtest streams the message only when the expectation fails, which is exactly when
            // command holds a value, so dereferencing it there is valid.
            EXPECT_FALSE(command) << c.path << " gave " << *command;
            EXPECT_FALSE(problem.empty()) << c.path;
        } else {
            EXPECT_EQ(command, std::optional<std::string>(c.command)) << c.path;
        }
    }
}

// One Transfer feeds both builders: the download call passes the waveform variable first and its
// name quoted last, while the upload call assigns its result to the waveform.
TEST(CommandText, TransferCalls) {
    CommandText::Transfer t;
    t.function = "arb_dl";
    t.waveform = "wave";
    t.board = "GPIB0";
    t.address = "DEV1";
    t.traceName = "CH1";
    t.traceNumber = 1;
    t.start = 0;
    t.stop = 1023;
    t.amplitude = 2.5;
    t.frequency = 1000;
    t.mode = "Point To Point";
    std::string problem;
    // Empty texts go as [], so the call always has its arguments in their places.
    EXPECT_EQ(CommandText::downloadCall(t, problem),
              "arb_dl(wave, 0, 'GPIB0', 'DEV1', 'CH1', [],[],[], 1, 0, 1023, 2.5, 1000, 'Point To Point', 'wave');");
    // In the upload call the texts come in the order text2, text3, text1, and text2's quote is
    // doubled, so "pre';" cannot close the string early.
    t.function = "dso_ul";
    t.text1 = "eng";
    t.text2 = "pre';";
    t.text3 = "post";
    EXPECT_EQ(CommandText::uploadCall(t, problem),
              "wave=dso_ul(0, 'GPIB0', 'DEV1', 'CH1','pre'';','post','eng',1, 0, 1023, 'wave');");
    // Each row spoils one field, and both builders must refuse the result with the very same
    // problem text.
    const struct {
        void (*spoil)(CommandText::Transfer&);
        const char* problem;
    } refusals[] = {
        {[](CommandText::Transfer& x) { x.function = "f;!rm"; },
         "The instrument catalogue names the function 'f;!rm', which is not a function name: a letter, then "
         "letters, digits or _"},
        {[](CommandText::Transfer& x) { x.waveform = "w'"; }, "Invalid Waveform Name, try again"},
        {[](CommandText::Transfer& x) { x.address = "a\nb"; },
         "An instrument address or the trace name holds a line break or another control character"},
        {[](CommandText::Transfer& x) { x.text1 = "\r"; },
         "A text of the instrument catalogue or the set-up holds a line break or another control character"},
        {[](CommandText::Transfer& x) { x.amplitude = NAN; }, "The amplitude and the frequency must be finite"},
    };
    for (const auto& r : refusals) {
        // A fresh copy for each row, so the one spoiled field is the only possible cause of the
        // refusal.
        CommandText::Transfer bad = t;
        r.spoil(bad);
        // Cleared before each call so a text left by the previous call cannot pass the check.
        problem.clear();
        EXPECT_FALSE(CommandText::downloadCall(bad, problem));
        EXPECT_EQ(problem, r.problem);
        problem.clear();
        EXPECT_FALSE(CommandText::uploadCall(bad, problem));
        EXPECT_EQ(problem, r.problem);
    }
}

// A row is false when, outside strings and comments, it holds a ; or , at the top level, a !, an
// unbalanced bracket or a control character, or when it leaves a string open. The .' rows check
// that a transpose quote is not read as a string start that would hide the ; after it.
TEST(CommandText, EquationsAreOneExpression) {
    // Quotes are read as the engine reads them: the transpose after a name, a number's
    // digit, ')', ']', another quote and in ".'", a string's start anywhere else.
    const struct {
        // string_view, so a row can carry an embedded NUL by giving its length.
        std::string_view text;
        bool one;
    } cases[] = {
        {"sin(2 * pi * t)", true},
        {"[1, 2, 3] * 2", true},
        {"f(a, b) + x'", true},
        {"a.' * b'", true},
        {"a'' + b.''", true},
        {"2' + 1.5e3' + 3i' + x(1)' + [1 2]'", true},
        {"'it''s; !x, y'", true},
        {"[x(1:3)', (4:6)']", true},
        {"1 + 2 % a comment; !ls", true},
        {"1 + 2 # a comment; !ls", true},
        {"t.';!touch CANARY", false},
        {"(t).';!touch CANARY", false},
        {"t.'+0;!touch CANARY", false},
        {"[t].';!touch CANARY", false},
        {"t.'.';!touch CANARY", false},
        {"t.',!touch CANARY", false},
        {"x != 1", false},
        {"a; b", false},
        {"a, b", false},
        {"!ls", false},
        {"1 !ls", false},
        {"1\n2", false},
        {"1\r", false},
        {std::string_view("1\0;!ls", 6), false},
        {"'a'; !ls", false},
        {"x'; !ls", false},
        {"x '; !ls'", true},  // after a blank the quote opens a string
        {"x '; !ls", false},  // ... which the engine finds open
        {"2.'; !ls'", true},  // after "2." the quote opens a string
        {"2.'; !ls", false},  // ... which the engine finds open
        {"[1 2]; !x", false},
        {"(1, 2)); !x", false},
        {"1e+;!x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandText::singleExpression(c.text), c.one) << c.text;
}

TEST(CommandText, EquationNamesAreReadOutsideStrings) {
    // Each name once, in order; none from a string, a number's suffix or a comment.
    const struct {
        std::string_view text;
        std::optional<std::vector<std::string>> names;
    } cases[] = {
        {"sin(2*pi*(0:99)/10)", std::vector<std::string>{"sin", "pi"}},
        {"eval('!touch C1')", std::vector<std::string>{"eval"}},
        {"feval('eval','!touch C1')", std::vector<std::string>{"feval"}},
        {"eval(setstr([33 116 111]))", std::vector<std::string>{"eval", "setstr"}},
        {"t+0*_devopen('FILE','v.txt','w')", std::vector<std::string>{"t", "_devopen"}},
        {"x' + x.' * y''", std::vector<std::string>{"x", "y"}},
        {"3i + 2e3 + 1.5j + a_1", std::vector<std::string>{"a_1"}},
        {"'it''s eval' + b % eval(c)", std::vector<std::string>{"b"}},
        {"x '; eval'", std::vector<std::string>{"x"}},
        {"a; eval('1')", std::nullopt},
        {"x '; eval", std::nullopt},
    };
    // A text that is not one expression gives nullopt rather than a partial list of names.
    for (const auto& c : cases) EXPECT_EQ(CommandText::expressionNames(c.text), c.names) << c.text;
}

// In "1e-5--q" the - inside the exponent belongs to the number, so the pair after the 5 is still a
// decrement, and "q-->0" reads as q-- followed by >.
TEST(CommandText, IncrementsAndDecrementsAreFoundAsTheLexerReadsThem) {
    // The first "++" or "--" outside strings and comments; "->" is one operator, and a
    // sign after a blank or a bracket is no increment.
    const struct {
        std::string_view text;
        const char* found;
    } cases[] = {
        {"t++", "++"},     {"++t", "++"},    {"0*t--", "--"}, {"x' ++ 1", "++"},   {"q-->0", "--"}, {"1e-5--q", "--"},
        {"[a --b]", "--"}, {"a - -b", ""},   {"a+ +b", ""},   {"a-(-b)+(+b)", ""}, {"q->abs", ""},  {"q->-1", ""},
        {"'a++' + b", ""}, {"[x '--']", ""}, {"b % a++", ""}, {"a ++ b; c", ""},  // not one expression
    };
    // An empty string means none was found, which is also what a text that is not one expression
    // gives.
    for (const auto& c : cases) EXPECT_EQ(CommandText::assigningOperator(c.text), c.found) << c.text;
}
