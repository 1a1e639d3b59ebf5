// Arbitrary bytes as an attached image, decoded as the thumbnails and the
// preview decode it: decoding never crashes, never gives a picture larger
// than asked or over the pixel budget, and a picture it gives has a size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/attachments/attachment_image.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Named as a picture, and not: the decoder goes by the bytes either way.
    for (const char* name : {"attached.png", "attached"}) {
        const auto file = quillaro::fuzzing::writeFuzzFile(name, bytes);
        for (int edge : {64, 0}) {
            const AttachmentImage::Decoded decoded = AttachmentImage::decode(file, edge);
            if (decoded.image.isNull()) continue;
            const qint64 pixels = qint64(decoded.image.width()) * decoded.image.height();
            if (pixels > AttachmentImage::pixelBudget || decoded.fullSize.isEmpty()) std::abort();
            if (edge > 0 && std::max(decoded.image.width(), decoded.image.height()) > edge) std::abort();
        }
    }
    return 0;
}
