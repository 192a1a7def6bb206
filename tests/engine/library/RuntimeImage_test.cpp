// Run-time images: the layout _bind writes (template, marker block, scrambled library,
// trailer), the scrambling's independence of block boundaries, failures that leave no
// image, the reader's checks of a trailer, and an image that runs its library's main.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/QalixProgram.h"
#include "engine/library/BuiltinChecks.h"
#include "engine/library/RuntimeImage.h"
#include "engine/library/ScratchDirectory.h"
#include "platform/system/MessageBox.h"

using namespace builtin_checks;

namespace {

// Copies text into 16 zero bytes, the width of the marker and signature blocks in the image
// layout.
std::string block(const char* text) {
    std::string b(16, '\0');
    for (size_t k = 0; text[k] != 0; ++k) b[k] = text[k];
    return b;
}

// A fixed seed gives the same n bytes on every run, each draw narrowed to one byte.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = char(random());
    return s;
}

struct Box {
    std::string text;
    std::string caption;
    unsigned style = 0;
};

// Records the message boxes raised while it lives.
class BoxRecorder {
public:
    // Installs record as the hook with this object as its context, keeping the hook that was there
    // so the destructor can put it back.
    BoxRecorder() { previous_ = numora::setMessageBoxHook(&record, this); }
    ~BoxRecorder() { numora::setMessageBoxHook(previous_); }
    std::vector<Box> boxes;

private:
    static int record(void* ctx, const char* text, const char* caption, unsigned style) {
        // A null caption is stored as an empty string, since std::string can not be built from a
        // null pointer.
        static_cast<BoxRecorder*>(ctx)->boxes.push_back({text, caption != nullptr ? caption : "", style});
        return numora::mbResultOk;
    }
    numora::MessageBoxSlot previous_;
};

class RuntimeImageTest : public ::testing::Test {
protected:
    // Declared before host, so the working directory moves into the scratch directory before the
    // engine is made and returns only after the engine is destroyed.
    ScratchDirectory dir;
    EngineHost host;
};

TEST_F(RuntimeImageTest, EmptyLibraryLayout) {
    const std::string program = randomBytes(3000, 1);
    ScratchDirectory::write("numora.rtm", program);
    ScratchDirectory::write("numora.mlb", "");
    ASSERT_EQ(host.evaluate("_bind"), 0) << host.errorText();
    const std::string image = ScratchDirectory::read("numorart.exe");
    // With an empty library the image is the template, a 16-byte marker block and a 32-byte
    // trailer: words for marker offset, template size, library size and a count of 1, then a
    // 16-byte signature block.
    const size_t t = program.size();
    ASSERT_EQ(image.size(), t + 48);
    EXPECT_EQ(image.substr(0, t), program);
    EXPECT_EQ(image.substr(t, 16), block(RuntimeImage::keyText));
    EXPECT_EQ(wordAt(image, t + 16), int32_t(t));
    EXPECT_EQ(wordAt(image, t + 20), int32_t(t));
    EXPECT_EQ(wordAt(image, t + 24), 0);
    EXPECT_EQ(wordAt(image, t + 28), 1);
    EXPECT_EQ(image.substr(t + 32), block("corvexxx1"));
    // Starts non-empty so that extract is shown to replace the string rather than append to it.
    std::string library = "left over";
    EXPECT_TRUE(RuntimeImage::extract("numorart.exe", library));
    EXPECT_EQ(library, "");
}

TEST_F(RuntimeImageTest, LibraryScrambledAsOneStream) {
    const std::string program = randomBytes(2049, 2);
    const std::string library = randomBytes(2500, 3);
    ScratchDirectory::write("numora.rtm", program);
    ScratchDirectory::write("numora.mlb", library);
    ASSERT_EQ(host.evaluate("_bind"), 0);
    const std::string image = ScratchDirectory::read("numorart.exe");
    ASSERT_EQ(image.size(), program.size() + 48 + library.size());
    // The scrambled library sits right after the 16-byte marker block and before the trailer.
    const std::string scrambled = image.substr(program.size() + 16, library.size());
    const std::string key = RuntimeImage::keyText;
    ASSERT_EQ(key.size(), 9u);
    // Byte k is XORed with key byte k mod 9, counted from the start of the library.
    for (size_t k = 0; k < library.size(); ++k) ASSERT_EQ(char(scrambled[k] ^ key[k % 9]), library[k]) << "byte " << k;
    // The library size word lies 24 bytes from the end, inside the 32-byte trailer.
    EXPECT_EQ(wordAt(image, image.size() - 24), int32_t(library.size()));

    // Blocks of any size carry the key position: the same bytes as in one piece.
    for (size_t blockSize : {size_t(1024), size_t(7), size_t(1)}) {
        std::string pieces = library;
        int position = 0;
        // Each call returns the key position to resume at; with 7-byte blocks the second call
        // starts on library byte 7 with key byte 7, the third on byte 14 with key byte 5.
        for (size_t at = 0; at < pieces.size(); at += blockSize)
            position = RuntimeImage::scramble(reinterpret_cast<unsigned char*>(&pieces[at]),
                                              std::min(blockSize, pieces.size() - at), position);
        EXPECT_EQ(pieces, scrambled) << blockSize;
    }
    // Scrambling again from position 0 gives the library back.
    std::string twice = scrambled;
    // XOR with the same key bytes twice restores each byte.
    RuntimeImage::scramble(reinterpret_cast<unsigned char*>(twice.data()), twice.size(), 0);
    EXPECT_EQ(twice, library);
    std::string back;
    ASSERT_TRUE(RuntimeImage::extract("numorart.exe", back));
    EXPECT_EQ(back, library);
}

