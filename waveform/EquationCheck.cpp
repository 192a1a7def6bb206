#include "waveform/EquationCheck.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/system/PathText.h"
#include "waveform/CommandText.h"
#include "waveform/QalixSession.h"

namespace fs = std::filesystem;

const std::vector<std::string_view>& EquationCheck::numericBuiltins() {
    // Functions of numbers that neither read nor write anything but their arguments:
    // nothing that runs a text (eval, feval), asks the user (input, pause, keyboard),
    // reaches a device, a file, the workspace, the search path, the library, help or the
    // graphics, nor defines relations.
    static const std::vector<std::string_view> names = {
        // element by element
        "abs", "acos", "asin", "atan", "atan2", "ceil", "conj", "cos", "cosh", "exp", "fix", "floor", "imag", "log",
        "real", "rem", "round", "sign", "sin", "sinh", "sqrt", "tan", "tanh", "finite", "isinf", "isnan",
        // constructors
        "ones", "zeros", "eye", "rand",
        // reductions and shape
        "all", "any", "cumprod", "cumsum", "max", "mean", "min", "prod", "sum", "length", "size", "sort", "isempty",
        "iscmplx", "iscol", "isrow", "isscalar", "isvector", "isreal",
        // transforms, linear algebra, filters
        "_fft", "_ifft", "det", "inv", "rcond", "_chol", "_lu", "_qr", "_svd", "_eig", "_hess", "_schur", "_filter",
        "_remez",
        // constants, and the last index
        "pi", "eps", "i", "j", "NaN", "inf", "end"};
    return names;
}

const std::vector<std::string_view>& EquationCheck::editorProgramFiles() {
    static const std::vector<std::string_view> names = {"wfft", "wifft", "wnorm", "ptr", "rtp", "norm2"};
    return names;
}

bool EquationCheck::listed(const std::vector<std::string_view>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(),
                       [name](std::string_view n) { return numora::equalsCaseBlind(n, name); });
}

bool EquationCheck::editorFileFound(const std::string& name, QalixSession& engine) {
    if (engine.programFiles().empty()) return false;
    const std::string path = engine.programFilePath(name);
    if (path.empty()) return false;
    std::error_code ec;
    const bool same = fs::equivalent(fs::path(path).parent_path(), fs::path(engine.programFiles()), ec);
    return !ec && same;
}

std::string EquationCheck::stoppingName(std::string_view text, QalixSession& engine) {
    const std::optional<std::vector<std::string>> names = CommandText::expressionNames(text);
    if (!names) return "";
    // It changes the variable it stands beside, whatever that is.
    if (std::string op = CommandText::assigningOperator(text); !op.empty()) return op;
    for (const std::string& name : *names) {
        // A value is read before a function or a file of its name.
        if (engine.isVariable(name)) continue;
        // A built-in is found in the engine's own table, never as a file.
        if (listed(numericBuiltins(), name) && engine.knowsName(name)) continue;
        if (listed(editorProgramFiles(), name) && editorFileFound(name, engine)) continue;
        return name;
    }
    // A listed built-in given a string is an option call, which may change the engine for
    // good (rand('normal') and rand(7, 'seed') change every later rand): it asks as a name
    // off the list does. A string reaches it as written or through a variable that holds one.
    const std::optional<std::vector<CommandText::Enclosed>> enclosed = CommandText::enclosedArguments(text);
    if (!enclosed) return "";
    for (const CommandText::Enclosed& e : *enclosed) {
        if (!e.name.empty() && !engine.isStringVariable(e.name)) continue;
        for (const std::string& call : e.calls)
            if (!call.empty() && listed(numericBuiltins(), call)) return call;
    }
    return "";
}
