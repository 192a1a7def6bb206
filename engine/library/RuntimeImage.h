// RuntimeImage - run-time images: a program template and a library joined in one file.
//
// _bind writes the template's bytes, a 16-byte marker block holding the key text, the
// library XORed with that key repeated from its first character, and a 32-byte trailer:
// the marker's offset, the template size, the library size, the number 1 and a 16-byte
// signature block. The run-time template finds its own trailer, checks it against the
// file, and takes its library back out. The scrambling keeps casual eyes off the library
// and protects nothing: the key is in the image itself.
#pragma once

#include <cstddef>
#include <string>

class QalixProgram;

class RuntimeImage {
public:
    static constexpr char keyText[] = "Qx7mRv2Lp";
    static constexpr int keyLength = 9;
    static constexpr char signature[] = "corvexxx1";
    static constexpr int blockBytes = 16;
    static constexpr int trailerBytes = 32;
    static constexpr int copyBytes = 1024;
    // The fixed names _bind works on, in the current directory.
    static constexpr const char* templateName = "numora.rtm";
    static constexpr const char* libraryName = "numora.mlb";
    static constexpr const char* imageName = "numorart.exe";

    // XORs count bytes with the key from position (carried from call to call); answers the
    // position for the next call.
    static int scramble(unsigned char* bytes, size_t count, int position);
    // Joins the template and the library into the image. On failure a message box names
    // the file that failed; no image is left behind and every file is closed.
    static bool build(const char* templatePath, const char* libraryPath, const char* imagePath);
    // The library of an image, unscrambled; false when the file is no whole image.
    static bool extract(const char* imagePath, std::string& library);

    // What running an image came to: main ran (or failed); the file holds no whole image;
    // its library was refused (damaged: nothing merged) or merged with links missing (as
    // _loadlib's error 3), so main did not run; the library has no main.
    enum class Run { MainRan, MainFailed, NoLibrary, LibraryRefused, LinksMissing, NoMain };
    // What the template does with its own file: takes the library out, merges it into
    // engine (fresh, its host's callbacks set) and evaluates the line "main" there. The
    // error of a failed main stays in the engine for its host to read.
    static Run run(QalixProgram* engine, const char* imagePath);
};

// _bind: builds numorart.exe from numora.rtm and numora.mlb in the current directory.
void bindRuntimeImage(QalixProgram& engine);

// Row 173 "bind", the run-time image entry of the return-to-host family: its parameter cell
// is taken and released like the family's others, then the image is built. A failure shows
// a message box and sets no error code: the engine goes on.
void opBind(QalixProgram& engine, int argument);
