#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/configuration/key_value_store.hpp"

namespace quendra {

// The per-user preferences: one JSON object in a file, kept in memory and written out
// whole, atomically, after every change. There is one instance per file in the process,
// so a value written through one holder is what every other holder reads.
//
// The file never stops the program: a damaged one is moved aside and reads as empty,
// and a failed write keeps the new values in memory for as long as the store lives.
class JsonFileStore final : public KeyValueStore {
  public:
    // The store of this file, shared with every other caller for the same file while
    // any of them holds it; the file is read when the first caller opens it.
    static std::shared_ptr<JsonFileStore> shared(const std::filesystem::path& file);
    // The application's preferences: settings.json in $XDG_CONFIG_HOME/<app-id>/.
    static std::shared_ptr<JsonFileStore> standard();
    static std::filesystem::path standardPath();

    JsonFileStore(const JsonFileStore&) = delete;
    JsonFileStore& operator=(const JsonFileStore&) = delete;

    const std::filesystem::path& path() const { return file_; }

    std::optional<nlohmann::json> value(const std::string& key) const override;
    void setValue(const std::string& key, const nlohmann::json& value) override;
    void removeValue(const std::string& key) override;

  private:
    explicit JsonFileStore(std::filesystem::path file);

    void load();
    void moveDamagedFileAside() const;
    void save() const;

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace quendra
