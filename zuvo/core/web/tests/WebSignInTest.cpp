#include "core/web/WebAddress.h"
#include "core/web/WebSignIn.h"

#include <gtest/gtest.h>

namespace {

const char* const kSite = "http://www.site.test:8080";

TEST(WebSignInTest, FormsFaxUserFromIdAndName)
{
    struct Case { const char* id; const char* name; const char* expected; };
    const Case cases[] = {
        {"42", "abc", "00210000000042abc"},
        {"abc", "x", "00210000000000x"},          // not a number: 0
        {"7xyz", "", "00210000000007"},           // leading digits count
        {"", "n", "00210000000000n"},
        {"99999999999999999999", "", "00219223372036854775807"},  // clamped, never UB
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormWebFaxUser(c.id, c.name), c.expected) << c.id;
}

TEST(WebSignInTest, CallbackWithSuccessGivesTheIdentity)
{
    auto outcome = JudgeSignInPage(
        "http://www.site.test:8080/callback/logined.jsp?Succeed=Y&UserId=42&UserName=abc", kSite);
    EXPECT_EQ(outcome.kind, WebSignInOutcome::Succeeded);
    EXPECT_EQ(outcome.faxUser, "00210000000042abc");
}

TEST(WebSignInTest, ReadsQueryValuesProperly)
{
    // Order of keys, percent-encoding, a last value without "&", and a key
    // that only ends like another one.
    auto outcome = JudgeSignInPage("http://WWW.SITE.TEST:8080/callback/logined.jsp"
                                   "?XUserName=bad&UserName=%E5%BC%A0%3D1&UserId=5&Succeed=Y#top",
                                   kSite);
    ASSERT_EQ(outcome.kind, WebSignInOutcome::Succeeded);
    EXPECT_EQ(outcome.faxUser, "00210000000005张=1");
}

TEST(WebSignInTest, CallbackWithoutSuccessReopensTheGateway)
{
    for (const char* address : {"http://www.site.test:8080/callback/logined.jsp",
                                "http://www.site.test:8080/callback/logined.jsp?Succeed=N&UserId=1",
                                "http://www.site.test:8080/callback/logined.jsp?XSucceed=Y"})
        EXPECT_EQ(JudgeSignInPage(address, kSite).kind, WebSignInOutcome::ReopenGateway)
            << address;
}

TEST(WebSignInTest, ForeignPagesChangeNothing)
{
    const char* const addresses[] = {
        "http://evil.test/callback/logined.jsp?Succeed=Y&UserId=42&UserName=abc",
        "http://www.site.test:9090/callback/logined.jsp?Succeed=Y&UserId=42",
        "https://www.site.test:8080/callback/logined.jsp?Succeed=Y&UserId=42",
        "http://www.site.test:8080/other.jsp?Succeed=Y&UserId=42&UserName=abc",
        "http://www.site.test:8080/callback/logined.jsp.evil?Succeed=Y&UserId=42",
        "http://www.site.test.evil.test/callback/logined.jsp?Succeed=Y&UserId=42",
        "http://www.site.test:8080@evil.test/callback/logined.jsp?Succeed=Y&UserId=42",
        "http://evil.test/?u=http://www.site.test:8080/callback/logined.jsp?Succeed=Y&UserId=42",
        "not an address Succeed=Y&UserId=42",
        "",
    };
    for (const char* address : addresses) {
        auto outcome = JudgeSignInPage(address, kSite);
        EXPECT_EQ(outcome.kind, WebSignInOutcome::Ignored) << address;
        EXPECT_EQ(outcome.faxUser, "") << address;
    }
}

TEST(WebSignInTest, DefaultPortsMatchAnOmittedPort)
{
    EXPECT_EQ(JudgeSignInPage("https://site.test:443/callback/logined.jsp?Succeed=Y&UserId=1",
                              "https://site.test").kind,
              WebSignInOutcome::Succeeded);
}

TEST(WebSignInTest, SplitsAddresses)
{
    auto parts = SplitWebAddress("HTTP://user:pw@Host.Test:81/a/b?x=1&y=2#frag");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "http");
    EXPECT_EQ(parts->host, "host.test");
    EXPECT_EQ(parts->port, 81);
    EXPECT_EQ(parts->path, "/a/b");
    EXPECT_EQ(parts->query, "x=1&y=2");
    for (const char* bad : {"host.test/a", "http://", "http://h:99999/", "http://h:8a/", "://h/"})
        EXPECT_FALSE(SplitWebAddress(bad)) << bad;
}

TEST(WebAddressTest, SignInAddressCarriesEncodedKeys)
{
    std::tm t{};
    t.tm_year = 2026 - 1900; t.tm_mon = 11; t.tm_mday = 9; t.tm_hour = 8; t.tm_min = 5; t.tm_sec = 3;
    WebSignInSite site{"https://sso.test/", "http://www.site.test:8080", "fax&1"};
    EXPECT_EQ(BuildSignInAddress(site, t),
              "https://sso.test/ua/gate/UAGateServlet.do?Type=fax%261&ReqType=auth"
              "&Date=20261209080503"
              "&MerchantUrl=http%3A%2F%2Fwww.site.test%3A8080%2Fcallback%2Flogined.jsp");
}

TEST(WebAddressTest, TokenValuesArePercentEncoded)
{
    const std::string token = "ab+/c=\r\nd";
    EXPECT_EQ(BuildSelfServiceAddress("http://a.test/admin", "0021x y", token),
              "http://a.test/admin?userid=0021x%20y&userflag=ab%2B%2Fc%3D%0D%0Ad");
    EXPECT_EQ(BuildApplyAccountAddress("http://a.test/apply?lang=cn", token),
              "http://a.test/apply?lang=cn&userflag=ab%2B%2Fc%3D%0D%0Ad");
    EXPECT_EQ(BuildOnlinePayAddress("http://a.test/pay", "u", ""),
              "http://a.test/pay?userid=u&userflag=");
    // The encoded value decodes back to the token.
    EXPECT_EQ(PercentDecode(PercentEncode(token)), token);
    EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
}

} // namespace
