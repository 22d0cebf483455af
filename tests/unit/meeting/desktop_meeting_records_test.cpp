/*
 * Pins the equality of two lookup option types and of the upload result, and the JSON form of the
 * options. The option tests are typed: one body runs for both types, so the two must keep the same
 * constructor, toJson and fromJson. Reading tolerates extra members but is strict about shape, and
 * a bad shape gives an empty optional.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/meeting/desktop_lookup_option.hpp"
#include "core/meeting/desktop_meeting_upload_result.hpp"

namespace quendra {
namespace {

using nlohmann::json;

template <class Option>
class LookupOptionTest : public testing::Test {};
using OptionTypes = testing::Types<DesktopClientGroupOption, DesktopFileNoteTemplateOption>;
TYPED_TEST_SUITE(LookupOptionTest, OptionTypes);

TYPED_TEST(LookupOptionTest, EqualityComparesIdAndName) {
    EXPECT_EQ(TypeParam("g-1", "Ada Smith"), TypeParam("g-1", "Ada Smith"));
    EXPECT_NE(TypeParam("g-1", "Ada Smith"), TypeParam("g-1", "Ada Smyth"));
    EXPECT_NE(TypeParam("g-1", "Ada Smith"), TypeParam("g-2", "Ada Smith"));
}

TYPED_TEST(LookupOptionTest, JsonFormNeedsIdAndNameStrings) {
    const TypeParam option("g-1", "Ada \"Smith\" \u00e9");
    EXPECT_EQ(option.toJson(), json({{"id", "g-1"}, {"name", "Ada \"Smith\" \u00e9"}}));
    EXPECT_EQ(TypeParam::fromJson(option.toJson()), option);
    // Neither the order of the members nor an unknown one matters here.
    EXPECT_EQ(TypeParam::fromJson(json::parse(R"({"name":"N","extra":[1],"id":"i"})")),
              TypeParam("i", "N"));

    // These texts are valid JSON, so json::parse passes and the refusal must come from fromJson:
    // it has to check the kind of the value before it looks up a member.
    for (const char* text :
         {R"({"id":"i"})", R"({"name":"N"})", R"({"id":7,"name":"N"})", R"({"id":"i","name":null})",
          R"([{"id":"i","name":"N"}])", R"("i")", "null"}) {
        EXPECT_EQ(TypeParam::fromJson(json::parse(text)), std::nullopt) << text;
    }
}

TEST(DesktopMeetingUploadResultTest, EqualityComparesEveryField) {
    const DesktopMeetingUploadResult base("a-1", "fn-1", "g-1", "PROMOTED", "Summary",
                                          {"Call back"}, "Dear Ada");
    EXPECT_EQ(base, base);
    // Alters one field of a copy, so an inequality can come from that field alone.
    auto changed = [&](auto change) {
        DesktopMeetingUploadResult copy = base;
        change(copy);
        return copy;
    };
    EXPECT_NE(base, changed([](auto& r) { r.artifactId = "a-2"; }));
    EXPECT_NE(base, changed([](auto& r) { r.promotedFileNoteId.reset(); }));
    EXPECT_NE(base, changed([](auto& r) { r.groupId = ""; }));
    EXPECT_NE(base, changed([](auto& r) { r.status = "UNALLOCATED"; }));
    EXPECT_NE(base, changed([](auto& r) { r.summaryText.reset(); }));
    EXPECT_NE(base, changed([](auto& r) { r.commitments.push_back("Send forms"); }));
    EXPECT_NE(base, changed([](auto& r) { r.followUpEmailDraft = "Dear Bo"; }));
}

}  // namespace
}  // namespace quendra
