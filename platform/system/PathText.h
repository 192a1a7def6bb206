#pragma once
// Path texts as programs give them: a `\` is read as `/` (programs written for the
// original platform use backslashes), and a path is absolute when it begins with `/`.
// Case-blind comparison keys fold only the ASCII letters, so a key never alters the
// bytes of a multi-byte file name.

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace numora {

// The path with every `\` turned into `/`.
std::string mapPath(std::string_view path);

bool isAbsolutePath(std::string_view path);

// The longest path text the system opens; a command's file word is read up to this
// length, so that a longer word fails to open instead of naming some shorter file.
inline constexpr std::size_t pathTextLimit = PATH_MAX;

// The file a command's file word names: the word whole, a `\` read as `/`, with extension
// appended when the word's last component holds no `.` (dots in folder names do not count).
std::string withDefaultExtension(std::string_view word, std::string_view extension);

// ASCII lower-casing: the case-blind comparison key of a name.
std::string lowerKey(std::string_view text);
void lowerInPlace(std::string& text);
char lowerAscii(char c);

// Case-blind equality of two names (ASCII letters fold).
bool equalsCaseBlind(std::string_view a, std::string_view b);

}  // namespace numora
