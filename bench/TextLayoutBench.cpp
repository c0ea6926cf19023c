// Costs of the text path a screen pays per label: measuring, wrapping and drawing.
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <benchmark/benchmark.h>

namespace {

const char kShort[] = "意向金：¥128.00";
const char kLong[] =
    "这款车的保养套餐包含机油、机滤、空滤和工时费，适用于大部分车型。Free pickup within 10 km, "
    "预约后两小时内上门服务。";

void BM_SingleLineSize(benchmark::State& state) {
  ui::Font font = ui::Font::system(14);
  for (auto _ : state) { benchmark::DoNotOptimize(ui::TextLayout::singleLineSize(kShort, font)); }
}
BENCHMARK(BM_SingleLineSize);

void BM_WrappedSize(benchmark::State& state) {
  ui::Font font = ui::Font::system(12);
  for (auto _ : state) { benchmark::DoNotOptimize(ui::TextLayout::boundingSize(kLong, font, {213, 20000})); }
}
BENCHMARK(BM_WrappedSize);

// A long text wrapped whole (a talk, a message opened in full), at 1× and 10× the length:
// the cost should grow with the text, not with its square.
void BM_WrappedLongText(benchmark::State& state) {
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0))) { text += kLong; }
  ui::Font font = ui::Font::system(12);
  for (auto _ : state) { benchmark::DoNotOptimize(ui::TextLayout::boundingSize(text, font, {213, 1e9})); }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WrappedLongText)->Arg(21000)->Arg(210000)->Unit(benchmark::kMillisecond);

void BM_LayoutAndDrawLabel(benchmark::State& state) {
  ui::ImageContext context({320, 568}, true, 2);
  ui::TextLayout::Options options;
  options.font = ui::Font::system(13);
  options.width = 280;
  options.maxLines = 2;
  options.lineBreakMode = ui::LineBreakMode::truncatingTail;
  for (auto _ : state) {
    ui::TextLayout layout(kLong, options);
    layout.drawInRect(context.cairo(), {20, 100, 280, 40});
  }
}
BENCHMARK(BM_LayoutAndDrawLabel);

void BM_DrawResizableImage(benchmark::State& state) {
  ui::ImagePtr image = ui::Image::withColor(ui::Color::fromRGB(37, 172, 223), {30, 30}, 2)
                           ->resizable({10, 10, 10, 10}, ui::Image::ResizingMode::stretch);
  ui::ImageContext context({320, 568}, true, 2);
  for (auto _ : state) { context.drawImage(image, {10, 10, 300, 44}); }
}
BENCHMARK(BM_DrawResizableImage);

}  // namespace

BENCHMARK_MAIN();
