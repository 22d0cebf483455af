#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra::demo {

// The downloads host's update files for an installed release: the version manifest and the
// appcast, both describing one newer release (or none) according to the `update` switch,
// and the bundle the appcast offers with its length and Ed25519 signature.
class UpdateFeed {
public:
    struct Release {
        std::string version;
        std::string build;
    };

    // `bundle` is the file served as the newer release; `secretKey` the 64-byte Ed25519
    // key that signs it.
    UpdateFeed(Release installed, std::string bundle, std::string secretKey);

    // The feed for the bundle in `bundlePath` (empty: a small placeholder) signed with the key
    // in `keyPath`, the Base64 of a 32-byte seed or a 64-byte secret key (empty: a key made
    // for this run, whose public half tests read from the server). None, with the reason in
    // `error`, when either file cannot be used.
    static std::optional<UpdateFeed> load(Release installed, const std::string& bundlePath,
                                          const std::string& keyPath, std::string& error);

    // The release after the installed one: its second version number one higher (1.4.2
    // gives 1.5.0) and its build one higher (a build that is not a number gains ".1").
    static Release successor(const Release& release);

    // The text of /mac/version.json for a mode of the `update` switch ("500" has none).
    std::string manifest(std::string_view mode, std::string_view origin) const;
    // The text of /mac/appcast.xml, whose one item is the newest release.
    std::string appcast(std::string_view mode, std::string_view origin) const;

    const std::string& bundle() const { return bundle_; }
    static constexpr std::string_view bundlePath = "/mac/downloads/Quendra-update.tar.gz";
    // Base64 of the detached signature of the bundle and of the key that checks it.
    const std::string& signature() const { return signature_; }
    const std::string& publicKey() const { return publicKey_; }

private:
    Release installed_;
    Release next_;
    std::string bundle_;
    std::string signature_;
    std::string publicKey_;
};

}  // namespace quendra::demo
