#pragma once
// WmfPicture - a finished picture: the bytes of a Windows metafile file in one
// block, shared and never copied by whoever holds it (a window, a recording
// that goes on from it, a command writing it out), and freed when the last
// holder lets go. A recorder hands over the block it filled in place, in pages
// of their own that go back to the system with it; a picture from elsewhere (a
// file) holds those bytes. A picture a recorder made with every object it
// created freed again by its end says so: its records can start another
// recording just as they are.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace numora {

class WmfPicture {
public:
    // No picture.
    WmfPicture() = default;
    // A picture's bytes from elsewhere, taken over.
    explicit WmfPicture(std::vector<uint8_t> bytes);

    const uint8_t* data() const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    // A copy of the bytes, for a file or the clipboard.
    std::vector<uint8_t> bytes() const;
    // Made by a recorder, every object it created freed by the end.
    bool clean() const;

    friend bool operator==(const WmfPicture& a, const WmfPicture& b);
    friend bool operator==(const WmfPicture& a, const std::vector<uint8_t>& b);

private:
    friend class WmfRecorder;
    struct Block;
    explicit WmfPicture(std::shared_ptr<const Block> block) : block_(std::move(block)) {}
    // Pages mapped for the picture, size bytes of them used; taken over (no picture, the
    // pages freed, when not even its holder can be made).
    static WmfPicture adoptPages(void* pages, size_t mapped, size_t size, bool clean);

    std::shared_ptr<const Block> block_;
};

}  // namespace numora
