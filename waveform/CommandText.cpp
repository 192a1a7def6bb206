#include "waveform/CommandText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/system/PathText.h"
#include "waveform/WaveUtilities.h"

namespace {

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The last component of a path ('/' and '\' both separate).
std::string baseName(const std::string& path) {
    const std::string mapped = numora::mapPath(path);
    const std::size_t slash = mapped.rfind('/');
    return slash == std::string::npos ? mapped : mapped.substr(slash + 1);
}

std::string number(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

bool CommandText::quotable(std::string_view text) {
    for (char c : text)
        if (isControl(c)) return false;
    return true;
}

std::optional<std::string> CommandText::quoted(std::string_view text) {
    if (!quotable(text)) return std::nullopt;
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string CommandText::waveVariable(const std::string& path) {
    std::string name = baseName(path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    numora::lowerInPlace(name);
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') name = "w" + name;
    return isIdentifierName(name) ? name : std::string();
}

std::optional<std::string> CommandText::loadCommand(const std::string& path, std::string& problem) {
    if (path.empty()) {
        problem = "No file name was given";
        return std::nullopt;
    }
    if (!quotable(path)) {
        problem = "The file name holds a line break or another control character and cannot be passed to the engine";
        return std::nullopt;
    }
    const bool wave =
        path.size() >= 4 && numora::equalsCaseBlind(std::string_view(path).substr(path.size() - 4), ".wav");
    if (wave) {
        const std::string b = waveVariable(path);
        if (b.empty()) {
            problem = "The name of " + baseName(path) +
                      " does not make a variable name: it must begin with a letter or a digit and hold only "
                      "letters, digits and _ (at most 32)";
            return std::nullopt;
        }
        return "[" + b + ", " + b + "_2]=wave_ul(" + quoted(path).value() + ");";
    }
    // The load command takes its file as a word: it ends at a blank, and ',', ';' and '%'
    // end the statement.
    for (char c : path)
        if (c == ' ' || c == ',' || c == ';' || c == '%') {
            problem =
                "The file name holds a blank or one of , ; % and cannot be passed to the load command: rename the "
                "file";
            return std::nullopt;
        }
    return "load " + path;
}

bool CommandText::transferTexts(const Transfer& t, std::string& head, std::string& texts, std::string& problem) {
    if (!isIdentifierName(t.function)) {
        problem = "The instrument catalogue names the function '" + t.function +
                  "', which is not a function name: a letter, then letters, digits or _";
        return false;
    }
    if (!isIdentifierName(t.waveform)) {
        problem = "Invalid Waveform Name, try again";
        return false;
    }
    if (!std::isfinite(t.amplitude) || !std::isfinite(t.frequency)) {
        problem = "The amplitude and the frequency must be finite";
        return false;
    }
    const std::optional<std::string> board = quoted(t.board), address = quoted(t.address), trace = quoted(t.traceName);
    if (!board || !address || !trace) {
        problem = "An instrument address or the trace name holds a line break or another control character";
        return false;
    }
    head = board.value() + ", " + address.value() + ", " + trace.value();
    texts.clear();
    for (const std::string* text : {&t.text2, &t.text3, &t.text1}) {
        if (text->empty()) {
            texts += "[],";
            continue;
        }
        const std::optional<std::string> q = quoted(*text);
        if (!q) {
            problem =
                "A text of the instrument catalogue or the set-up holds a line break or another control character";
            return false;
        }
        texts += *q + ",";
    }
    return true;
}

std::optional<std::string> CommandText::downloadCall(const Transfer& t, std::string& problem) {
    std::string head, texts;
    const std::optional<std::string> mode = quoted(t.mode);
    if (!transferTexts(t, head, texts, problem)) return std::nullopt;
    if (!mode) {
        problem = "The download mode holds a control character";
        return std::nullopt;
    }
    return t.function + "(" + t.waveform + ", " + std::to_string(t.device) + ", " + head + ", " + texts + " " +
           std::to_string(t.traceNumber) + ", " + std::to_string(t.start) + ", " + std::to_string(t.stop) + ", " +
           number("%g", t.amplitude) + ", " + number("%g", t.frequency) + ", " + *mode + ", '" + t.waveform + "');";
}

std::optional<std::string> CommandText::uploadCall(const Transfer& t, std::string& problem) {
    std::string head, texts;
    if (!transferTexts(t, head, texts, problem)) return std::nullopt;
    return t.waveform + "=" + t.function + "(" + std::to_string(t.device) + ", " + head + "," + texts +
           std::to_string(t.traceNumber) + ", " + std::to_string(t.start) + ", " + std::to_string(t.stop) + ", '" +
           t.waveform + "');";
}

bool CommandText::singleExpression(std::string_view text) { return readExpression(text, nullptr); }

std::optional<std::vector<std::string>> CommandText::expressionNames(std::string_view text) {
    std::vector<std::string> names;
    if (!readExpression(text, &names)) return std::nullopt;
    return names;
}

std::string CommandText::assigningOperator(std::string_view text) {
    std::string assigning;
    if (!readExpression(text, nullptr, &assigning)) return "";
    return assigning;
}

std::optional<std::vector<CommandText::Enclosed>> CommandText::enclosedArguments(std::string_view text) {
    std::vector<Enclosed> enclosed;
    if (!readExpression(text, nullptr, nullptr, &enclosed)) return std::nullopt;
    return enclosed;
}

bool CommandText::readExpression(std::string_view text, std::vector<std::string>* names, std::string* assigning,
                                 std::vector<Enclosed>* enclosed) {
    // The text is read token by token as the engine's lexer reads it, so a quote is a
    // string's start exactly where the engine takes it for one: a quote right after a
    // name, a number's last digit, ')', ']' or another quote is the transpose, and ".'"
    // is one operator. A line break (or a zero byte, which ends the engine's text) would
    // start another line whatever comes before it.
    for (char c : text)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int depth = 0;
    // The open brackets, innermost last: the name each follows ("" for none), and the
    // name just read, which a '(' after it calls.
    std::vector<std::string> brackets;
    std::string lastName;
    const auto enclose = [&](std::string name) {
        if (enclosed == nullptr || brackets.empty()) return;
        enclosed->push_back({std::move(name), std::vector<std::string>(brackets.rbegin(), brackets.rend())});
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const char c = text[i++];
        if (c == ' ' || c == '\t') continue;
        std::string called = std::move(lastName);
        lastName.clear();
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            while (isNameChar(at(i))) ++i;
            std::string name(text.substr(start, i - start));
            enclose(name);
            if (names != nullptr && std::find(names->begin(), names->end(), name) == names->end())
                names->push_back(name);
            lastName = std::move(name);
            continue;
        }
        if (isDigit(c) || (c == '.' && isDigit(at(i)))) {
            while (isDigit(at(i))) ++i;
            if (c != '.' && at(i) == '.') ++i;
            while (isDigit(at(i))) ++i;
            if (at(i) == 'e' || at(i) == 'E') {
                std::size_t q = i + 1;
                if (at(q) == '+' || at(q) == '-') ++q;
                // The engine refuses the whole text.
                if (!isDigit(at(q))) return false;
                while (isDigit(at(q))) ++q;
                i = q;
            }
            if (std::string_view("ijIJdDrR").find(at(i)) != std::string_view::npos && at(i) != '\0') ++i;
            continue;
        }
        switch (c) {
        case '\'': {
            const char before = start > 0 ? text[start - 1] : '\0';
            if (isNameChar(before) || before == ')' || before == ']' || before == '\'') break;
            // A string: a doubled quote stays in it; one left open is the engine's error.
            for (;;) {
                if (i >= text.size()) return false;
                if (text[i++] != '\'') continue;
                if (at(i) != '\'') break;
                ++i;
            }
            enclose("");
            break;
        }
        case '+':
        case '-':
            // The lexer reads "->" as one operator, and a second '+' or '-' right after the
            // first as an increment or a decrement ("a - -b" and "a+ +b" are neither).
            if (c == '-' && at(i) == '>') {
                ++i;
            } else if (at(i) == c) {
                ++i;
                if (assigning != nullptr && assigning->empty()) *assigning = std::string(2, c);
            }
            break;
        case '.':
            // ".'" (and ".*", "./", ".^", ".\\") is one operator.
            if (std::string_view("*/^'\\").find(at(i)) != std::string_view::npos && at(i) != '\0') ++i;
            break;
        case '%':
        case '#':
            // A comment runs to the end of the line, which is the end of the text.
            return true;
        case '(':
        case '[':
            ++depth;
            brackets.push_back(c == '(' ? std::move(called) : std::string());
            break;
        case ')':
        case ']':
            if (depth > 0) --depth;
            if (!brackets.empty()) brackets.pop_back();
            break;
        case ';':
        case '!':
            return false;
        case ',':
            // Inside brackets it separates arguments or elements; outside, statements.
            if (depth == 0) return false;
            break;
        default:
            break;
        }
    }
    return true;
}
