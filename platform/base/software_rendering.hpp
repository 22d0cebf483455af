#pragma once

#include <filesystem>

namespace quendra {

// Without a GPU's render node, OpenGL is Mesa's software rasteriser: the toolkit's GL
// renderer then loads LLVM and compiles its shaders before the first frame (seconds of CPU
// on two cores) and holds about a hundred MiB more, where its software renderer draws this
// app's views at once. The engine, finding no GL in the toolkit, then draws pages without
// accelerated compositing by itself.
class SoftwareRendering {
  public:
    SoftwareRendering() = delete;

    // Chooses the toolkit's software renderer, with GL off, when `deviceFolder` holds no
    // render node and the environment names no renderer. Call before the toolkit starts.
    static bool chooseWithoutRenderNode(const std::filesystem::path& deviceFolder = "/dev/dri");
};

}  // namespace quendra
