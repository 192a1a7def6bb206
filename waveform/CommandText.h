#pragma once
// CommandText - the command texts the waveform editor builds for the engine out of texts
// that come from outside: file names, catalogue and trace texts, waveform names. A text
// goes into a command only as a string of the language ('...', each quote doubled) and a
// name only when it is an identifier, so nothing put into a command can end its string,
// start another statement or run a '!' command. What no quoting can carry (a line break
// or another control character ends the engine's line; the load command's file word ends
// at a blank, ',', ';' or '%') is refused with a reason the user is shown. Equations are
// program text by nature; they are taken only as one expression, so an equation read from
// a document cannot carry a statement or a '!' command along with it, and the names one
// expression reads are found by the same reading, so what it may call can be judged; so
// are its increments and decrements, the only operators of one expression that assign,
// and the strings and names its calls take.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CommandText {
public:
    // Whether text may stand in a quoted string: no control character.
    static bool quotable(std::string_view text);
    // text as a string of the language; nothing when it is not quotable.
    static std::optional<std::string> quoted(std::string_view text);

    // The variable a WAVE file loads into: its base name (no folder, no extension) in
    // lower case, with "w" before a leading digit; "" when that is not an identifier.
    static std::string waveVariable(const std::string& path);
    // The command of File > Load for path: a ".wav" file (any case) is read by wave_ul
    // into <b> and <b>_2; any other file by the load command. Nothing, with problem set,
    // when the name cannot be passed.
    static std::optional<std::string> loadCommand(const std::string& path, std::string& problem);

    // The values of one instrument transfer (see downloadCall and uploadCall).
    struct Transfer {
        std::string function;  // the engine function the catalogue names
        std::string waveform;  // the waveform's (and its variable's) name
        std::int32_t device = 0;
        std::string board, address, traceName;
        std::string text1, text2, text3;  // [] in the call when empty
        std::int32_t traceNumber = 0, start = 0, stop = 0;
        double amplitude = 1.0, frequency = 100.0;
        std::string mode;
    };
    // function(waveform, device, 'board', 'address', 'traceName', text2, text3, text1,
    // traceNumber, start, stop, amplitude, frequency, 'mode', 'waveform');
    static std::optional<std::string> downloadCall(const Transfer& t, std::string& problem);
    // waveform=function(device, 'board', 'address', 'traceName', text2, text3, text1,
    // traceNumber, start, stop, 'waveform');
    static std::optional<std::string> uploadCall(const Transfer& t, std::string& problem);

    // Whether text is one expression, its strings found by the engine's own lexer rules:
    // outside them no ';', no '!', no line break and no ',' outside brackets.
    static bool singleExpression(std::string_view text);
    static constexpr const char* notOneExpression =
        "An equation is one expression: ';', '!', a line break and a ',' outside brackets are not taken";
    // The names text reads outside its strings, each once, in the order they first come;
    // nothing when text is not one expression.
    static std::optional<std::vector<std::string>> expressionNames(std::string_view text);
    // The first "++" or "--" of text outside its strings, as the engine's lexer finds them
    // (either assigns to the variable it stands beside); "" when there is none, and when
    // text is not one expression.
    static std::string assigningOperator(std::string_view text);

    // A string, or a name read, that stands inside brackets: calls names the function
    // each bracket around it follows, innermost first ("" for a bracket that follows no
    // name: a matrix or a grouping).
    struct Enclosed {
        std::string name;  // "" for a string
        std::vector<std::string> calls;
    };
    // Every string of text, and every name it reads, that stands inside brackets, in the
    // order they come; nothing when text is not one expression.
    static std::optional<std::vector<Enclosed>> enclosedArguments(std::string_view text);

private:
    // singleExpression's reading; names, when given, collects the names read, assigning,
    // when given, receives the first operator that assigns, and enclosed, when given,
    // collects what stands inside brackets.
    static bool readExpression(std::string_view text, std::vector<std::string>* names, std::string* assigning = nullptr,
                               std::vector<Enclosed>* enclosed = nullptr);
    // head: the quoted board, address and trace name; texts: the three optional texts,
    // each followed by ','.
    static bool transferTexts(const Transfer& t, std::string& head, std::string& texts, std::string& problem);
};
