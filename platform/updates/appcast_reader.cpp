/*
 * Reads an appcast in one pass with GLib's markup parser and collects the enclosures that describe
 * a full release. The start and end callbacks share a ReadState with the namespace prefix, the
 * item depth and the releases found so far. An enclosure that lacks a needed attribute is skipped,
 * while malformed XML fails the whole read, even when releases were already collected.
 */
#include "platform/updates/appcast_reader.hpp"

#include <glib.h>

#include <charconv>
#include <cstring>
#include <string>

namespace quendra {

namespace {

struct ReadState {
    // The prefix the document binds to the updates namespace, with its colon.
    std::string prefix = "qd:";
    // Above zero while inside an item; enclosures elsewhere are ignored.
    int itemDepth = 0;
    std::vector<AppcastRelease> releases;
};

std::optional<std::uint64_t> parseLength(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a positive number that fits 64 bits: "4096" passes, while "4096 ",
    // "-1" and "0" do not.
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

std::optional<AppcastRelease> releaseOf(const ReadState& state, const gchar** names,
                                        const gchar** values) {
    AppcastRelease release;
    std::optional<std::uint64_t> length;
    // names and values run in parallel, and a null name ends them.
    for (int i = 0; names[i]; ++i) {
        const std::string_view name = names[i];
        if (name == "url") {
            release.url = values[i];
        } else if (name == "length") {
            length = parseLength(values[i]);
        } else if (name == state.prefix + "version") {
            release.version = values[i];
        } else if (name == state.prefix + "build") {
            release.build = values[i];
        } else if (name == state.prefix + "ed25519Signature") {
            release.ed25519Signature = values[i];
        }
    }
    if (release.url.empty() || !length || release.version.empty() || release.build.empty() ||
        release.ed25519Signature.empty()) {
        return std::nullopt;
    }
    release.length = *length;
    return release;
}

void onStart(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
             gpointer data, GError**) {
    auto* state = static_cast<ReadState*>(data);
    // GLib does not resolve namespaces, so the prefix is taken from the declaration: xmlns:u makes
    // it "u:". This comes before the enclosure is read, as the declaration may stand on that same
    // element.
    for (int i = 0; names[i]; ++i) {
        if (g_str_has_prefix(names[i], "xmlns:") && AppcastReader::updatesNamespace == values[i]) {
            state->prefix = std::string(names[i] + std::strlen("xmlns:")) + ":";
        }
    }
    if (std::strcmp(element, "item") == 0) {
        ++state->itemDepth;
    } else if (std::strcmp(element, "enclosure") == 0 && state->itemDepth > 0) {
        if (auto release = releaseOf(*state, names, values)) state->releases.push_back(*release);
    }
}

void onEnd(GMarkupParseContext*, const gchar* element, gpointer data, GError**) {
    auto* state = static_cast<ReadState*>(data);
    // The parser rejects an end tag that does not match, so the depth cannot fall below zero.
    if (std::strcmp(element, "item") == 0) --state->itemDepth;
}

}  // namespace

std::optional<std::vector<AppcastRelease>> AppcastReader::read(std::string_view xml) {
    // No text handler is needed, because releases are read from attributes alone.
    static constexpr GMarkupParser parser = {onStart, onEnd, nullptr, nullptr, nullptr};
    ReadState state;
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_PREFIX_ERROR_POSITION, &state, nullptr);
    // The second call catches a document that stops while elements are still open, which the first
    // accepts as input to be continued.
    const bool wellFormed = g_markup_parse_context_parse(
                                context, xml.data(), static_cast<gssize>(xml.size()), nullptr) &&
                            g_markup_parse_context_end_parse(context, nullptr);
    g_markup_parse_context_free(context);
    if (!wellFormed) return std::nullopt;
    return state.releases;
}

}  // namespace quendra
