#include "waveform/CommandText.h"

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

bool CommandText::singleExpression(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') return false;
        if (inString) {
            // A doubled quote stays in the string.
            if (c == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'')
                    ++i;
                else
                    inString = false;
            }
            continue;
        }
        switch (c) {
        case '\'': {
            // After a name, a closing bracket or a quote it is the transpose.
            const char before = i > 0 ? text[i - 1] : '\0';
            if (!(isNameChar(before) || before == ')' || before == ']' || before == '\'')) inString = true;
            break;
        }
        case '%':
            // A comment runs to the end of the line, which is the end of the text.
            return true;
        case '(':
        case '[':
            ++depth;
            break;
        case ')':
        case ']':
            if (depth > 0) --depth;
            break;
        case ';':
            return false;
        case ',':
            if (depth == 0) return false;
            break;
        case '!':
            if (i + 1 >= text.size() || text[i + 1] != '=') return false;
            break;
        default:
            break;
        }
    }
    return true;
}
