#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quendra {

// A per-user preferences store. Values are JSON values; every write is visible at once
// to every reader of the same store.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<nlohmann::json> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const nlohmann::json& value) = 0;
    virtual void removeValue(const std::string& key) = 0;
};

// A store that lives only as long as the process; for tests and as the fallback when
// no preferences file can be used.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    std::optional<nlohmann::json> value(const std::string& key) const override;
    void setValue(const std::string& key, const nlohmann::json& value) override;
    void removeValue(const std::string& key) override;

private:
    std::map<std::string, nlohmann::json> values_;
};

}  // namespace quendra
