/*
 * Builds and reads run-time images and runs the library they carry. build copies the template
 * unchanged, appends the key-text marker block, then the library scrambled as one stream, then a
 * trailer of four little-endian words and the signature block. extract checks that trailer and the
 * marker against the file size before unscrambling the library from key position 0, the same start
 * build uses. run passes the extracted bytes through a temporary file into LibraryFiles::read,
 * then evaluates main with the engine's source-line callback replaced until the evaluation
 * returns.
 */
#include "engine/library/RuntimeImage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/ErrorMessages.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolEntry.h"
#include "engine/core/SymbolTable.h"
#include "engine/library/LibraryFiles.h"
#include "numeng1.h"
#include "platform/classlib/VArchiver.h"
#include "platform/system/MessageBox.h"

namespace {

constexpr unsigned boxStyle = numora::mbOk | numora::mbIconStop | numora::mbSystemModal;

void showFailure(const char* format, const char* name) {
    char text[1200];
    // snprintf cuts a message longer than 1199 characters instead of overrunning text; format is
    // expected to carry one %s for the name.
    std::snprintf(text, sizeof text, format, name);
    numora::showMessageBox(text, "Numora", boxStyle);
}

// Stores v least significant byte first, whatever the host's byte order; 0x00000120 is written as
// 20 01 00 00.
void putWord(unsigned char* at, uint32_t v) {
    for (int k = 0; k < 4; ++k) at[k] = (unsigned char)(v >> (8 * k));
}

// The word is reinterpreted as signed, so a stored value of 2^31 or more comes back negative and
// extract's t < 0 or l < 0 test rejects it.
int64_t getWord(const unsigned char* at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t(at[k]) << (8 * k);
    return int32_t(u);
}

// A block of 16 bytes: the text, its zero byte and zeros.
void textBlock(unsigned char* block, const char* text) {
    // Zeroing first makes the padding fixed, so two blocks built from the same text compare equal
    // under memcmp; the text must fit in 16 bytes.
    std::memset(block, 0, RuntimeImage::blockBytes);
    std::memcpy(block, text, std::strlen(text));
}

// Copies n bytes in blocks, scrambling them when position is not null.
bool copyBlocks(NumoFile& from, NumoFile& to, int n, int* position) {
    unsigned char buf[RuntimeImage::copyBytes];
    while (n > 0) {
        // The last chunk is the remainder: 2500 bytes go as 1024, 1024 and 452.
        const int chunk = n < RuntimeImage::copyBytes ? n : RuntimeImage::copyBytes;
        if (from.read(reinterpret_cast<char*>(buf), chunk) != chunk) return false;
        // The position returned for one chunk is passed into the next, so the library is XORed as
        // one stream and chunk boundaries do not change the result.
        if (position != nullptr) *position = RuntimeImage::scramble(buf, size_t(chunk), *position);
        if (to.write(reinterpret_cast<const char*>(buf), chunk) != chunk) return false;
        n -= chunk;
    }
    return true;
}

}  // namespace

int RuntimeImage::scramble(unsigned char* bytes, size_t count, int position) {
    for (size_t i = 0; i < count; ++i) {
        // The modulo accepts any incoming position, including the keyLength left by a previous
        // call; with keyLength 9, bytes 0 to 8 take key characters 0 to 8 and byte 9 wraps to
        // character 0.
        const int k = position % keyLength;
        position = k + 1;
        // XOR is its own inverse, so the same call from the same start position restores the
        // bytes.
        bytes[i] = (unsigned char)(bytes[i] ^ (unsigned char)keyText[k]);
    }
    return position;
}

bool RuntimeImage::build(const char* templatePath, const char* libraryPath, const char* imagePath) {
    NumoFile program, library, image;
    program.setName(templatePath);
    library.setName(libraryPath);
    image.setName(imagePath);
    image.setMode("wb");
    if (program.openRegular() == nullptr) {
        showFailure("Can not open %s", templatePath);
        return false;
    }
    if (library.openRegular() == nullptr) {
        showFailure("Can not open %s", libraryPath);
        return false;
    }
    if (image.open() == nullptr) {
        showFailure("Can not open %s", imagePath);
        return false;
    }
    const int t = program.size();
    const int l = library.size();
    int position = 0;
    unsigned char marker[blockBytes];
    textBlock(marker, keyText);
    bool ok = copyBlocks(program, image, t, nullptr);
    // Taken after the template copy, so on success it equals t; extract requires exactly that
    // equality.
    const int markerOffset = image.tell();
    ok = ok && image.write(reinterpret_cast<const char*>(marker), blockBytes) == blockBytes;
    // position starts at 0, the same start extract passes to scramble.
    ok = ok && copyBlocks(library, image, l, &position);
    unsigned char trailer[trailerBytes];
    putWord(trailer, uint32_t(markerOffset));
    putWord(trailer + 4, uint32_t(t));
    putWord(trailer + 8, uint32_t(l));
    // Word 3 is the constant 1 extract demands; bytes 16 to 31 hold the signature block, giving
    // 4·4 + 16 = 32 bytes.
    putWord(trailer + 12, 1);
    textBlock(trailer + 16, signature);
    ok = ok && image.write(reinterpret_cast<const char*>(trailer), trailerBytes) == trailerBytes;
    program.close();
    library.close();
    // fflush(nullptr) flushes every open C output stream, so data that cannot be written becomes a
    // failure here.
    if (ok && std::fflush(nullptr) == 0) {
        image.close();
        // The image runs as the template does: it takes the template's permission bits.
        struct stat st;
        // The mask 07777 keeps the permission bits, setuid, setgid and sticky included; if stat
        // fails the image keeps its default mode and the build still succeeds.
        if (::stat(templatePath, &st) == 0) ::chmod(imagePath, st.st_mode & 07777);
        return true;
    }
    image.close();
    ::unlink(imagePath);
    showFailure("Can not write %s", imagePath);
    return false;
}

