/*
 * Checks how extractClientGroupId finds a client's UUID in a page path. The path is split at
 * slashes, its first piece must be client in any letter case, and the first later piece that is a
 * whole UUID is the answer, spelled as it was given. Two runs of page names,
 * advice/modelling/scenario and esign/sign, make the answer empty even when a UUID follows. The
 * remaining tests cover near misses, undecoded input and very long paths.
 */
#include "core/security/client_route_parser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quendra {
namespace {

constexpr std::string_view uuidA = "3f2b8c1e-9d4a-4e6b-8f0c-1a2b3c4d5e6f";
constexpr std::string_view uuidB = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
// The same UUID as uuidA in mixed letter case, so getting it back unchanged shows that the parser
// does not normalise case.
constexpr std::string_view mixedCase = "3F2b8C1e-9D4a-4E6b-8F0c-1A2b3C4d5E6f";

// Returns a std::string, so callers can append further text with +, which two string views do not
// offer.
std::string path(std::string_view before, std::string_view after = "") {
    return std::string(before) + std::string(after);
}

struct RouteCase {
    std::string path;
    std::optional<std::string_view> expected;
};

TEST(ClientRouteParserTest, ReadsTheFirstUuidPieceAfterClient) {
    // Empty pieces from doubled slashes are skipped, and the first of two UUIDs wins. The last
    // four rows come close to the excluded pages but lack the full run in its order: sign/esign
    // still names a client, esign/sign does not.
    const RouteCase cases[] = {
        {path("/client/", uuidA), uuidA},
        {path("/client/engage/notes/", uuidA), uuidA},
        {path("/CLIENT/", uuidB), uuidB},
        {path("/Client/", mixedCase), mixedCase},
        {path("/client/", uuidA) + path("/files/", uuidB), uuidA},
        {path("/client//", uuidA), uuidA},
        {path("/client/", uuidA) + "/", uuidA},
        {path("/client/advice/modelling/", uuidA), uuidA},
        {path("/client/advice/scenario/", uuidA), uuidA},
        {path("/client/esign/", uuidA), uuidA},
        {path("/client/sign/esign/", uuidA), uuidA},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(ClientRouteParser::extractClientGroupId(input), expected) << input;
    }
}

TEST(ClientRouteParserTest, ScenarioAndSigningPagesNameNoClient) {
    // The excluded names match in any letter case and across doubled slashes, and a second UUID
    // further on does not bring an answer back.
    for (const std::string& input : {
             path("/client/advice/modelling/scenario/", uuidA),
             path("/Client/ADVICE/Modelling/sCeNaRiO/", uuidA),
             path("/client//advice//modelling/scenario/", uuidA),
             path("/client/esign/sign/", uuidA),
             path("/client/Esign/Sign/", uuidA) + path("/", uuidB),
             std::string("/client/advice/modelling/scenario"),
         }) {
        EXPECT_EQ(ClientRouteParser::extractClientGroupId(input), std::nullopt) << input;
    }
}

TEST(ClientRouteParserTest, OnlyWholeUuidPiecesUnderClientCount) {
    // Empty pieces are skipped after client but not before it, so //client/ fails where /client//
    // works. The full-width literal is split in two because a hex escape would otherwise swallow
    // the f and the digits after it.
    for (const std::string& input : {
             std::string(""),
             std::string("/"),
             std::string("/client"),
             std::string("/client/"),
             std::string("/client/overview"),
             path("/clients/", uuidA),
             path("/engage/", uuidA),
             path("client/", uuidA),
             path("//client/", uuidA),
             path("/client/", uuidA) + ".pdf",
             path("/client/{", uuidA) + "}",
             path("/client/x", uuidA),
             path("/client/", uuidA) + " ",
             std::string("/client/3f2b8c1e9d4a4e6b8f0c1a2b3c4d5e6f"),
             std::string("/client/3f2b8c1e-9d4a-4e6b-8f0c-1a2b3c4d5e6g"),
             std::string("/client/3f2b8c1e_9d4a_4e6b_8f0c_1a2b3c4d5e6f"),
             // Full-width digits and letters are no hex digits.
             std::string("/client/\xEF\xBC\x93"
                         "f2b8c1e-9d4a-4e6b-8f0c-1a2b3c4d5e6"),
         }) {
        EXPECT_EQ(ClientRouteParser::extractClientGroupId(input), std::nullopt) << input;
    }
}

TEST(ClientRouteParserTest, TakesThePathAsThePageGivesIt) {
    // Nothing is decoded: an encoded slash does not split, an encoded letter is no letter.
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(path("/client/x%2F", uuidA)), std::nullopt);
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(path("/%63lient/", uuidA)), std::nullopt);
    // The piece starting with %20 is no whole UUID, so the search goes on and answers uuidB from
    // the next piece.
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(path("/client/%20", uuidA) + "/" +
                                                      std::string(uuidB)),
              uuidB);
    // Backslashes are no separators; an embedded NUL ends nothing.
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(path("/client\\", uuidA)), std::nullopt);
    EXPECT_EQ(
        ClientRouteParser::extractClientGroupId(path("/client/", uuidA) + std::string(1, '\0')),
        std::nullopt);
    // The length of 10 counts the 8 characters of /client/, the NUL and the last slash; without it
    // the string would end at the NUL.
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(std::string("/client/\0/", 10) +
                                                      std::string(uuidA)),
              uuidA);
}

TEST(ClientRouteParserTest, CopesWithOversizedPaths) {
    // Three shapes of long input: 20000 short pieces, 65536 slashes that give only empty pieces,
    // and one piece of 1048576 hex digits.
    std::string manyPieces = "/client";
    for (int i = 0; i < 20000; ++i) manyPieces += "/ab";
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(manyPieces), std::nullopt);
    EXPECT_EQ(ClientRouteParser::extractClientGroupId(manyPieces + "/" + std::string(uuidA)),
              uuidA);

    const std::string slashes(1 << 16, '/');
    EXPECT_EQ(ClientRouteParser::extractClientGroupId("/client" + slashes + std::string(uuidA)),
              uuidA);
    const std::string longHexPiece(1 << 20, 'a');
    EXPECT_EQ(ClientRouteParser::extractClientGroupId("/client/" + longHexPiece), std::nullopt);
}

}  // namespace
}  // namespace quendra
