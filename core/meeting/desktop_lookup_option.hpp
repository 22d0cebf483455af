#pragma once

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quendra {

// One choice of the meeting drawer's lookup fields: an id the API knows and the name the
// Adviser sees. `Kind` only keeps client groups and templates apart as types.
template <class Kind>
struct DesktopLookupOption {
    DesktopLookupOption(std::string id, std::string name)
        : id(std::move(id)), name(std::move(name)) {}

    // {"id": ..., "name": ...}. Reading needs both as strings and ignores any other key;
    // anything else is no option.
    nlohmann::json toJson() const;
    static std::optional<DesktopLookupOption> fromJson(const nlohmann::json& json);

    friend bool operator==(const DesktopLookupOption&, const DesktopLookupOption&) = default;

    std::string id;
    std::string name;
};

// A client group (a client file) a meeting can be filed against; its id is normally a
// UUID but is kept exactly as the API gives it.
using DesktopClientGroupOption = DesktopLookupOption<struct ClientGroupKind>;
// A File Note template the web application can draft a meeting's note from.
using DesktopFileNoteTemplateOption = DesktopLookupOption<struct FileNoteTemplateKind>;

extern template struct DesktopLookupOption<ClientGroupKind>;
extern template struct DesktopLookupOption<FileNoteTemplateKind>;

}  // namespace quendra
