/*
 * Runs resource lookup, property list reading and localized strings against a small bundle folder
 * kept beside the tests. The fixture points the static resource root at that folder before each
 * test and clears it afterwards. Malformed property lists are mostly assembled in memory: small
 * helpers build XML text or binary bytes, which then go through the same parser entry point. Bad
 * input has to come back as a failed result, since an abort or a stack overflow would end the
 * whole test process.
 */
#include "Platform/base/Bundle.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using base::Bundle;
using base::Value;

// Derived from the path the compiler was given for this source, so the source tree has to be in
// place when the tests run.
const std::filesystem::path kRoot = std::filesystem::path(__FILE__).parent_path() / "data" / "bundle";

class BundleTest : public testing::Test {
 protected:
  // The root is static and outlives the fixture, so each test sets it and TearDown clears it;
  // otherwise later tests in the process would look in this folder.
  void SetUp() override { Bundle::setResourceRoot(kRoot); }
  void TearDown() override { Bundle::setResourceRoot({}); }

  base::test::TaskEnvironment env_;
};

struct ImageCase {
  const char* name;
  const char* file;  // nullptr: not found
  double scale;
};

// The scale follows from the file that is found, not from the name asked for: "loginbg.jpg" leads
// to the @2x file and scale 2, while "back.png" falls back to the plain file and scale 1.
TEST_F(BundleTest, ImageNamesAlsoTryTheAt2xFile) {
  const ImageCase cases[] = {
      {"defaultAvator", "defaultAvator@2x.png", 2},  // no extension: PNG, @2x preferred
      {"back.png", "back.png", 1},                   // only the 1x file exists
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
    // The continue keeps cases without a file away from the dereferences below.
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
  // Subfolders are not searched: the same sound was found above only because its folder was named.
  EXPECT_FALSE(Bundle::pathForResource("in", "caf"));
  EXPECT_FALSE(Bundle::pathForResource("ThemeResource", ""));  // a folder is no resource
}

TEST_F(BundleTest, PropertyListReadsIntoValue) {
  auto config = Bundle::readPropertyList(kRoot / "ThemeResource" / "default" / "config.plist");
  ASSERT_TRUE(config.ok()) << config.error().text;
  const Value& v = config.value();
  EXPECT_EQ(v["theme_color"], Value("#ff6600"));
  // Integers and reals stay distinct after reading, so the kind is checked as well as the number.
  EXPECT_TRUE(v["count"].isInteger());
  EXPECT_EQ(v["count"].integerValue(), 35);
  EXPECT_EQ(v["negative"].integerValue(), -899);
  EXPECT_TRUE(v["ratio"].isReal());
  EXPECT_DOUBLE_EQ(v["ratio"].doubleValue(), 4.5);
  EXPECT_EQ(v["enabled"], Value(true));
  EXPECT_EQ(v["disabled"], Value(false));
  EXPECT_EQ(v["cities"], Value::array({"北京", "上海"}));
  // A date arrives as seconds since 1970 in UTC.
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
  // The dictionary has a key with no value, so its pairs are incomplete.
  EXPECT_FALSE(Bundle::propertyListFromBytes("<plist><dict><key>a</key></plist>").ok());
  // The right first eight bytes are not enough; the rest must hold a valid offset table and
  // trailer.
  EXPECT_FALSE(Bundle::propertyListFromBytes("bplist00 and then garbage").ok());
}

// A binary property list of the given objects (object 0 is the top one); references are
// two bytes, offsets four.
std::string binaryPlist(const std::vector<std::string>& objects) {
  // The layout is the 8-byte header, the objects, the offset table and a 32-byte trailer. Offsets
  // count from the start of the file, so the first object lies at 8.
  std::string out = "bplist00";
  std::vector<std::uint32_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out += object;
  }
  // The format stores its numbers with the highest byte first: 258 in width 4 becomes 00 00 01 02.
  auto putBigEndian = [&out](std::uint64_t v, int width) {
    for (int i = width - 1; i >= 0; --i) { out += static_cast<char>((v >> (8 * i)) & 0xFF); }
  };
  // Taken before the table is written, because the trailer must give the position where the table
  // starts.
  std::uint64_t table = out.size();
  for (std::uint32_t offset : offsets) { putBigEndian(offset, 4); }
  // The trailer starts with six zero bytes, then the sizes of an offset (4) and of a reference
  // (2), then three 8-byte numbers: object count, index of the top object and table position.
  out += std::string(6, '\0');
  out += '\4';
  out += '\2';
  putBigEndian(objects.size(), 8);
  putBigEndian(0, 8);
  putBigEndian(table, 8);
  return out;
}

