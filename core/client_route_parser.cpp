#include "core/client_route_parser.hpp"

#include <algorithm>
#include <initializer_list>
#include <ranges>
#include <regex>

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

// The pieces between slashes, empty ones dropped, without copying.
auto nonEmptyPieces(std::string_view path) {
    return path | std::views::split('/') | std::views::transform([](auto piece) {
               return std::string_view(piece.begin(), piece.end());
           }) |
           std::views::filter([](std::string_view piece) { return !piece.empty(); });
}

// Whether the pieces after "client" begin with these words, ignoring case.
bool continuesWith(auto pieces, std::initializer_list<std::string_view> words) {
    auto piece = std::ranges::next(pieces.begin(), 1, pieces.end());
    for (std::string_view word : words) {
        if (piece == pieces.end() || !equalsIgnoringCase(*piece, word)) return false;
        ++piece;
    }
    return true;
}

}  // namespace

std::optional<std::string> ClientRouteParser::extractClientGroupId(std::string_view path) {
    constexpr std::string_view prefix = "/client/";
    if (path.size() < prefix.size() || !equalsIgnoringCase(path.substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    auto pieces = nonEmptyPieces(path);
    if (continuesWith(pieces, {"advice", "modelling", "scenario"}) ||
        continuesWith(pieces, {"esign", "sign"})) {
        return std::nullopt;
    }
    for (std::string_view piece : pieces | std::views::drop(1)) {
        if (isUuid(piece)) return std::string(piece);
    }
    return std::nullopt;
}

}  // namespace quendra
