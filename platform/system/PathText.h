#pragma once
// Path texts as programs give them: a `\` is read as `/` (programs written for the
// original platform use backslashes), and a path is absolute when it begins with `/`.
// Case-blind comparison keys fold only the ASCII letters, so a key never alters the
// bytes of a multi-byte file name.

#include <string>
#include <string_view>

namespace numora {

// The path with every `\` turned into `/`.
std::string mapPath(std::string_view path);

bool isAbsolutePath(std::string_view path);

// ASCII lower-casing: the case-blind comparison key of a name.
std::string lowerKey(std::string_view text);
void lowerInPlace(std::string& text);
char lowerAscii(char c);

// Case-blind equality of two names (ASCII letters fold).
bool equalsCaseBlind(std::string_view a, std::string_view b);

}  // namespace numora
