/*
 * Turns a request path into a regular file below a fixed root, in two stages. relativeRequestPath
 * judges the text alone and refuses odd segments; insideRoot then asks the disk for the real path,
 * with links resolved, and compares it with the root. That comparison relies on root_ having been
 * made canonical in the constructor.
 */
#include "static_files.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace quendra::demo {

namespace fs = std::filesystem;

namespace {

// A fixed table rather than the system's MIME database, so every machine answers the
// same types and the client's download rules see what the pages intend.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> contentTypes{{
    {".html", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".csv", "text/csv"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".ico", "image/vnd.microsoft.icon"},
    {".pdf", "application/pdf"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
}};

// "/css//a.css" gives css/a.css, and "/" gives an empty path, which stands for the folder itself.
std::optional<fs::path> relativeRequestPath(std::string_view requestPath) {
    if (!requestPath.starts_with('/') || requestPath.find('\0') != std::string_view::npos ||
        requestPath.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path relative;
    std::size_t start = 0;
    // The bound includes the size itself: after a trailing slash one last empty segment is read
    // and skipped, and then start passes the end.
    while (start <= requestPath.size()) {
        auto end = requestPath.find('/', start);
        if (end == std::string_view::npos) end = requestPath.size();
        const auto segment = requestPath.substr(start, end - start);
        if (segment == "." || segment == "..") return std::nullopt;
        // Empty segments ("//") are skipped: a leading one would otherwise turn the
        // rest into an absolute path that replaces the root when joined.
        if (!segment.empty()) relative /= fs::path(std::string(segment));
        start = end + 1;
    }
    return relative;
}

}  // namespace

StaticFiles::StaticFiles(const fs::path& root) {
    std::error_code error;
    root_ = fs::canonical(root, error);
    // canonical() fails when the root does not exist; the path is then only tidied as text.
    if (error) root_ = fs::absolute(root).lexically_normal();
}

std::optional<fs::path> StaticFiles::insideRoot(const fs::path& path) const {
    std::error_code error;
    // A path that does not exist fails here too, so a missing file and one outside the root look
    // the same to the caller.
    const auto real = fs::canonical(path, error);
    if (error) return std::nullopt;
    // Compares whole path components, not characters, so /srv/site-old does not count as inside
    // /srv/site.
    const auto [rootEnd, _] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
    if (rootEnd != root_.end()) return std::nullopt;
    return real;
}

std::optional<fs::path> StaticFiles::resolve(std::string_view folder,
                                             std::string_view requestPath) const {
    const auto relative = relativeRequestPath(requestPath);
    if (!relative) return std::nullopt;
    auto file = insideRoot(root_ / fs::path(std::string(folder)) / *relative);
    std::error_code error;
    // The index file may itself be a link that leads elsewhere, so it passes the same check as the
    // folder did.
    if (file && fs::is_directory(*file, error)) file = insideRoot(*file / "index.html");
    if (!file || !fs::is_regular_file(*file, error)) return std::nullopt;
    return file;
}

std::string_view StaticFiles::contentTypeFor(const fs::path& file) {
    std::string extension = file.extension().string();
    // Lower case lets ".PNG" find ".png". The unsigned char parameter matters because tolower is
    // undefined for negative values.
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : contentTypes) {
        if (known == extension) return type;
    }
    return "application/octet-stream";
}

}  // namespace quendra::demo
