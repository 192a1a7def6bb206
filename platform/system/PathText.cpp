/*
 * Path-text helpers: backslashes map to slashes, a default extension is added to a bare file name,
 * and names compare case-blind by folding only the ASCII letters.
 */
#include "platform/system/PathText.h"

namespace numora {

std::string mapPath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// Tests the unmapped first character, so `\dir` counts as absolute without calling mapPath.
bool isAbsolutePath(std::string_view path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

std::string withDefaultExtension(std::string_view word, std::string_view extension) {
    std::string path = mapPath(word);
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Example: "data.v1\table" maps to "data.v1/table"; the last slash is at 7, so the name starts
    // at 8; "table" holds no dot, so ".csv" is appended.
    if (path.find('.', nameStart) == std::string::npos) path += extension;
    return path;
}

// Bytes outside A–Z, including every byte of a multi-byte character, pass through unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void lowerInPlace(std::string& text) {
    for (char& c : text) c = lowerAscii(c);
}

std::string lowerKey(std::string_view text) {
    std::string out(text);
    lowerInPlace(out);
    return out;
}

bool equalsCaseBlind(std::string_view a, std::string_view b) {
    // Folding never changes a length, so differing sizes can never be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

}  // namespace numora
