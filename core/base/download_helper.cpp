#include "core/base/download_helper.hpp"

#include "core/base/uuid.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace quendra {
namespace {

const std::uint8_t* bytes(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// A code point is at most 4 bytes, so ICU's 32-bit offsets only ever see a small window,
// however long the name a page sends.
struct CodePoint {
    UChar32 value;  // negative for an ill-formed sequence
    std::size_t length;
};

CodePoint firstCodePoint(std::string_view text) {
    const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4));
    std::int32_t end = 0;
    UChar32 c = 0;
    U8_NEXT(bytes(text), end, window, c);
    return {c, static_cast<std::size_t>(end)};
}

CodePoint lastCodePoint(std::string_view text) {
    const auto window = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 4));
    std::int32_t start = window;
    UChar32 c = 0;
    U8_PREV(bytes(text.substr(text.size() - static_cast<std::size_t>(window))), 0, start, c);
    return {c, static_cast<std::size_t>(window - start)};
}

bool isWhiteSpace(UChar32 c) {
    return c >= 0 && u_isUWhiteSpace(c);
}

// White space and newlines in the Unicode sense (no-break and ideographic spaces too),
// as a page may pad a name with any of them.
std::string_view trimmed(std::string_view text) {
    while (!text.empty()) {
        const CodePoint first = firstCodePoint(text);
        if (!isWhiteSpace(first.value)) break;
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        const CodePoint last = lastCodePoint(text);
        if (!isWhiteSpace(last.value)) break;
        text.remove_suffix(last.length);
    }
    return text;
}

// Everything after the last "/", ignoring trailing ones; "" for a name of slashes only.
std::string_view lastPathComponent(std::string_view name) {
    const auto lastKept = name.find_last_not_of('/');
    if (lastKept == std::string_view::npos) return {};
    name = name.substr(0, lastKept + 1);
    const auto slash = name.find_last_of('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool isReplaced(char c) {
    switch (c) {
        case '/':
        case ':':
        case '\\':
        case '\0':
        case '\n':
        case '\r':
        case '\t':
            return true;
        default:
            return false;
    }
}

// Leading dots would hide the file; trimming again after each dot means a name of dots
// and blanks ("  . . ") is left with nothing rather than a blank-led name.
std::string_view withoutLeadingDotsAndSpace(std::string_view name) {
    name = trimmed(name);
    while (name.starts_with('.')) name = trimmed(name.substr(1));
    return name;
}

// The longest prefix of at most maxBytes that ends between two user-perceived characters,
// so a cut never leaves half a UTF-8 sequence or a letter without its accent.
std::string_view prefixWithin(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // ICU moves an offset inside a UTF-8 sequence back to its start, so ask about that start.
    auto limit = static_cast<std::int32_t>(maxBytes);
    U8_SET_CP_START(bytes(text), 0, limit);
    UErrorCode status = U_ZERO_ERROR;
    UText* utext =
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::int32_t boundary = 0;
    if (U_SUCCESS(status)) {
        characters->setText(utext, status);
        if (U_SUCCESS(status)) {
            boundary = characters->isBoundary(limit) ? limit : characters->preceding(limit);
        }
    }
    utext_close(utext);
    // One cluster longer than the room (a letter with hundreds of combining marks), or no
    // break iterator: settle for the code-point boundary.
    if (boundary <= 0) boundary = limit;
    return text.substr(0, static_cast<std::size_t>(boundary));
}

struct SplitName {
    std::string_view base;
    std::string_view extension;  // without the dot; empty when there is none
};

// The extension is the text after the last dot, when that dot is neither first nor last.
SplitName splitExtension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// base + suffix + "." + extension, shortened to fit one file name. The extension decides
// how the file opens, so the base gives way first; an extension too long to keep is
// shortened with the rest as plain name.
std::string composedName(SplitName name, std::string_view suffix = {}) {
    const std::string dotted = name.extension.empty() ? "" : "." + std::string(name.extension);
    const std::size_t fixed = suffix.size() + dotted.size();
    if (fixed < DownloadHelper::maxFilenameBytes) {
        const std::string_view base =
            prefixWithin(name.base, DownloadHelper::maxFilenameBytes - fixed);
        if (!base.empty()) return std::string(base).append(suffix).append(dotted);
    }
    const std::string whole = std::string(name.base) + dotted;
    return std::string(prefixWithin(whole, DownloadHelper::maxFilenameBytes - suffix.size()))
        .append(suffix);
}

constexpr int lastNumberedCopy = 9999;

}  // namespace

bool DownloadHelper::pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string DownloadHelper::sanitizeFilename(std::optional<std::string_view> name,
                                             std::string_view fallback) {
    if (!name || trimmed(*name).empty()) return std::string(fallback);
    std::string component(lastPathComponent(*name));
    std::replace_if(component.begin(), component.end(), isReplaced, '_');
    const std::string_view cleaned = withoutLeadingDotsAndSpace(component);
    if (cleaned.empty()) return std::string(fallback);
    return composedName(splitExtension(cleaned));
}

std::filesystem::path DownloadHelper::uniqueDestinationURL(
    const std::filesystem::path& in, std::optional<std::string_view> suggestedFilename,
    const FileExists& fileExists) {
    const std::string name = sanitizeFilename(suggestedFilename, fallbackFilename);
    std::filesystem::path candidate = in / name;
    if (!fileExists(candidate)) return candidate;
    const SplitName split = splitExtension(name);
    for (int n = 2; n <= lastNumberedCopy; ++n) {
        candidate = in / composedName(split, " (" + std::to_string(n) + ")");
        if (!fileExists(candidate)) return candidate;
    }
    // Every numbered copy is taken; a random name cannot realistically collide.
    return in / composedName(split, "-" + Uuid::random().string());
}

}  // namespace quendra
