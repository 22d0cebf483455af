#include "core/base/url.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

TEST(UrlTest, ParsesTheParts) {
    auto url = Url::parse("HTTPS://App.Example.COM:8443/Client/engage/notes/a%20b.DOCX?x=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "app.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/Client/engage/notes/a b.DOCX");
    EXPECT_EQ(url->query(), "x=1");
    EXPECT_EQ(url->pathExtension(), "DOCX");
    EXPECT_EQ(url->origin(), "https://app.example.com:8443");
}

TEST(UrlTest, OpaqueSchemesHaveNoHost) {
    for (const char* text : {"mailto:someone@example.com", "about:blank", "data:text/plain,hi", "tel:+44123"}) {
        auto url = Url::parse(text);
        ASSERT_TRUE(url) << text;
        EXPECT_TRUE(url->host().empty()) << text;
    }
}

TEST(UrlTest, RejectsWhatIsNotAnAbsoluteUrl) {
    using namespace std::string_view_literals;
    for (std::string_view text : {""sv, "/relative/path"sv, "no scheme here"sv, "http://host:99999/"sv,
                                  "http://bad host/"sv, "http://a\0b"sv}) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(UrlTest, ExtensionNeedsANameBeforeTheDot) {
    EXPECT_EQ(Url::parse("https://h/dir.d/file")->pathExtension(), "");
    EXPECT_EQ(Url::parse("https://h/.hidden")->pathExtension(), "");
    EXPECT_EQ(Url::parse("https://h/report.tar.gz")->pathExtension(), "gz");
    EXPECT_EQ(Url::parse("https://h/")->pathExtension(), "");
}

}  // namespace
}  // namespace quendra
