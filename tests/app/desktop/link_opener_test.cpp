/*
 * Runs a table of URLs through `LinkOpener::IsWebLink`: the http and https rows are accepted,
 * while other schemes, an option-like word, a space or newline inside the link and the empty
 * string are refused.
 */
#include "app/desktop/link_opener.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LinkCase {
    // Becomes the suffix of the generated test name, so gtest needs it unique in the table and
    // made of letters, digits or underscores only.
    const char* name;
    std::string url;
    bool web;
};

class LinkOpenerWebLink : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkOpenerWebLink, LetsOnlyPrintableWebLinksOut) {
    EXPECT_EQ(app::LinkOpener::IsWebLink(GetParam().url), GetParam().web);
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkOpenerWebLink,
    testing::Values(LinkCase{"Https", "https://example.org/privacy?lang=en", true},
                    LinkCase{"Http", "http://example.org/terms", true},
                    LinkCase{"StoreLink", "market://details?id=com.example.game", false},
                    LinkCase{"LocalFile", "file:///etc/passwd", false},
                    LinkCase{"Script", "javascript:alert(1)", false},
                    LinkCase{"OptionLike", "--help", false},
                    LinkCase{"SpaceInside", "https://example.org/a b", false},
                    LinkCase{"NewlineInside", "https://example.org/\n--x", false},
                    LinkCase{"Empty", "", false}),
    [](const testing::TestParamInfo<LinkCase>& caseInfo) { return caseInfo.param.name; });

}  // namespace
