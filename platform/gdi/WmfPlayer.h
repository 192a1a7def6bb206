#pragma once
// WmfPlayer - draws a Windows metafile picture into any drawing context: a
// window, an image, a printer, or another recording (which then records the
// same picture again). Every size and count is checked against the data before
// use; a picture that does not hold together is refused as unreadable.
// Records the graphics never write are passed over.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/DrawContext.h"
#include "platform/gdi/WmfPicture.h"

namespace numora {

class WmfPlayer {
public:
    // Plays the picture's records into dc; false when the bytes are not a
    // readable metafile (records before the fault may have been drawn).
    static bool play(const uint8_t* data, size_t size, DrawContext& dc);
    static bool play(const std::vector<uint8_t>& bytes, DrawContext& dc) {
        return play(bytes.data(), bytes.size(), dc);
    }
    static bool play(const WmfPicture& picture, DrawContext& dc) { return play(picture.data(), picture.size(), dc); }
    // True when the bytes are a readable metafile; draws nothing.
    static bool check(const std::vector<uint8_t>& bytes);
};

}  // namespace numora
