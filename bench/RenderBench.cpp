// Figures for the view layer: laying out and rendering a full screen.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/PngEncoder.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/View.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A list-like screen: rows of a thumbnail and two labels, laid out by the screen.
class ListScreen : public ui::View {
 public:
  // No subview has a frame when this returns: build() just creates and adds them, and
  // layoutSubviews() places them once a layout pass runs.
  static std::shared_ptr<ListScreen> create() {
    auto screen = std::shared_ptr<ListScreen>(new ListScreen(ui::Rect(0, 0, 320, 568)));
    screen->build();
    return screen;
  }

  // Relies on the order in which build() filled the vectors: image `row`, then labels row * 5 to
  // row * 5 + 4. The indexing is unchecked, so a change to the row count or to the labels per row
  // has to be made in both methods. Positions are fixed points that ignore the view's size, so a
  // larger frame adds blank background and no further rows.
  void layoutSubviews() override {
    // Ten rows of 56 points: a thumbnail and five labels each (a title, a summary on two
    // lines and three small facts in a column).
    for (size_t row = 0; row < 10; ++row) {
      // The last row still fits the 568-point screen: row 9 starts at 4 + 56 * 9 = 508, and its
      // thumbnail ends at 510 + 44 = 554.
      double y = 4 + 56.0 * static_cast<double>(row);
      images_[row]->setFrame(ui::Rect(10, y + 2, 44, 44));
      labels_[row * 5]->setFrame(ui::Rect(62, y, 180, 18));
      labels_[row * 5 + 1]->setFrame(ui::Rect(62, y + 18, 180, 32));
      for (size_t k = 0; k < 3; ++k) {
        // For k = 2 the label spans y + 32 to y + 44, inside the 56-point row; its right edge is
        // 250 + 62 = 312 of 320.
        labels_[row * 5 + 2 + k]->setFrame(ui::Rect(250, y + 4 + 14.0 * static_cast<double>(k), 62, 12));
      }
    }
  }

 private:
  using View::View;

  // Runs once per screen. Both vectors grow by appending, so calling it again would add a second
  // set of subviews that layoutSubviews() never places.
  void build() {
    setBackgroundColor(ui::Color::white());
    for (int i = 0; i < 10; ++i) {
      ui::ImageContext context({44, 44}, /*opaque=*/true, 2);
      // Each row gets its own colour, and the components stay within 0 to 255: i = 9 gives red 40
      // + 180 = 220 and blue 200 - 135 = 65.
      context.fillRect(ui::Rect(0, 0, 44, 44), ui::Color::fromRGB(40 + 20 * i, 120, 200 - 15 * i));
      context.fillRect(ui::Rect(8, 8, 28, 28), ui::Color::white());
      auto image = ui::ImageView::create();
      image->setImage(context.image());
      image->setContentMode(ui::ContentMode::scaleAspectFill);
      image->layer().setCornerRadius(4);
      image->setClipsToBounds(true);
      addSubview(image);
      images_.push_back(image);
    }
    const char* texts[] = {"上海大众 朗逸 2015款 1.6L 自动舒适版",
                           "4S店报价 ￥12.39万，本周限时优惠八千元，赠送保养三次", "2.3km", "已售 128", "好评 98%"};
    // i / 5 is the row and i % 5 the label's role: 0 the title, 1 the two-line summary, 2 to 4 the
    // facts. For example i = 7 is "2.3km" in row 1, at size 10 on one line, which layoutSubviews()
    // reaches as labels_[1 * 5 + 2 + 0].
    for (int i = 0; i < 50; ++i) {
      auto label = ui::Label::create();
      label->setText(texts[i % 5]);
      label->setFont(ui::Font::system(i % 5 == 0 ? 15 : i % 5 == 1 ? 12 : 10));
      label->setNumberOfLines(i % 5 == 1 ? 2 : 1);
      label->setTextColor(i % 5 == 0 ? ui::Color::black() : ui::Color::gray());
      addSubview(label);
      labels_.push_back(label);
    }
  }

