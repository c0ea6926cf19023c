#include "Platform/ui/Image.hpp"
#include "tests/support/Sanitizers.hpp"
#include "tests/tools/Session.hpp"

#include <cairo.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The app's resident memory in MiB (VmRSS of /proc/<pid>/status), or -1.
double chatPicturesRss(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) { return std::strtod(line.c_str() + 6, nullptr) / 1024; }
  }
  return -1;
}

// An 800 × 600 JPEG of its own for each `index`: bands and rings that move with it, and a
// little noise, so no two decode alike and none compresses to nothing.
std::filesystem::path chatPicturesPhoto(const std::filesystem::path& dir, int index) {
  constexpr int kWidth = 800, kHeight = 600;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t noise = 2654435761u * static_cast<std::uint32_t>(index + 1);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int dx = x - (index * 37) % kWidth, dy = y - (index * 53) % kHeight;
      const std::uint32_t ring = static_cast<std::uint32_t>((dx * dx + dy * dy) / (200 + index)) & 0xFF;
      const std::uint32_t r = (ring + (noise >> 28)) & 0xFF;
      const std::uint32_t g = static_cast<std::uint32_t>(x * 255 / kWidth + index * 7) & 0xFF;
      const std::uint32_t b = static_cast<std::uint32_t>(y * 255 / kHeight + index * 13) & 0xFF;
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  auto image = ui::Image::fromSurface(surface);
  cairo_surface_destroy(surface);
  auto path = dir / ("photo-" + std::to_string(index) + ".jpg");
  std::ofstream(path, std::ios::binary) << (image ? image->jpegData(0.8) : std::string());
  return path;
}

// The test owner sends one picture after another to a car mate through the more panel and
// the image picker, as a person does, with the app's resident memory read from the system
// after each. A picture's pixels belong to its bubble while it shows, so memory levels off
// once the screen is full, and leaving the chat gives back what its pictures took.
// VRQ_CHAT_PICTURES sends more (a run by hand with 100; CI sends 40).
TEST(ChatPicturesWalkTest, SendingPicturesOneByOneLevelsOffAndLeavingTheChatGivesTheMemoryBack) {
  const char* asked = std::getenv("VRQ_CHAT_PICTURES");
  const int count = std::max(40, asked ? std::atoi(asked) : 0);
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.logIn("13800000001", "123456"));
  std::vector<std::filesystem::path> photos;
  for (int i = 0; i < count; ++i) { photos.push_back(chatPicturesPhoto(s.dir(), i)); }
  // A car mate no other walk talks to, so that no later walk signs in to these pictures.
  // Car mates' chat accounts come a little after the sandbox starts.
  const std::string peer = "vrq5016";
  ASSERT_TRUE(s.poll([&] { return std::filesystem::exists(Session::chatServerDir() / "registered-accounts" / peer); }));

  Json scene{{"command", "pushScene"},
             {"storyboard", "Chat"},
             {"identifier", "ChatViewController"},
             {"messages", Json::array({Json{{"name", "initWithChatter:isGroup:"},
                                            {"value", Json{{"chatter", peer}, {"isGroup", false}}}}})}};
  ASSERT_EQ(s.value(scene), true);
  ASSERT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("id", "chatTable", 5));
  const double opened = chatPicturesRss(s.app().pid());
  ASSERT_GT(opened, 0);
  std::vector<double> rss{opened};  // rss[i]: after i pictures
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(s.tap("id", "moreButton"));  // the panel closes with each send
    ASSERT_TRUE(s.settle());
    ASSERT_TRUE(s.tap("id", "photoAction")) << "picture " << i + 1;
    ASSERT_TRUE(s.settle());
    ASSERT_EQ(s.value({{"command", "pick"}, {"path", photos[static_cast<size_t>(i)].string()}}), true);
    ASSERT_TRUE(s.settle());
    rss.push_back(chatPicturesRss(s.app().pid()));
  }
  Json bubbles = s.value({{"command", "findAll"}, {"using", "class"}, {"value", "VXChatImageBubbleView"}});
  EXPECT_TRUE(bubbles.is_array() && !bubbles.empty()) << "the pictures show";
  EXPECT_TRUE(s.screenshot("chat-pictures-walk"));
  ASSERT_TRUE(s.back());
  ASSERT_TRUE(s.settle());
  const double left = chatPicturesRss(s.app().pid());
  EXPECT_TRUE(s.quit());

  std::string figures = fmt::format("MiB: opened {:.1f}", opened);
  for (int i : {5, 10, 20, 30, 40, 100}) {
    if (i <= count) { figures += fmt::format(", {} pictures {:.1f}", i, rss[static_cast<size_t>(i)]); }
  }
  figures += fmt::format(", left {:.1f}", left);
  std::cout << "[ figures  ] " << figures << std::endl;
  if (base::test::kSanitizedAllocator) { GTEST_SKIP() << "the sanitizer's allocator keeps freed memory resident"; }
  // Thirty pictures more than fit on a screen cost at most what the image loader keeps
  // decoded (8 MB) and their rows; each used to cost two whole decodes (3.7 MB).
  EXPECT_LT(rss[40] - rss[10], 15) << figures;
  EXPECT_LT(left - opened, 40) << figures;
}

}  // namespace
