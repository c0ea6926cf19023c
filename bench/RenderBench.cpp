// Figures for the view layer: laying out and rendering a full screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/View.hpp"

namespace {

// A list-like screen: rows of a thumbnail and two labels, laid out by the screen.
class ListScreen : public ui::View {
 public:
  static std::shared_ptr<ListScreen> create() {
    auto screen = std::shared_ptr<ListScreen>(new ListScreen(ui::Rect(0, 0, 320, 568)));
    screen->build();
    return screen;
  }

  void layoutSubviews() override {
    // Ten rows of 56 points: a thumbnail and five labels each (a title, a summary on two
    // lines and three small facts in a column).
    for (size_t row = 0; row < 10; ++row) {
      double y = 4 + 56.0 * static_cast<double>(row);
      images_[row]->setFrame(ui::Rect(10, y + 2, 44, 44));
      labels_[row * 5]->setFrame(ui::Rect(62, y, 180, 18));
      labels_[row * 5 + 1]->setFrame(ui::Rect(62, y + 18, 180, 32));
      for (size_t k = 0; k < 3; ++k) {
        labels_[row * 5 + 2 + k]->setFrame(ui::Rect(250, y + 4 + 14.0 * static_cast<double>(k), 62, 12));
      }
    }
  }

 private:
  using View::View;

  void build() {
    setBackgroundColor(ui::Color::white());
    for (int i = 0; i < 10; ++i) {
      ui::ImageContext context({44, 44}, /*opaque=*/true, 2);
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
    const char* texts[] = {"上海大众 朗逸 2015款 1.6L 自动舒适版", "4S店报价 ￥12.39万，本周限时优惠八千元，赠送保养三次",
                           "2.3km", "已售 128", "好评 98%"};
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

  std::vector<std::shared_ptr<ui::ImageView>> images_;
  std::vector<std::shared_ptr<ui::Label>> labels_;
};

void BM_LayOutAndRenderScreen(benchmark::State& state) {
  base::test::TaskEnvironment env;
  auto screen = ListScreen::create();
  for (auto _ : state) {
    screen->setNeedsLayout();
    auto image = ui::Renderer::render(*screen, 2);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_LayOutAndRenderScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A full screen (375 × 667 points at 2x) rendered once, then written as screenshots are
// (fast PNG), and as pngData() writes (smallest) for the peer. Target: fast <= 8 ms.
void screenToPng(benchmark::State& state, bool fast) {
  base::test::TaskEnvironment env;
  auto screen = ListScreen::create();
  screen->setFrame(ui::Rect(0, 0, 375, 667));
  ui::ImagePtr image = ui::Renderer::render(*screen, 2, ui::Color::white());
  auto file = std::filesystem::temp_directory_path() / "velotrix-bench-screen.png";
  size_t bytes = 0;
  for (auto _ : state) {
    if (fast) {
      benchmark::DoNotOptimize(image->writePngFile(file));
    } else {
      bytes = image->pngData().size();
      benchmark::DoNotOptimize(bytes);
    }
  }
  std::error_code ec;
  if (fast) { bytes = std::filesystem::file_size(file, ec); }
  std::filesystem::remove(file, ec);
  state.counters["KB"] = static_cast<double>(bytes) / 1024;
}
void BM_ScreenToPngFast(benchmark::State& state) { screenToPng(state, /*fast=*/true); }
void BM_ScreenToPngSmallest(benchmark::State& state) { screenToPng(state, /*fast=*/false); }
BENCHMARK(BM_ScreenToPngFast)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScreenToPngSmallest)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
