#include "client_directory.hpp"

#include <glib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace quendra::demo {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 16> givenNames{
    "Harriet", "Tomas", "Mei",   "Ade",  "Priya", "Jonas",  "Ines",   "Kofi",
    "Marta",   "Oskar", "Leila", "Ruth", "Samir", "Yvonne", "Declan", "Anouk"};
constexpr std::array<std::string_view, 13> familyNames{
    "Okafor", "Brandt", "Watanabe", "Adeyemi", "Shah",   "Lindqvist", "Moreau",
    "Mensah", "Novak",  "Berg",     "Haddad",  "Kaplan", "O'Neill"};

// Every 60th client's row repeats the id of the row 59 places before it, under another name:
// the first row of an id is the one that counts.
constexpr int duplicateEvery = 60;

std::string familyName(int number) {
    return std::string(familyNames[static_cast<std::size_t>(number * 7) % familyNames.size()]);
}

std::string givenName(int number, int offset) {
    return std::string(givenNames[static_cast<std::size_t>(number + offset) % givenNames.size()]);
}

std::string groupName(int number) {
    if (number % 3 == 0) return givenName(number, 0) + " " + familyName(number);
    return givenName(number, 0) + " & " + givenName(number, 5) + " " + familyName(number);
}

// A photo-sized blob of bytes that differ per client, as an embedded image.
std::string embeddedImage(int number, std::size_t bytes) {
    std::vector<guchar> data(bytes);
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(number);
    for (auto& byte : data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<guchar>(state);
    }
    gchar* encoded = g_base64_encode(data.data(), data.size());
    std::string uri = std::string("data:image/jpeg;base64,") + encoded;
    g_free(encoded);
    return uri;
}

json member(int number, int offset) {
    return {{"id", "m-" + std::to_string(number) + "-" + std::to_string(offset)},
            {"firstName", givenName(number, offset)},
            {"lastName", familyName(number)},
            {"profileImage", embeddedImage(number * 2 + offset, 1500)}};
}

json clientRow(int number, const std::string& id, const std::string& name) {
    json members = json::array({member(number, 0)});
    if (number % 3 != 0) members.push_back(member(number, 5));
    return {{"rowId", number},
            {"dataList",
             {{"clientGroupId", id},
              {"clientGroupDisplayName", name},
              {"clientName", name},
              {"members", members},
              {"groupImage", embeddedImage(number, 3000)},
              {"adviserName", "Sam Lind"},
              {"reviewDue", number % 2 == 0}}}};
}

// Rows that name no client group, however they are read.
json rowsWithoutId() {
    return json::array({
        json::object(),
        {{"rowId", "no-id"}, {"dataList", {{"clientGroupDisplayName", "Row without an id"}}}},
        {{"rowId", "blank-id"},
         {"dataList", {{"clientGroupId", "   "}, {"clientGroupDisplayName", "Blank id"}}}},
    });
}

// Rows the client must skip, one of each kind. A number where the id belongs does not
// make the row fall back to its other id field.
json awkwardRows() {
    json rows = rowsWithoutId();
    rows.push_back({{"rowId", "numeric-id"},
                    {"dataList",
                     {{"clientGroupId", 4711},
                      {"id", "5f0cffff-1e2d-4c3b-8a59-00000000ffff"},
                      {"clientGroupDisplayName", "Numeric id"}}}});
    return rows;
}

json buildRows() {
    json rows = json::array();
    for (int number = 1; number <= ClientDirectory::clientCount; ++number) {
        const bool repeats = number % duplicateEvery == 0;
        const std::string id = ClientDirectory::clientGroupId(repeats ? number - 59 : number);
        rows.push_back(
            clientRow(number, id, repeats ? "Duplicate of an earlier row" : groupName(number)));
        if (number == 100) {
            for (auto& row : awkwardRows()) rows.push_back(row);
        }
    }
    // An id that only differs by blanks is the same id; a row without a name is "Client";
    // a row in the reduced shape has no dataList at all.
    rows.push_back({{"dataList",
                     {{"clientGroupId", " " + ClientDirectory::clientGroupId(5) + "\n"},
                      {"clientGroupDisplayName", "Padded duplicate"}}}});
    rows.push_back({{"dataList", {{"clientGroupId", "5f0cfffe-1e2d-4c3b-8a59-00000000fffe"}}}});
    rows.push_back({{"id", "5f0cfffd-1e2d-4c3b-8a59-00000000fffd"}, {"name", "Reduced row"}});
    return rows;
}

}  // namespace

std::string ClientDirectory::clientGroupId(int number) {
    char id[40];
    std::snprintf(id, sizeof id, "5f0c%04x-1e2d-4c3b-8a59-%012x", number, number);
    return id;
}

std::optional<std::string> ClientDirectory::displayName(std::string_view clientGroupId) {
    for (const auto& row : rows()) {
        const json* record = row.contains("dataList") ? &row["dataList"] : &row;
        const auto id = record->find("clientGroupId");
        if (id == record->end() || !id->is_string() || *id != clientGroupId) continue;
        const auto name = record->find("clientGroupDisplayName");
        return name != record->end() && name->is_string() ? name->get<std::string>() : "Client";
    }
    return std::nullopt;
}

const json& ClientDirectory::rows() {
    static const json rows = buildRows();
    return rows;
}

const std::string& ClientDirectory::answerText() {
    static const std::string text = json{{"success", true}, {"data", rows()}}.dump();
    return text;
}

json ClientDirectory::unusableRows() {
    return rowsWithoutId();
}

}  // namespace quendra::demo
