#pragma once
// EquationCheck - whether an equation read from a file may be evaluated without asking the
// user. An equation is code: one expression can still call what acts outside the engine's
// values (eval and feval, which run any text, '!' commands through them, files, devices,
// the workspace, the search path, a program file lying in the working folder). Such an
// equation runs unasked only when every name it reads, found by the engine lexer's own
// rules (CommandText), is a value the engine holds (the document's waveforms are published
// to it as variables, which the engine reads before any function of the same name), one
// of a fixed list of built-in numeric functions and constants that act on nothing else, or
// one of the editor's own program files as the engine's search finds it now: in the
// editor's own folder, not hidden by a file of that name found first. The list is kept
// here, in one place; a name not on it waits for the user's yes. One expression assigns
// only through "++" and "--" (an assignment, "+=" and the like and ":=" are statements,
// which the engine refuses after the editor's own "name ="): an equation that holds
// either waits for the yes too, whatever it names. A listed built-in called with a string
// (an option call, such as rand's choice of distribution or its seed, which lasts beyond
// the equation) waits for the yes as well.

#include <string>
#include <string_view>
#include <vector>

class QalixSession;

class EquationCheck {
public:
    // What keeps text from running unasked: its first "++" or "--", else its first name
    // that does not pass, else the first listed built-in it gives a string; "" when
    // nothing does (and when text is not one expression, which the evaluation refuses
    // itself).
    static std::string stoppingName(std::string_view text, QalixSession& engine);

    // The built-in numeric functions, constants and keywords an equation may read, spelt
    // as the engine holds them. A name passes only when the engine's own table holds it
    // as spelt; another spelling the engine would look for as a program file.
    static const std::vector<std::string_view>& numericBuiltins();
    // The editor's own program files, which its transform commands call.
    static const std::vector<std::string_view>& editorProgramFiles();

private:
    static bool listed(const std::vector<std::string_view>& list, std::string_view name);
    static bool editorFileFound(const std::string& name, QalixSession& engine);
};
