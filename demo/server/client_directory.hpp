#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quendra::demo {

// The adviser's client groups as the web application lists them: several hundred rows in
// the full shape (a `dataList` record per row with ids, display names, members and large
// embedded images), generated the same on every run. Like the real list it holds a few
// rows whose id repeats an earlier row's, and a few that name no usable id or name.
class ClientDirectory {
public:
    static constexpr int clientCount = 420;

    // The id of generated client 1 to clientCount: 5f0cNNNN-1e2d-4c3b-8a59-00000000NNNN
    // with NNNN the number in hexadecimal.
    static std::string clientGroupId(int number);
    // The display name of a listed client group, none for an id the list does not hold.
    static std::optional<std::string> displayName(std::string_view clientGroupId);

    // The answer's `data` array: every row, or only rows without a usable id.
    static const nlohmann::json& rows();
    static nlohmann::json unusableRows();
    // The whole successful answer with every row, written out once: it is megabytes long.
    static const std::string& answerText();
};

}  // namespace quendra::demo
