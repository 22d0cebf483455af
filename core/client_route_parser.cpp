#include "core/client_route_parser.hpp"

#include <regex>
#include <vector>

#include "core/unicode_text.hpp"

namespace quendra {
namespace {

bool isUuid(std::string_view piece) {
    // Compiled once; function-local statics initialise safely even when threads race.
    static const std::regex uuidRegex(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
    return std::regex_match(piece.begin(), piece.end(), uuidRegex);
}

std::vector<std::string_view> nonEmptyPieces(std::string_view path) {
    std::vector<std::string_view> pieces;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto piece = path.substr(0, slash);
        if (!piece.empty()) pieces.push_back(piece);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return pieces;
}

bool piecesAre(const std::vector<std::string_view>& pieces,
               std::initializer_list<std::string_view> words) {
    if (pieces.size() <= words.size()) return false;
    std::size_t index = 1;
    for (const std::string_view word : words) {
        if (unicode_text::lowercased(pieces[index++]) != word) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ClientRouteParser::extractClientGroupId(std::string_view path) {
    if (!unicode_text::lowercased(path).starts_with("/client/")) return std::nullopt;
    const auto pieces = nonEmptyPieces(path);
    if (piecesAre(pieces, {"advice", "modelling", "scenario"}) ||
        piecesAre(pieces, {"esign", "sign"})) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < pieces.size(); ++index) {
        if (isUuid(pieces[index])) return std::string(pieces[index]);
    }
    return std::nullopt;
}

}  // namespace quendra
