/*
 * Checks which client group id, if any, ClientRouteParser reads from a page path. Each case pairs
 * a path with the expected id or nullopt.
 */
#include "core/client_route_parser.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

constexpr const char* uuid = "3f2b8c1e-9a4d-4e7b-8c21-0d5e6f7a8b9c";
constexpr const char* upperUuid = "3F2B8C1E-9A4D-4E7B-8C21-0D5E6F7A8B9C";
constexpr const char* otherUuid = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";

TEST(ClientRouteParserTest, ReadsTheClientGroupFromPagePaths) {
    const std::string u = uuid;
    // The id must fill a whole path segment, hyphens included, so a suffix, prefix or braces rule
    // it out. The first id wins and keeps its letter case. Paths under advice/modelling/scenario
    // and esign/sign give none in any letter case, because the whole run of segments has to match:
    // advice/modelling followed directly by an id still yields it.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/client/" + u, u},
        {"/client/engage/notes/" + u, u},
        {std::string("/CLIENT/") + upperUuid, upperUuid},
        {"/Client/3f2B8c1E-9a4d-4E7b-8c21-0D5e6f7a8b9c", "3f2B8c1E-9a4d-4E7b-8c21-0D5e6f7a8b9c"},
        {"/client/" + u + "/files/" + otherUuid, u},
        {"/client//" + u, u},
        {"/client/advice/modelling/scenario/" + u, std::nullopt},
        {"/client/Advice/MODELLING/Scenario/" + u, std::nullopt},
        {"/client/advice/modelling/scenario", std::nullopt},
        {"/client/advice/modelling/" + u, u},
        {"/client/advice/scenario/" + u, u},
        {"/client/esign/sign/" + u, std::nullopt},
        {"/client/Esign/Sign/" + u, std::nullopt},
        {"/client/esign/" + u, u},
        {"/client/", std::nullopt},
        {"/client", std::nullopt},
        {"/client/overview", std::nullopt},
        {"/clients/" + u, std::nullopt},
        {"/engage/" + u, std::nullopt},
        {"/", std::nullopt},
        {"", std::nullopt},
        {"/client/" + u + ".pdf", std::nullopt},
        {"/client/{" + u + "}", std::nullopt},
        {"/client/x" + u, std::nullopt},
        {"/client/3f2b8c1e9a4d4e7b8c210d5e6f7a8b9c", std::nullopt},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ClientRouteParser::extractClientGroupId(path), expected) << path;
}

}  // namespace
}  // namespace quendra
