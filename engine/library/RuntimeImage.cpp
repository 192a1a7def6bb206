#include "engine/library/RuntimeImage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/NumoFile.h"
#include "engine/core/QalixProgram.h"
#include "platform/system/MessageBox.h"

namespace {

constexpr unsigned boxStyle = numora::mbOk | numora::mbIconStop | numora::mbSystemModal;

void showFailure(const char* format, const char* name) {
    char text[1200];
    std::snprintf(text, sizeof text, format, name);
    numora::showMessageBox(text, "Numora", boxStyle);
}

void putWord(unsigned char* at, uint32_t v) {
    for (int k = 0; k < 4; ++k) at[k] = (unsigned char)(v >> (8 * k));
}

int64_t getWord(const unsigned char* at) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= uint32_t(at[k]) << (8 * k);
    return int32_t(u);
}

// A block of 16 bytes: the text, its zero byte and zeros.
void textBlock(unsigned char* block, const char* text) {
    std::memset(block, 0, RuntimeImage::blockBytes);
    std::memcpy(block, text, std::strlen(text));
}

// Copies n bytes in blocks, scrambling them when position is not null.
bool copyBlocks(NumoFile& from, NumoFile& to, int n, int* position) {
    unsigned char buf[RuntimeImage::copyBytes];
    while (n > 0) {
        const int chunk = n < RuntimeImage::copyBytes ? n : RuntimeImage::copyBytes;
        if (from.read(reinterpret_cast<char*>(buf), chunk) != chunk) return false;
        if (position != nullptr) *position = RuntimeImage::scramble(buf, size_t(chunk), *position);
        if (to.write(reinterpret_cast<const char*>(buf), chunk) != chunk) return false;
        n -= chunk;
    }
    return true;
}

}  // namespace

int RuntimeImage::scramble(unsigned char* bytes, size_t count, int position) {
    for (size_t i = 0; i < count; ++i) {
        const int k = position % keyLength;
        position = k + 1;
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
    const int markerOffset = image.tell();
    ok = ok && image.write(reinterpret_cast<const char*>(marker), blockBytes) == blockBytes;
    ok = ok && copyBlocks(library, image, l, &position);
    unsigned char trailer[trailerBytes];
    putWord(trailer, uint32_t(markerOffset));
    putWord(trailer + 4, uint32_t(t));
    putWord(trailer + 8, uint32_t(l));
    putWord(trailer + 12, 1);
    textBlock(trailer + 16, signature);
    ok = ok && image.write(reinterpret_cast<const char*>(trailer), trailerBytes) == trailerBytes;
    program.close();
    library.close();
    if (ok && std::fflush(nullptr) == 0) {
        image.close();
        // The image runs as the template does: it takes the template's permission bits.
        struct stat st;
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
    if (size < blockBytes + trailerBytes || image.seek(int(size - trailerBytes)) != int(size - trailerBytes) ||
        image.read(reinterpret_cast<char*>(trailer), trailerBytes) != trailerBytes ||
        std::memcmp(trailer + 16, expected, blockBytes) != 0)
        return false;
    const int64_t markerOffset = getWord(trailer), t = getWord(trailer + 4), l = getWord(trailer + 8);
    if (getWord(trailer + 12) != 1 || markerOffset != t || t < 0 || l < 0 ||
        t + blockBytes + l + trailerBytes != size)
        return false;
    unsigned char marker[blockBytes];
    textBlock(expected, keyText);
    if (image.seek(int(t)) != int(t) || image.read(reinterpret_cast<char*>(marker), blockBytes) != blockBytes ||
        std::memcmp(marker, expected, blockBytes) != 0)
        return false;
    libraryBytes.resize(size_t(l));
    if (l > 0 && image.read(libraryBytes.data(), int(l)) != int(l)) {
        libraryBytes.clear();
        return false;
    }
    scramble(reinterpret_cast<unsigned char*>(libraryBytes.data()), libraryBytes.size(), 0);
    return true;
}

void bindRuntimeImage(QalixProgram&) {
    RuntimeImage::build(RuntimeImage::templateName, RuntimeImage::libraryName, RuntimeImage::imageName);
}

void opBind(QalixProgram& engine, int argument) {
    engine.opToApp(argument);
    bindRuntimeImage(engine);
}
