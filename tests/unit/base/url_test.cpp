/*
 * Feeds addresses to Url::parse and checks the parts it returns, or that it refuses them with an
 * empty result. Scheme and host come back in lower case; the path is percent-decoded with its case
 * kept; the query stays as written. text() gives back the whole input, and the fragment belongs to
 * neither path nor query.
 */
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

// Addresses as the browser engine reports them: its serialiser leaves these characters
// unescaped in queries, paths and fragments, where a strict reading would refuse them.
TEST(UrlTest, ReadsAddressesAsTheBrowserEngineReportsThem) {
    struct Case {
        const char* text;
        const char* host;
        const char* path;
        const char* query;
    };
    // The rows set the decoded path against the raw query: %C3%A9 becomes é in the path while %7C
    // stays in the query. A second "?" belongs to the query, the brackets around an IPv6 host are
    // dropped, and a punycode host is not converted.
    const Case cases[] = {
        {"http://127.0.0.1:8470/clients?filter[status]=open", "127.0.0.1", "/clients",
         "filter[status]=open"},
        {"http://127.0.0.1:8470/clients?x=a|b&y={1}&z=^`", "127.0.0.1", "/clients",
         "x=a|b&y={1}&z=^`"},
        {"http://127.0.0.1:8470/a|b/[c]/d^e", "127.0.0.1", "/a|b/[c]/d^e", ""},
        {"http://127.0.0.1:8470/login?next=/client/5f0c?tab=notes#top", "127.0.0.1", "/login",
         "next=/client/5f0c?tab=notes"},
        {"http://127.0.0.1:8470/caf%C3%A9/%E2%9C%93?q=%7C", "127.0.0.1", "/café/✓", "q=%7C"},
        {"https://xn--bcher-kva.example/b%C3%BCcher?q=%C3%BC", "xn--bcher-kva.example",
         "/bücher", "q=%C3%BC"},
        {"http://127.0.0.1:8470/page#section[2]|x{y}", "127.0.0.1", "/page", ""},
        {"http://[::1]:8470/p?a[]=1", "::1", "/p", "a[]=1"},
        {"http://127.0.0.1:8470/raw café?q=ü#f", "127.0.0.1", "/raw café", "q=ü"},
    };
    for (const Case& c : cases) {
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->text(), c.text) << "the address is kept as it was given";
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
    }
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

// Just the last path segment counts, so the dot in "dir.d" is ignored, and of "report.tar.gz" only
// what follows the last dot is returned.
TEST(UrlTest, ExtensionNeedsANameBeforeTheDot) {
    EXPECT_EQ(Url::parse("https://h/dir.d/file")->pathExtension(), "");
    EXPECT_EQ(Url::parse("https://h/.hidden")->pathExtension(), "");
    EXPECT_EQ(Url::parse("https://h/report.tar.gz")->pathExtension(), "gz");
    EXPECT_EQ(Url::parse("https://h/")->pathExtension(), "");
}

}  // namespace
}  // namespace quendra
