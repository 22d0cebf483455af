#include "platform/base/software_rendering.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

namespace quendra {
namespace {

bool hasRenderNode(const std::filesystem::path& deviceFolder) {
    std::error_code error;
    // A missing or unreadable folder yields an empty range instead of throwing, and so counts as
    // having no render node.
    for (const auto& entry : std::filesystem::directory_iterator(deviceFolder, error)) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

bool SoftwareRendering::chooseWithoutRenderNode(const std::filesystem::path& deviceFolder) {
    // Only a null result counts as unset, so even an empty GSK_RENDERER keeps this from changing
    // anything.
    if (std::getenv("GSK_RENDERER") || hasRenderNode(deviceFolder)) return false;
    setenv("GSK_RENDERER", "cairo", 1);
    const char* debug = std::getenv("GDK_DEBUG");
    // Existing flags are kept: GDK_DEBUG=events becomes events,gl-disable.
    const std::string flags = debug && *debug ? std::string(debug) + ",gl-disable" : "gl-disable";
    setenv("GDK_DEBUG", flags.c_str(), 1);
    return true;
}

}  // namespace quendra
