/*
 * Makes the version manifest and the appcast for an installed release and its successor, and signs
 * the bundle they offer. load() reads the bundle and key, and the constructor works out the next
 * release and signs once; after that manifest() and appcast() only put stored values into text, as
 * the mode asks. Length, signature and download all come from the same bundle_, so they agree.
 * Libsodium expects sodium_init to have run before any of this.
 */
#include "update_feed.hpp"

#include <glib.h>
#include <sodium.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace quendra::demo {

namespace {

// GLib allocates the text, so it is copied and then released with g_free, not delete.
std::string base64(const unsigned char* data, std::size_t size) {
    gchar* text = g_base64_encode(data, size);
    std::string result = text;
    g_free(text);
    return result;
}

// Values from the command line may hold anything; in the feed they stay plain text.
std::string xml(std::string_view text) {
    gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
    std::string result = escaped;
    g_free(escaped);
    return result;
}

// Read as the client reads versions: empty pieces dropped, each piece its leading digits.
std::vector<long long> versionNumbers(const std::string& version) {
    // "1..4b.x" has the pieces "1", "4b" and "x" and gives 1, 4, 0: a piece without a leading
    // digit still counts, as zero.
    std::vector<long long> numbers;
    std::size_t start = 0;
    while (start < version.size()) {
        auto end = version.find('.', start);
        if (end == std::string::npos) end = version.size();
        if (end > start) {
            long long number = 0;
            // The digit test also keeps out a minus sign, which from_chars would accept. A number
            // too large for long long leaves the zero in place.
            if (std::isdigit(static_cast<unsigned char>(version[start]))) {
                std::from_chars(version.data() + start, version.data() + end, number);
            }
            numbers.push_back(number);
        }
        start = end + 1;
    }
    return numbers;
}

std::string releaseNotes(const std::string& version) {
    return "Quendra " + version +
           " sends meetings to Quendra faster and fixes the follow-up email draft.";
}

// The appcast's one item, the newest release; the update framework reads its enclosure.
std::string appcastItem(const UpdateFeed::Release& release, std::string_view origin,
                        const UpdateFeed& feed) {
    // Versions, build and origin go through xml(); the signature needs no escaping, as Base64 has
    // no markup characters.
    return "    <item>\n"
           "      <title>Quendra " +
           xml(release.version) +
           "</title>\n"
           "      <pubDate>Tue, 01 Dec 2026 09:00:00 +0000</pubDate>\n"
           "      <description>" +
           xml(releaseNotes(release.version)) +
           "</description>\n"
           "      <enclosure url=\"" +
           xml(origin) + std::string(UpdateFeed::bundlePath) + "\" length=\"" +
           std::to_string(feed.bundle().size()) + "\" type=\"application/gzip\" qd:version=\"" +
           xml(release.version) + "\" qd:build=\"" + xml(release.build) +
           "\" qd:ed25519Signature=\"" + feed.signature() +
           "\"/>\n"
           "    </item>\n";
}

// None means that the file could not be opened; an empty file gives an empty string.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Gives a 64-byte secret key in each successful case. The file may hold a 32-byte seed (44 Base64
// characters), which is expanded, or the full 64 bytes (88 characters), taken as they stand. Other
// lengths give none.
std::optional<std::string> signingKey(const std::string& path) {
    std::string key(crypto_sign_SECRETKEYBYTES, '\0');
    auto* secret = reinterpret_cast<unsigned char*>(key.data());
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    if (path.empty()) {
        crypto_sign_keypair(publicKey, secret);
        return key;
    }
    auto text = readFile(path);
    if (!text) return std::nullopt;
    gsize size = 0;
    // The text is stripped in place, so a line break at the end of the file does no harm and text
    // keeps its size for the wipe below.
    guchar* decoded = g_base64_decode(g_strstrip(text->data()), &size);
    std::optional<std::string> result;
    if (size == crypto_sign_SEEDBYTES) {
        crypto_sign_seed_keypair(publicKey, secret, decoded);
        result = key;
    } else if (size == crypto_sign_SECRETKEYBYTES) {
        result = std::string(reinterpret_cast<const char*>(decoded), size);
    }
    // The result holds its own copy, so the working buffers can be wiped here. This also happens
    // when the length was wrong, and it must come before g_free.
    sodium_memzero(decoded, size);
    sodium_memzero(text->data(), text->size());
    sodium_memzero(key.data(), key.size());
    g_free(decoded);
    return result;
}

}  // namespace

