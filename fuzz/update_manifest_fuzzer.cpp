// The update manifest as any server or a network in the middle could serve it.
#include "core/updates/desktop_update_manifest.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    const auto manifest = DesktopUpdateManifest::decode(fuzz::text(data, size));
    if (manifest)
        fuzz::require(DesktopUpdateManifest::decode(manifest->encode()) == manifest,
                      "a decoded manifest encodes to itself");
    return 0;
}