bool RuntimeImage::extract(const char* imagePath, std::string& libraryBytes) {
    libraryBytes.clear();
    NumoFile image;
    image.setName(imagePath);
    if (image.openRegular() == nullptr) return false;
    const int64_t size = image.size();
    unsigned char trailer[trailerBytes];
    unsigned char expected[blockBytes];
    textBlock(expected, signature);
    // The file must hold at least a marker and a trailer; its last 32 bytes are read as the
    // trailer and must end in the signature block.
    if (size < blockBytes + trailerBytes || image.seek(int(size - trailerBytes)) != int(size - trailerBytes) ||
        image.read(reinterpret_cast<char*>(trailer), trailerBytes) != trailerBytes ||
        std::memcmp(trailer + 16, expected, blockBytes) != 0)
        return false;
    const int64_t markerOffset = getWord(trailer), t = getWord(trailer + 4), l = getWord(trailer + 8);
    // The parts must account for the whole file: with t 1000 and l 500 the size must be 1000 + 16
    // + 500 + 32 = 1548, so an image with bytes added or cut off is refused.
    if (getWord(trailer + 12) != 1 || markerOffset != t || t < 0 || l < 0 || t + blockBytes + l + trailerBytes != size)
        return false;
    unsigned char marker[blockBytes];
    // expected is reused: the 16 bytes at offset t must be the key-text block.
    textBlock(expected, keyText);
    if (image.seek(int(t)) != int(t) || image.read(reinterpret_cast<char*>(marker), blockBytes) != blockBytes ||
        std::memcmp(marker, expected, blockBytes) != 0)
        return false;
    libraryBytes.resize(size_t(l));
    // After the marker read the file stands at t + 16, where the library begins; an empty library
    // skips the read and gives an empty string.
    if (l > 0 && image.read(libraryBytes.data(), int(l)) != int(l)) {
        libraryBytes.clear();
        return false;
    }
    scramble(reinterpret_cast<unsigned char*>(libraryBytes.data()), libraryBytes.size(), 0);
    return true;
}

namespace {

// The one line an image runs.
const char entryLine[] = "main";

// Source-line callback with ctx pointing at run's done flag: a null buf is answered with 1; the
// first call with a buffer writes main and answers 4, its length without the terminator; every
// later call answers 0.
int entrySource(char* buf, void* ctx) {
    auto* done = static_cast<bool*>(ctx);
    if (buf == nullptr) return 1;
    if (*done) return 0;
    *done = true;
    std::snprintf(buf, sizeof entryLine, "%s", entryLine);
    return int(sizeof entryLine) - 1;
}

// The library goes through a private file: the archive reads named files. Answers
// LibraryFiles::read's code (error 27 when the file could not be made or read).
int mergeLibrary(QalixProgram& engine, const std::string& bytes) {
    char path[] = "/tmp/numora_runtime_XXXXXX";
    // mkstemp replaces the six X's with a unique name, creates the file and answers its
    // descriptor, or -1.
    const int fd = ::mkstemp(path);
    if (fd < 0) return errorFileReadWrite;
    // A short write is a failure; the archive is opened only when every byte reached the file.
    int code = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : errorFileReadWrite;
    ::close(fd);
    if (code == 0) {
        VArchiver archive;
        code = archive.open(path, VArchiver::Read) ? LibraryFiles::read(engine, archive) : errorFileReadWrite;
        archive.close();
    }
    ::unlink(path);
    return code;
}

}  // namespace

RuntimeImage::Run RuntimeImage::run(QalixProgram* engine, const char* imagePath) {
    std::string library;
    if (!extract(imagePath, library)) return Run::NoLibrary;
    // errorOperationFailed from the read means the library merged with links missing; any other
    // nonzero code means it was refused.
    if (const int code = mergeLibrary(*engine, library))
        return code == errorOperationFailed ? Run::LinksMissing : Run::LibraryRefused;
    const SymbolEntry* entry = engine->globalTable->find(entryLine, 0);
    // Only a symbol whose kind lies in the function range FUNCTION_MPAR to FUNCTION_0PAR counts;
    // any other symbol named main gives NoMain.
    if (entry == nullptr || entry->kind < SymbolEntry::FUNCTION_MPAR || entry->kind > SymbolEntry::FUNCTION_0PAR)
        return Run::NoMain;
    // The line comes from the image itself, whatever source the host gave the engine.
    const QalixProgram::CallbackSlot saved = engine->callbacks[QalixSourceLine];
    bool done = false;
    QalixSetCallBack(engine, QalixSourceLine, &done, reinterpret_cast<void*>(&entrySource));
    QalixValueRecord record;
    int result = 0;
    const int code = QalixEvaluate(engine, &record, &result);
    engine->callbacks[QalixSourceLine] = saved;
    // errorReturnToHost counts as a normal finish of main, like code 0.
    return code == 0 || code == errorReturnToHost ? Run::MainRan : Run::MainFailed;
}

void bindRuntimeImage(QalixProgram&) {
    // The result is dropped: build shows its own message box and no error code is set.
    RuntimeImage::build(RuntimeImage::templateName, RuntimeImage::libraryName, RuntimeImage::imageName);
}

void opBind(QalixProgram& engine, int argument) {
    engine.opToApp(argument);
    bindRuntimeImage(engine);
}
