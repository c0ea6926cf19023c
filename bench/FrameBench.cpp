// One window frame of a list screen, with glibc's default allocator (no mallopt): a
// navigation bar over a table of 10,000 rows (a thumbnail, a title and a detail each),
// scrolled a little before each frame so every frame draws afresh. Reported per frame:
// time (median) and the page faults it took (the minor faults counter). The window's
// frames (drawn into the bitmap the renderer keeps) against the peer, a new picture per
// frame as a screenshot takes it. Target: a frame <= 8 ms.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000;

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

class Rows : public ui::TableViewDataSource {
 public:
  Rows() {
    for (int i = 0; i < 8; ++i) {
      ui::ImageContext context({40, 40}, /*opaque=*/true, 2);
      context.fillRect(ui::Rect(0, 0, 40, 40), ui::Color::fromRGB(40 + 20 * i, 120, 200 - 15 * i));
      thumbnails_.push_back(context.image());
    }
  }
  int numberOfRowsInSection(ui::TableView&, int) override { return kRows; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::subtitle, "row"); }
    cell->textLabel()->setText(fmt::format("上海大众 朗逸 2015款 1.6L 自动舒适版 {}", path.row));
    cell->detailTextLabel()->setText(fmt::format("4S店报价 ￥{}.39万，本周限时优惠", 10 + path.row % 20));
    cell->imageView()->setImage(thumbnails_[static_cast<size_t>(path.row) % thumbnails_.size()]);
    return cell;
  }

 private:
  std::vector<ui::ImagePtr> thumbnails_;
};

struct ListWindow {
  std::shared_ptr<ui::Window> window = ui::Window::create();
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<ui::TableView> table;

  ListWindow() {
    auto screen = ui::ViewController::create();
    screen->setTitle("附近经销商");
    table = ui::TableView::create(screen->view()->bounds());
    table->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
    table->setRowHeight(60);
    table->setDataSource(rows);
    screen->view()->addSubview(table);
    window->setRootViewController(ui::NavigationController::create(screen));
    window->makeKeyAndVisible();
    table->reloadData();
  }
  void scrollOn(int frame) { table->setContentOffset({0, static_cast<double>(frame % 500) * 7}); }
};

// A new picture per frame, as screenshots take it.
void BM_ListFrameNewImage(benchmark::State& state) {
  base::test::TaskEnvironment env;
  ListWindow list;
  int frame = 0;
  long faults = 0;
  for (auto _ : state) {
    list.scrollOn(++frame);
    long before = minorFaults();
    auto image = ui::WindowRenderer::render(*list.window);
    faults += minorFaults() - before;
    benchmark::DoNotOptimize(image);
  }
  state.counters["faults/frame"] = benchmark::Counter(static_cast<double>(faults) / static_cast<double>(frame));
}
BENCHMARK(BM_ListFrameNewImage)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The window's frames: one kept bitmap.
void BM_ListFrameKeptBitmap(benchmark::State& state) {
  base::test::TaskEnvironment env;
  ListWindow list;
  ui::WindowRenderer renderer;
  int frame = 0;
  long faults = 0;
  for (auto _ : state) {
    list.scrollOn(++frame);
    long before = minorFaults();
    auto* surface = renderer.drawFrame(*list.window);
    faults += minorFaults() - before;
    benchmark::DoNotOptimize(surface);
  }
  state.counters["faults/frame"] = benchmark::Counter(static_cast<double>(faults) / static_cast<double>(frame));
  state.counters["bitmaps"] = renderer.bitmapsMade();
}
BENCHMARK(BM_ListFrameKeptBitmap)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
