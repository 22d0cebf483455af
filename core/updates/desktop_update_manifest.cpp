/*
 * Reads the update manifest from JSON and writes it back. Decoding is all or nothing: each field
 * goes through a typed reader, and one failure rejects the whole text. Encoding writes the same
 * keys, so a manifest of valid UTF-8 strings decodes back to an equal one.
 */
#include "core/updates/desktop_update_manifest.hpp"

#include <nlohmann/json.hpp>

namespace quendra {
namespace {

using nlohmann::json;

// False covers both a missing key and a wrong type, and leaves `into` untouched.
bool readString(const json& object, const char* key, std::string& into) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return false;
    into = found->get<std::string>();
    return true;
}

// Only a JSON true or false passes; 1 or "true" is refused rather than converted.
bool readBool(const json& object, const char* key, bool& into) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) return false;
    into = found->get<bool>();
    return true;
}

// Missing and null both mean absent; any other non-string spoils the manifest.
bool readOptionalString(const json& object, const char* key, std::optional<std::string>& into) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    if (!found->is_string()) return false;
    into = found->get<std::string>();
    return true;
}

}  // namespace

std::optional<DesktopUpdateManifest> DesktopUpdateManifest::decode(std::string_view text) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object, so the next check catches bad syntax as well as a top-level array or number.
    const json object = json::parse(text, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    DesktopUpdateManifest manifest;
    // Reading stops at the first bad field and may leave the manifest half filled, so it is
    // returned only when the whole chain holds.
    const bool valid = readString(object, "latestVersion", manifest.latestVersion) &&
                       readString(object, "latestBuild", manifest.latestBuild) &&
                       readString(object, "minimumVersion", manifest.minimumVersion) &&
                       readString(object, "minimumBuild", manifest.minimumBuild) &&
                       readBool(object, "mandatory", manifest.mandatory) &&
                       readString(object, "downloadUrl", manifest.downloadUrl) &&
                       readOptionalString(object, "releaseNotes", manifest.releaseNotes) &&
                       readOptionalString(object, "publishedAt", manifest.publishedAt);
    if (!valid) return std::nullopt;
    return manifest;
}

std::string DesktopUpdateManifest::encode() const {
    // The library turns a list of pairs that each begin with a string into an object, not an
    // array.
    json object = {
        {"latestVersion", latestVersion},   {"latestBuild", latestBuild}, {"minimumVersion", minimumVersion},
        {"minimumBuild", minimumBuild},     {"mandatory", mandatory},     {"downloadUrl", downloadUrl},
    };
    // Left out when absent instead of written as null; decode reads both the same way.
    if (releaseNotes) object["releaseNotes"] = *releaseNotes;
    if (publishedAt) object["publishedAt"] = *publishedAt;
    // Fields set in code may hold invalid UTF-8: replaced, so encoding never throws.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace quendra