std::optional<UpdateFeed> UpdateFeed::load(Release installed, const std::string& bundlePath,
                                           const std::string& keyPath, std::string& error) {
    const auto bundle =
        bundlePath.empty()
            ? std::optional<std::string>("Quendra demo update bundle (placeholder)\n")
            : readFile(bundlePath);
    if (!bundle) {
        error = "cannot read the update bundle " + bundlePath;
        return std::nullopt;
    }
    auto key = signingKey(keyPath);
    if (!key) {
        error = "no Ed25519 key (Base64 of 32 or 64 bytes) in " + keyPath;
        return std::nullopt;
    }
    // The constructor throws on a key of another size, but signingKey returns only 64-byte keys,
    // so a bad key file is reported through error instead.
    return UpdateFeed(std::move(installed), *bundle, std::move(*key));
}

// next_ is computed from the member installed_, not from the parameter, which has been moved from
// by then. This needs installed_ to stay declared before next_.
UpdateFeed::UpdateFeed(Release installed, std::string bundle, std::string secretKey)
    : installed_(std::move(installed)), next_(successor(installed_)), bundle_(std::move(bundle)) {
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        throw std::invalid_argument("an Ed25519 secret key has 64 bytes");
    }
    const auto* key = reinterpret_cast<const unsigned char*>(secretKey.data());
    unsigned char signature[crypto_sign_BYTES];
    // Signs the whole bundle. The signature has a fixed size, so no length is asked for.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bundle_.data()),
                         bundle_.size(), key);
    signature_ = base64(signature, sizeof signature);
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // The public half is derived from the secret key, so publicKey_ matches signature_ whichever
    // way the key was obtained.
    crypto_sign_ed25519_sk_to_pk(publicKey, key);
    publicKey_ = base64(publicKey, sizeof publicKey);
    sodium_memzero(secretKey.data(), secretKey.size());
}

UpdateFeed::Release UpdateFeed::successor(const Release& release) {
    auto numbers = versionNumbers(release.version);
    numbers.resize(std::max<std::size_t>(numbers.size(), 3), 0);
    numbers[1] += 1;
    for (std::size_t i = 2; i < numbers.size(); ++i) numbers[i] = 0;
    std::string version;
    for (const auto number : numbers)
        version += (version.empty() ? "" : ".") + std::to_string(number);

    long long build = 0;
    const auto* end = release.build.data() + release.build.size();
    const auto [stop, error] = std::from_chars(release.build.data(), end, build);
    // The whole text must be a number: "41" gives "42", but "41b" stops early and gives "41b.1". A
    // number out of range also takes the ".1" path.
    const bool numeric = error == std::errc() && stop == end && !release.build.empty();
    return {version, numeric ? std::to_string(build + 1) : release.build + ".1"};
}

std::string UpdateFeed::manifest(std::string_view mode, std::string_view origin) const {
    // The text breaks off after a key, so it cannot be parsed as JSON.
    if (mode == "malformed") {
        return "{\"latestVersion\": \"" + next_.version + "\", \"latestBuild\": ";
    }
    // Every mode but "uptodate" offers the next release, so an unfamiliar mode behaves like a
    // plain update.
    const bool newer = mode != "uptodate";
    const Release& latest = newer ? next_ : installed_;
    // With 1.4.2 installed, "below-minimum" asks for at least 1.5.0; the other modes name the
    // installed release, which meets its own minimum.
    const Release& minimum = mode == "below-minimum" ? next_ : installed_;
    const nlohmann::json manifest = {
        {"latestVersion", latest.version},
        {"latestBuild", latest.build},
        {"minimumVersion", minimum.version},
        {"minimumBuild", minimum.build},
        {"mandatory", mode == "mandatory"},
        {"downloadUrl", std::string(origin) + std::string(bundlePath)},
        {"releaseNotes", releaseNotes(latest.version)},
        {"publishedAt", "2026-12-01T09:00:00Z"},
    };
    return manifest.dump(2) + "\n";
}

std::string UpdateFeed::appcast(std::string_view mode, std::string_view origin) const {
    if (mode == "malformed") return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><item>";
    // An up-to-date feed still has one item, the installed release. The other well-formed modes
    // list the next one, so "mandatory" and "below-minimum" make no difference here.
    const std::string items = appcastItem(mode == "uptodate" ? installed_ : next_, origin, *this);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:qd=\"urn:quendra:updates\">\n"
           "  <channel>\n"
           "    <title>Quendra for Linux</title>\n"
           "    <link>" +
           xml(origin) +
           "/mac/appcast.xml</link>\n"
           "    <description>Releases of the Quendra desktop client</description>\n" +
           items + "  </channel>\n</rss>\n";
}

}  // namespace quendra::demo