  // One per row, indexed by the row.
  std::vector<std::shared_ptr<ui::ImageView>> images_;
  // Five per row, in the order of `texts` in build().
  std::vector<std::shared_ptr<ui::Label>> labels_;
};

// The screen is built once, outside the timed loop, so creating views and thumbnails is not in the
// figure. `env` is declared first and is therefore destroyed last, after the screen.
void BM_LayOutAndRenderScreen(benchmark::State& state) {
  base::test::TaskEnvironment env;
  auto screen = ListScreen::create();
  for (auto _ : state) {
    // Marks the layout stale on each pass; without it, passes after the first would have no layout
    // work left and would time little but the drawing.
    screen->setNeedsLayout();
    auto image = ui::Renderer::render(*screen, 2);
    benchmark::DoNotOptimize(image);
  }
}
// Nine runs, of which the report keeps the aggregates such as mean, median and deviation instead
// of each run.
BENCHMARK(BM_LayOutAndRenderScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A screenshot as tests and automation take it: the same screen laid out and drawn, then
// written to a PNG file. Target: at most twice BM_LayOutAndRenderScreen.
void BM_Screenshot(benchmark::State& state) {
  base::test::TaskEnvironment env;
  auto screen = ListScreen::create();
  auto file = std::filesystem::temp_directory_path() / "velotrix-bench-screenshot.png";
  for (auto _ : state) {
    screen->setNeedsLayout();
    benchmark::DoNotOptimize(ui::Renderer::render(*screen, 2)->writePngFile(file));
  }
  // The size is that of the file left by the last pass. The error_code overloads report a failure
  // through `ec` instead of throwing out of the benchmark.
  std::error_code ec;
  state.counters["KB"] = static_cast<double>(std::filesystem::file_size(file, ec)) / 1024;
  std::filesystem::remove(file, ec);
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// ---- A full screen to PNG: 320 x 568 points at 2x (640 x 1136 pixels), rendered once.

ui::ImagePtr screenImage(double width, double height) {
  // Takes points and yields twice as many pixels each way: 375 x 667 becomes 750 x 1334. The rows
  // keep their places at that size, so the added area on the right and at the bottom is plain
  // white.
  auto screen = ListScreen::create();
  screen->setFrame(ui::Rect(0, 0, width, height));
  return ui::Renderer::render(*screen, 2, ui::Color::white());
}

// One way of writing the screen with libpng's own API, so each setting is measured on its
// own. The surface is opaque (drawn over white), so its pixels need no un-premultiplying.
struct PngVariant {
  bool rgb;  // drop the alpha byte (libpng's filler)
  // A PNG_FILTER_* flag, as png_set_filter takes it.
  int filter;
  // zlib level; 0 stores the data without compressing it.
  int level;
  // One of zlib's Z_* strategies.
  int strategy;
};

// libpng's write callback, called repeatedly as output is produced. The I/O pointer is the string
// that encodeVariant() registers with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Returns the whole PNG, or an empty string if libpng reports an error.
std::string encodeVariant(const ui::Image& image, const PngVariant& v) {
  cairo_surface_t* surface = image.surface();
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  std::string bytes;
  std::vector<png_const_bytep> rows(static_cast<size_t>(height));
  // Rows point straight into the surface, so nothing is copied and the image must outlive the
  // encoding. The step is the stride, which may be larger than width * 4.
  for (int y = 0; y < height; ++y) { rows[y] = data + static_cast<size_t>(y) * stride; }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here. `bytes` and `rows` are declared above this point
  // so that the jump skips no destructor, and a C++ object with one should not be introduced below
  // it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, appendBytes, nullptr);
  png_set_IHDR(png, info, width, height, 8, v.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, v.filter);
  png_set_compression_level(png, v.level);
  png_set_compression_strategy(png, v.strategy);
  png_write_info(png, info);
  png_set_bgr(png);  // little-endian ARGB32: B, G, R, A in memory
  // Must follow png_write_info, which records the colour type this call depends on. Rows in memory
  // stay four bytes per pixel; libpng drops the fourth, so B, G, R, A is written as R, G, B. The 0
  // is a fill value for reading and plays no part here.
  if (v.rgb) { png_set_filler(png, 0, PNG_FILLER_AFTER); }
  // The cast satisfies the signature; libpng transforms its own copy of each row and leaves the
  // surface as it was.
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(height));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Every figure below is for bytes that decode back to the very pixels.
void checkRoundTrip(const ui::Image& image, const std::string& png, benchmark::State& state) {
  // Called after the timed loops, so decoding costs the figures nothing. It sees the bytes of the
  // last pass, and a mismatch marks the run as failed.
  auto decoded = ui::Image::fromData(png);
  if (!decoded.ok()) {
    state.SkipWithError("does not decode");
    return;
  }
  const ui::Image& back = *decoded.value();
  cairo_surface_t* a = image.surface();
  cairo_surface_t* b = back.surface();
  int width = cairo_image_surface_get_width(a);
  int height = cairo_image_surface_get_height(a);
  // Comes before the comparison because the loop below reads `height` rows of width * 4 bytes from
  // both surfaces.
  if (back.pixelWidth() != width || back.pixelHeight() != height) {
    state.SkipWithError("size differs");
    return;
  }
  for (int y = 0; y < height; ++y) {
    // Compared row by row, since the strides may differ and bytes past the width are padding. At
    // 640 pixels that is 2560 bytes a row, alpha included, so an RGB file passes only if it
    // decodes to the source's alpha as well.
    if (std::memcmp(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a),
                    cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b),
                    static_cast<size_t>(width) * 4) != 0) {
      state.SkipWithError("pixels differ");
      return;
    }
  }
}

