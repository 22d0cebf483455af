#include "core/security/client_route_parser.hpp"

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <vector>

namespace quendra {
namespace {

constexpr std::string_view uuidPattern =
    "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$";
// Every string the pattern matches is this many ASCII characters long.
constexpr std::size_t uuidLength = 36;

// Compiled once, on first use; static initialisation is thread-safe. The pattern is a
// constant, so a failure to compile it is a programming error: noexcept turns it into a stop.
const std::regex& uuidRegex() noexcept {
    static const std::regex regex(uuidPattern.begin(), uuidPattern.end());
    return regex;
}

bool isUuid(std::string_view piece) {
    // The length test spares hostile paths of many short pieces the regex run per piece.
    return piece.size() == uuidLength && std::regex_match(piece.begin(), piece.end(), uuidRegex());
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lower-casing ASCII is enough: every word compared here is ASCII, and no other character
// lower-cases to one of their letters (the Kelvin sign's "k" appears in none of them).
bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord) {
    return std::ranges::equal(text, lowerWord, {}, asciiLower);
}

// The pieces between slashes, empty ones dropped, without copying the text. A plain loop
// rather than views::split, which clang's fuzzer builds cannot compile with this standard
// library.
std::vector<std::string_view> nonEmptyPieces(std::string_view path) {
    std::vector<std::string_view> pieces;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('/'), path.size());
        if (end > 0) pieces.push_back(path.substr(0, end));
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return pieces;
}

// Whether the pieces after "client" begin with these words, ignoring case.
bool continuesWith(const std::vector<std::string_view>& pieces,
                   std::initializer_list<std::string_view> words) {
    if (pieces.size() < 1 + words.size()) return false;
    return std::ranges::equal(pieces.begin() + 1, pieces.begin() + 1 + words.size(), words.begin(),
                              words.end(), equalsIgnoringCase);
}

}  // namespace

std::optional<std::string> ClientRouteParser::extractClientGroupId(std::string_view path) {
    constexpr std::string_view prefix = "/client/";
    if (path.size() < prefix.size() || !equalsIgnoringCase(path.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    const std::vector<std::string_view> pieces = nonEmptyPieces(path);
    if (continuesWith(pieces, {"advice", "modelling", "scenario"}) ||
        continuesWith(pieces, {"esign", "sign"})) {
        return std::nullopt;
    }
    for (auto piece = pieces.begin() + 1; piece != pieces.end(); ++piece) {
        if (isUuid(*piece)) return std::string(*piece);
    }
    return std::nullopt;
}

}  // namespace quendra
