/*
 * Checks a link detector against a table: a text goes in, and the ranges and addresses that come
 * back must equal the expected ones, in order. Each row runs as its own test, and a failure prints
 * the text along with the matches.
 */
#include "Platform/ui/LinkDetector.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ui {

// Readable failures.
void PrintTo(const LinkDetector::Match& match, std::ostream* out) {
  *out << "{" << match.location << ", " << match.length << ", " << match.url << "}";
}

}  // namespace ui

namespace {

struct LinkCase {
  const char* text;
  std::vector<ui::LinkDetector::Match> links;
};

class LinkDetectorTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkDetectorTest, FindsLinksWithTheirUtf16RangesAndAddresses) {
  EXPECT_EQ(ui::LinkDetector::matchesInString(GetParam().text), GetParam().links) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinkDetectorTest,
    testing::Values(LinkCase{"", {}}, LinkCase{"明天见", {}}, LinkCase{"价格3.5万，油耗6.8L", {}},
                    LinkCase{"看看http://www.baidu.com好吗", {{2, 20, "http://www.baidu.com"}}},
                    LinkCase{"https://a.cn/p?id=3&x=1.", {{0, 23, "https://a.cn/p?id=3&x=1"}}},
                    LinkCase{"官网www.velotrix.cn欢迎", {{2, 15, "http://www.velotrix.cn"}}},
                    LinkCase{"去 car.163.com/news 看", {{2, 16, "http://car.163.com/news"}}},
                    LinkCase{"邮件 service@velotrix.cn 联系", {{3, 19, "mailto:service@velotrix.cn"}}},
                    LinkCase{"(见 https://a.cn/x)", {{3, 14, "https://a.cn/x"}}},
                    LinkCase{"https://zh.wikipedia.org/wiki/A_(B)", {{0, 35, "https://zh.wikipedia.org/wiki/A_(B)"}}},
                    LinkCase{"😀https://a.cn", {{2, 12, "https://a.cn"}}}, LinkCase{"http:// 空的", {}},
                    LinkCase{"a.cn和b.com", {{0, 4, "http://a.cn"}, {5, 5, "http://b.com"}}}));

}  // namespace