void BM_PngVariant(benchmark::State& state, PngVariant variant) {
  base::test::TaskEnvironment env;
  ui::ImagePtr image = screenImage(320, 568);
  std::string bytes;
  for (auto _ : state) {
    bytes = encodeVariant(*image, variant);
    benchmark::DoNotOptimize(bytes.data());
  }
  checkRoundTrip(*image, bytes, state);
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
}
// main() appends the name to "BM_PngVariant/", which makes each setting selectable with
// --benchmark_filter.
struct NamedVariant {
  const char* name;
  PngVariant variant;
};
// The first is the screenshot writer before: RGBA, "sub", level 1, run-length.
constexpr NamedVariant kPngVariants[] = {
    {"previous_rgba_sub_l1_rle", {false, PNG_FILTER_SUB, 1, Z_RLE}},
    {"rgb_sub_l1_rle", {true, PNG_FILTER_SUB, 1, Z_RLE}},
    {"rgb_none_l1_rle", {true, PNG_FILTER_NONE, 1, Z_RLE}},
    {"rgb_up_l1_rle", {true, PNG_FILTER_UP, 1, Z_RLE}},
    {"rgb_sub_l1_huffman", {true, PNG_FILTER_SUB, 1, Z_HUFFMAN_ONLY}},
    {"rgb_none_l1_huffman", {true, PNG_FILTER_NONE, 1, Z_HUFFMAN_ONLY}},
    {"rgb_none_l1_default", {true, PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY}},
    {"rgb_none_l0_stored", {true, PNG_FILTER_NONE, 0, Z_DEFAULT_STRATEGY}},
};

// The app's writer (libdeflate, own framing) at each setting tried.
void BM_DeflateVariant(benchmark::State& state, ui::png::Options options) {
  base::test::TaskEnvironment env;
  ui::ImagePtr image = screenImage(320, 568);
  cairo_surface_t* surface = image->surface();
  std::string bytes;
  for (auto _ : state) {
    // The encoder is given pixels, not points: 640 x 1136 for the 320 x 568 screen.
    bytes = ui::png::encode(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                            image->pixelWidth(), image->pixelHeight(), options);
    benchmark::DoNotOptimize(bytes.data());
  }
  checkRoundTrip(*image, bytes, state);
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
}

