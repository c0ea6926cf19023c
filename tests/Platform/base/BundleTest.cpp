#include "Platform/base/Bundle.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/base/TaskEnvironment.hpp"
#include "tests/Platform/base/TempHome.hpp"

namespace {

using base::Bundle;
using base::Value;

const std::filesystem::path kRoot = std::filesystem::path(__FILE__).parent_path() / "data" / "bundle";

class BundleTest : public testing::Test {
 protected:
  void SetUp() override { Bundle::setResourceRoot(kRoot); }
  void TearDown() override { Bundle::setResourceRoot({}); }

  base::test::TaskEnvironment env_;
};

struct ImageCase {
  const char* name;
  const char* file;  // nullptr: not found
  double scale;
};

TEST_F(BundleTest, ImageNamesAlsoTryTheAt2xFile) {
  const ImageCase cases[] = {
      {"defaultAvator", "defaultAvator@2x.png", 2},  // no extension: PNG, @2x preferred
      {"back.png", "back.png", 1},                    // only the 1x file exists
      {"loginbg.jpg", "loginbg@2x.jpg", 2},
      {"refresh_arrow_light@2x.png", "refresh_arrow_light@2x.png", 2},
      {"ThemeResource/default/bg_nav", "ThemeResource/default/bg_nav@2x.png", 2},
      {"loginbg", nullptr, 0},  // no PNG of that name
      {"missing", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Bundle::pathForImageNamed(c.name);
    if (!c.file) {
      EXPECT_FALSE(image);
      continue;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->path, kRoot / c.file);
    EXPECT_EQ(image->scale, c.scale);
  }
}

TEST_F(BundleTest, PathForResourceByNameTypeAndFolder) {
  EXPECT_EQ(Bundle::pathForResource("line", "html"), kRoot / "line.html");
  EXPECT_EQ(Bundle::pathForResource("nation.plist", ""), kRoot / "nation.plist");  // full file name
  EXPECT_EQ(Bundle::pathForResource("in", "caf", "ChatService.bundle"), kRoot / "ChatService.bundle" / "in.caf");
  EXPECT_FALSE(Bundle::pathForResource("in", "caf"));
  EXPECT_FALSE(Bundle::pathForResource("ThemeResource", ""));  // a folder is no resource
}

TEST_F(BundleTest, PropertyListReadsIntoValue) {
  auto config = Bundle::readPropertyList(kRoot / "ThemeResource" / "default" / "config.plist");
  ASSERT_TRUE(config.ok()) << config.error().text;
  const Value& v = config.value();
  EXPECT_EQ(v["theme_color"], Value("#ff6600"));
  EXPECT_TRUE(v["count"].isInteger());
  EXPECT_EQ(v["count"].integerValue(), 35);
  EXPECT_EQ(v["negative"].integerValue(), -899);
  EXPECT_TRUE(v["ratio"].isReal());
  EXPECT_DOUBLE_EQ(v["ratio"].doubleValue(), 4.5);
  EXPECT_EQ(v["enabled"], Value(true));
  EXPECT_EQ(v["disabled"], Value(false));
  EXPECT_EQ(v["cities"], Value::array({"北京", "上海"}));
  EXPECT_DOUBLE_EQ(v["when"].doubleValue(), 1425196800.0);  // 2015-03-01T08:00:00Z
  EXPECT_EQ(v["blob"], Value("hello"));
  EXPECT_EQ(v["nested"]["a"].integerValue(), 1);

  auto nations = Bundle::readPropertyList(*Bundle::pathForResource("nation", "plist"));
  ASSERT_TRUE(nations.ok());
  EXPECT_EQ(nations.value(), Value::array({"汉族", "回族"}));

  EXPECT_EQ(Bundle::infoDictionary()["CFBundleVersion"], Value("1.2.0"));
}

TEST_F(BundleTest, BrokenOrMissingPropertyListIsAnError) {
  EXPECT_FALSE(Bundle::readPropertyList(kRoot / "broken.plist").ok());
  EXPECT_FALSE(Bundle::readPropertyList(kRoot / "absent.plist").ok());
  EXPECT_FALSE(Bundle::readPropertyList(kRoot / "line.html").ok());  // an empty file
  EXPECT_FALSE(Bundle::propertyListFromBytes("<plist><dict><key>a</key></plist>").ok());
  EXPECT_FALSE(Bundle::propertyListFromBytes("bplist00 and then garbage").ok());
}

TEST_F(BundleTest, RootFallsBackToTheEnvironmentThenTheSourceTree) {
  Bundle::setResourceRoot({});
  {
    base::test::ScopedEnv env("VELOTRIX_RESOURCES", "/elsewhere");
    EXPECT_EQ(Bundle::resourcePath(), "/elsewhere");
  }
  base::test::ScopedEnv noEnv("VELOTRIX_RESOURCES", std::nullopt);
  EXPECT_EQ(Bundle::resourcePath(), VRQ_RESOURCES_DIR);
}

}  // namespace