TEST_F(RuntimeImageTest, FailuresShowAMessageAndLeaveNoImage) {
    struct Case {
        const char* what;
        bool program, library, imageIsDirectory;
        const char* message;
    } cases[] = {
        {"no template", false, true, false, "Can not open numora.rtm"},
        {"no library", true, false, false, "Can not open numora.mlb"},
        {"image not writable", true, true, true, "Can not open numorart.exe"},
    };
    for (const Case& c : cases) {
        // Every case starts with none of the three names present, since an earlier case leaves its
        // files or directory behind.
        std::filesystem::remove_all("numora.rtm");
        std::filesystem::remove_all("numora.mlb");
        std::filesystem::remove_all("numorart.exe");
        if (c.program) ScratchDirectory::write("numora.rtm", "program");
        if (c.library) ScratchDirectory::write("numora.mlb", "library");
        // A directory under the image's name makes opening it for writing fail.
        if (c.imageIsDirectory) std::filesystem::create_directory("numorart.exe");
        BoxRecorder recorder;
        // The command itself still answers 0; the failure shows only as the message box.
        EXPECT_EQ(host.evaluate("_bind"), 0) << c.what;
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.what;
        EXPECT_EQ(recorder.boxes[0].text, c.message);
        EXPECT_EQ(recorder.boxes[0].caption, "Numora");
        EXPECT_EQ(recorder.boxes[0].style & numora::mbIconMask, unsigned(numora::mbIconStop));
        EXPECT_TRUE(recorder.boxes[0].style & numora::mbSystemModal);
        // is_regular_file rather than exists, since the directory case keeps a directory under
        // that name.
        EXPECT_EQ(std::filesystem::is_regular_file("numorart.exe"), false) << c.what;
    }
}

TEST_F(RuntimeImageTest, ReaderRefusesWhatIsNoWholeImage) {
    ScratchDirectory::write("numora.rtm", randomBytes(500, 4));
    ScratchDirectory::write("numora.mlb", randomBytes(300, 5));
    ASSERT_EQ(host.evaluate("_bind"), 0);
    const std::string image = ScratchDirectory::read("numorart.exe");
    // A copy of the image with the byte at offset at XORed with x.
    auto damaged = [&](size_t at, char x) {
        std::string b = image;
        b[at] = char(b[at] ^ x);
        return b;
    };
    // Offsets from the end follow the trailer: marker offset at n-32, template size n-28, library
    // size n-24, count word n-20, signature from n-16; 503 lies inside the marker block after the
    // 500-byte template.
    const size_t n = image.size();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut", image.substr(0, n - 1)},       {"signature", damaged(n - 12, 1)},
        {"marker offset", damaged(n - 32, 1)}, {"template size", damaged(n - 28, 1)},
        {"library size", damaged(n - 24, 4)},  {"count word", damaged(n - 20, 2)},
        {"marker block", damaged(500 + 3, 1)}, {"too short", std::string(40, '\0')},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write("bad.exe", c.bytes);
        std::string library;
        EXPECT_FALSE(RuntimeImage::extract("bad.exe", library)) << c.what;
    }
}

TEST_F(RuntimeImageTest, ImageRunsTheMainOfItsLibrary) {
    ScratchDirectory::write("sq.m", "function y = sq(x)\n  y = x .* x + 1;\n");
    ScratchDirectory::write("main.m", "function main()\n  disp(sq(5))\n  v = sq([1 2 3])\n");
    // An engine made after the program files, so that it finds them.
    EngineHost maker;
    // _savelib saves the library to numora.mlb, which _bind then packs.
    ASSERT_EQ(run(maker, {"main", "_savelib"}), "");
    // The built template is copied in under the name _bind reads.
    std::filesystem::copy_file(NUMORA_RUNTIME_TEMPLATE, "numora.rtm");
    ASSERT_EQ(maker.evaluate("_bind"), 0);
    ASSERT_TRUE(std::filesystem::exists("numorart.exe"));
    // The image needs nothing beside it: it runs in a directory of its own.
    const auto away = dir.subdirectory("away");
    std::filesystem::copy_file("numorart.exe", away / "numorart.exe");
    int status = -1;
    // The path is single-quoted so the shell keeps it as one word; status receives the exit
    // status.
    const std::string out = ScratchDirectory::capture("cd '" + away.string() + "' && ./numorart.exe", &status);
    EXPECT_EQ(status, 0) << out;
    // sq(5) is 26, and v = sq([1 2 3]) is [2 5 10], printed with its name because the line has no
    // semicolon.
    EXPECT_NE(out.find("26"), std::string::npos) << out;
    EXPECT_NE(out.find("v ="), std::string::npos) << out;
    EXPECT_NE(out.find("10"), std::string::npos) << out;

    // A library without main: the image says so and fails.
    EngineHost other;
    // Removed so that the library saved next holds only this engine's statement and no main.
    std::filesystem::remove("numora.mlb");
    ASSERT_EQ(run(other, {"x = 1", "_savelib"}), "");
    // Removed so that a failed bind could not leave the previous image to be run.
    std::filesystem::remove("numorart.exe");
    ASSERT_EQ(other.evaluate("_bind"), 0);
    ScratchDirectory::capture("./numorart.exe 2>/dev/null", &status);
    // Exit status 2 marks the library without main.
    EXPECT_EQ(status, 2);
    // The template alone holds no library.
    ScratchDirectory::capture("./numora.rtm 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