struct NamedDeflate {
  const char* name;
  ui::png::Options options;
};
// up_l0_stored and up_runs have the same filter and level; just the latter sets the third option,
// so the pair shows its effect.
constexpr NamedDeflate kDeflateVariants[] = {
    {"none_l1", {ui::png::Filter::none, 1}},
    {"sub_l1", {ui::png::Filter::sub, 1}},
    {"up_l1", {ui::png::Filter::up, 1}},
    {"paeth_l1", {ui::png::Filter::paeth, 1}},
    {"adaptive_l1", {ui::png::Filter::adaptive, 1}},
    {"up_l0_stored", {ui::png::Filter::up, 0}},
    {"up_runs", {ui::png::Filter::up, 0, true}},
    {"none_runs", {ui::png::Filter::none, 0, true}},
    {"none_l2", {ui::png::Filter::none, 2}},
    {"none_l3", {ui::png::Filter::none, 3}},
    {"up_l2", {ui::png::Filter::up, 2}},
    {"up_l3", {ui::png::Filter::up, 3}},
    {"adaptive_l4", {ui::png::Filter::adaptive, 4}},
    {"adaptive_l6", {ui::png::Filter::adaptive, 6}},
    {"adaptive_l9", {ui::png::Filter::adaptive, 9}},
    {"up_l6", {ui::png::Filter::up, 6}},
    {"none_l6", {ui::png::Filter::none, 6}},
};

// The app's own writers on the same screen: the screenshot file and pngData(); cairo's
// writer is the peer pngData() was measured against before.
void BM_WritePngFile(benchmark::State& state, double width, double height) {
  base::test::TaskEnvironment env;
  ui::ImagePtr image = screenImage(width, height);
  auto file = std::filesystem::temp_directory_path() / "velotrix-bench-screen.png";
  for (auto _ : state) { benchmark::DoNotOptimize(image->writePngFile(file)); }
  std::string bytes;
  {
    // Reads back what reached the disk, so the check covers the file itself. The braces close the
    // stream before the file is removed.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  checkRoundTrip(*image, bytes, state);
  std::error_code ec;
  std::filesystem::remove(file, ec);
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
}
// The label is in pixels, the arguments in points.
BENCHMARK_CAPTURE(BM_WritePngFile, 640x1136, 320, 568)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_WritePngFile, 750x1334, 375, 667)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Same screen as the 640x1136 case of BM_WritePngFile, but the result stays in memory, so no file
// is in the timing.
void BM_PngData(benchmark::State& state) {
  base::test::TaskEnvironment env;
  ui::ImagePtr image = screenImage(320, 568);
  std::string bytes;
  for (auto _ : state) {
    bytes = image->pngData();
    benchmark::DoNotOptimize(bytes.data());
  }
  checkRoundTrip(*image, bytes, state);
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_PngData)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// cairo calls this for each piece of output; a status other than success would stop the writing.
cairo_status_t appendCairoBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_CairoPngWriter(benchmark::State& state) {
  base::test::TaskEnvironment env;
  ui::ImagePtr image = screenImage(320, 568);
  std::string bytes;
  for (auto _ : state) {
    // The callback appends, so without this a second pass would leave two PNGs end to end and the
    // KB figure would count both.
    bytes.clear();
    cairo_surface_write_to_png_stream(image->surface(), appendCairoBytes, &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  checkRoundTrip(*image, bytes, state);
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
}
BENCHMARK(BM_CairoPngWriter)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

// A main of its own instead of BENCHMARK_MAIN(), because the two tables are registered at run
// time. That has to happen before RunSpecifiedBenchmarks(), which picks from what is registered by
// then.
int main(int argc, char** argv) {
  for (const NamedVariant& v : kPngVariants) {
    benchmark::RegisterBenchmark((std::string("BM_PngVariant/") + v.name).c_str(), BM_PngVariant, v.variant)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
  }
  for (const NamedDeflate& v : kDeflateVariants) {
    benchmark::RegisterBenchmark((std::string("BM_DeflateVariant/") + v.name).c_str(), BM_DeflateVariant, v.options)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
  }
  // Removes the flags it knows from argv, so whatever is left is a mistyped or foreign argument
  // and ends the program with 1 before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) { return 1; }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
