// The Base64 text of files a page exports through the bridge.
#include "core/base/base64_decoder.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    const std::string_view text = fuzz::text(data, size);
    if (const auto bytes = Base64Decoder::decode(text))
        fuzz::require(bytes->size() <= text.size() * 3 / 4 + 3, "decoding never grows the data");
    return 0;
}