// Two bytes limit an index to 65535, enough for the 20,001 objects used below. The width must
// match the reference size written in the trailer.
std::string ref(std::uint32_t index) {
  return {static_cast<char>(index >> 8), static_cast<char>(index & 0xFF)};
}

TEST_F(BundleTest, PropertyListWithUPlus0000IsAnErrorNotAnAbort) {
  // Each of these made libplist assert (and abort the process) before this check.
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>k</key><string>)";
  const std::string end = "</string></dict></plist>";
  // The XML cases hold the zero character as a decimal reference, a hexadecimal reference and a
  // raw byte. The binary ones hold it in an ASCII string, in a UTF-16 string and in a dictionary
  // key. Lengths are passed explicitly because a C string would end at the zero byte.
  for (const std::string& bytes : {
           xml + "a&#0;b" + end, xml + "&#x0000;" + end, xml + std::string("a\0b", 3) + end,
           binaryPlist({"\xA1" + ref(1), std::string("\x53"
                                                     "a\0b",
                                                     4)}),
           binaryPlist({"\xA1" + ref(1), std::string("\x62\0a\0\0", 5)}),
           binaryPlist({"\xD1" + ref(1) + ref(2), std::string("\x51\0", 2), "\x09"}),  // in a key
       }) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_FALSE(base::Bundle::propertyListFromBytes(bytes).ok());
  }
  // Near misses still read.
  auto fine = base::Bundle::propertyListFromBytes(xml + "&#10;&#x30;" + end);
  ASSERT_TRUE(fine.ok());
  EXPECT_EQ(fine.value()["k"].text(), "\n0");
  // Both elements refer to object 1. Sharing an object is legal and must not be mistaken for a
  // cycle.
  auto binary = base::Bundle::propertyListFromBytes(binaryPlist({"\xA2" + ref(1) + ref(1),
                                                                 "\x52"
                                                                 "ab"}));
  ASSERT_TRUE(binary.ok());
  EXPECT_EQ(binary.value(), base::Value::array({"ab", "ab"}));
}

TEST_F(BundleTest, DeeplyNestedPropertyListIsAnErrorNotAStackOverflow) {
  auto nestedXml = [](int depth) {
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)";
    for (int i = 0; i < depth; ++i) { text += "<array>"; }
    text += "<string>x</string>";
    for (int i = 0; i < depth; ++i) { text += "</array>"; }
    return text + "</plist>";
  };
  auto nestedBinary = [](int depth) {
    std::vector<std::string> objects;
    // Marker A1 is an array of one element, and object i refers to object i + 1, so each object
    // adds one level.
    for (int i = 0; i < depth; ++i) { objects.push_back("\xA1" + ref(static_cast<std::uint32_t>(i + 1))); }
    // An empty array ends the chain; without it the last reference would point past the table.
    objects.push_back("\xA0");
    return binaryPlist(objects);
  };
  // The two depths bracket the limit: 20,000 levels must be refused and 500 accepted, in both
  // formats.
  EXPECT_FALSE(base::Bundle::propertyListFromBytes(nestedXml(20'000)).ok());
  EXPECT_FALSE(base::Bundle::propertyListFromBytes(nestedBinary(20'000)).ok());
  EXPECT_TRUE(base::Bundle::propertyListFromBytes(nestedXml(500)).ok());
  EXPECT_TRUE(base::Bundle::propertyListFromBytes(nestedBinary(500)).ok());
  // A reference cycle nests for ever.
  EXPECT_FALSE(base::Bundle::propertyListFromBytes(binaryPlist({"\xA1" + ref(1), "\xA1" + ref(0)})).ok());
}

TEST_F(BundleTest, RootFallsBackToTheEnvironmentThenTheSourceTree) {
  // Undoes the fixture's SetUp, since an explicit root would hide the fallbacks.
  Bundle::setResourceRoot({});
  {
    // The inner block ends this setting before the next one changes the same variable.
    base::test::ScopedEnv env("VELOTRIX_RESOURCES", "/elsewhere");
    EXPECT_EQ(Bundle::resourcePath(), "/elsewhere");
  }
  base::test::ScopedEnv noEnv("VELOTRIX_RESOURCES", std::nullopt);
  EXPECT_EQ(Bundle::resourcePath(), VRQ_RESOURCES_DIR);
}

TEST_F(BundleTest, LocalizedStringsMergeTablesAndFallBackToTheKey) {
  EXPECT_EQ(Bundle::localizedString("ok"), "好");  // C.json comes after A.json; Broken.json adds nothing
  // The lookup returns the placeholders unfilled.
  EXPECT_EQ(Bundle::localizedString("group.applyJoin"), "%@ 申请加入群组 %@");
  EXPECT_EQ(Bundle::localizedString("count"), "count");  // not a text
  EXPECT_EQ(Bundle::localizedString("friend.add"), "friend.add");
}

}  // namespace
