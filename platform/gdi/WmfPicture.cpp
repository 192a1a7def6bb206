/*
 * Keeps a picture's bytes in one shared, immutable Block: either a vector taken over from
 * elsewhere, or pages a recorder mapped, which the Block unmaps when the last holder lets go.
 * Every accessor answers null, zero or false when no block is held.
 */
#include "platform/gdi/WmfPicture.h"

#include <algorithm>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace numora {

struct WmfPicture::Block {
    std::vector<uint8_t> owned;
    void* pages = nullptr;
    size_t mapped = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool clean = false;

    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // Only mapped pages are unmapped here; owned bytes go with the vector. Copying is deleted so
    // one mapping can never be unmapped twice.
    ~Block() {
        if (pages != nullptr) munmap(pages, mapped);
    }
};

WmfPicture::WmfPicture(std::vector<uint8_t> bytes) {
    // An empty vector makes no block, so such a picture and a default one read alike.
    if (bytes.empty()) return;
    auto b = std::make_shared<Block>();
    b->owned = std::move(bytes);
    b->data = b->owned.data();
    b->size = b->owned.size();
    block_ = std::move(b);
}

WmfPicture WmfPicture::adoptPages(void* pages, size_t mapped, size_t size, bool clean) {
    std::shared_ptr<Block> b;
    try {
        b = std::make_shared<Block>();
    } catch (const std::bad_alloc&) {
        munmap(pages, mapped);
        return WmfPicture();
    }
    b->pages = pages;
    b->mapped = mapped;
    b->data = static_cast<const uint8_t*>(pages);
    b->size = size;
    b->clean = clean;
    return WmfPicture(std::shared_ptr<const Block>(std::move(b)));
}

const uint8_t* WmfPicture::data() const { return block_ != nullptr ? block_->data : nullptr; }

size_t WmfPicture::size() const { return block_ != nullptr ? block_->size : 0; }

std::vector<uint8_t> WmfPicture::bytes() const { return std::vector<uint8_t>(begin(), end()); }

bool WmfPicture::clean() const { return block_ != nullptr && block_->clean; }

bool operator==(const WmfPicture& a, const WmfPicture& b) {
    // Sizes are compared first, so std::equal never reads past the shorter picture.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const WmfPicture& a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace numora
