// The shape of a long list of remote pictures, by counters: what a page costs (rows
// measured, cells filled, pictures decoded) is bounded by what comes on screen, not by
// how long the list is, and what stays decoded stays within the loader's budget.
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/ImageDiskCache.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/TableView.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace ui {
namespace {

constexpr double kRowHeight = 60;
constexpr double kTableHeight = 480;
// Rows meeting the screen at any offset: eight whole and one cut at each end.
constexpr int kOnScreen = static_cast<int>(kTableHeight / kRowHeight) + 1;
constexpr int kPage = 20;
constexpr int kPicture = 100;  // pixels a side: 40,000 bytes decoded

// Rows with a picture each (its own address), heights from the delegate, counting what
// the table asks of them.
class PictureRows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit PictureRows(std::shared_ptr<ImageLoader> loader) : loader_(std::move(loader)) {}

  int rows = 0;
  int heightsAsked = 0;
  int cellsFilled = 0;

  int numberOfRowsInSection(TableView&, int) override { return rows; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    ++cellsFilled;
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) { cell = TableViewCell::create(TableViewCellStyle::defaultStyle, "row"); }
    cell->textLabel()->setText(fmt::format("row {}", path.row));
    loader_->setImage(cell->imageView(), fmt::format("http://img.test/{}.png", path.row));
    return cell;
  }
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(TableView&, const IndexPath&) override {
    ++heightsAsked;
    return kRowHeight;
  }

 private:
  std::shared_ptr<ImageLoader> loader_;
};

class ListShapeTest : public testing::Test {
 protected:
  ListShapeTest() {
    net::UrlResponse picture;
    picture.status = 200;
    picture.contentType = "image/png";
    picture.body = test::pngOf(Color::fromRGB(90, 140, 200), kPicture, kPicture);
    transport_->setAutoReply("http", picture);
    loader_->setMemoryLimit(kBudget);
    table_->setDataSource(rows_);
    table_->setDelegate(rows_);
  }

  // Measures what one step of the list costs.
  struct Cost {
    int heights = 0;
    int cells = 0;
    std::uint64_t decodes = 0;
  };
  template <class Step>
  Cost cost(Step step) {
    const int heights = rows_->heightsAsked;
    const int cells = rows_->cellsFilled;
    const std::uint64_t decodes = Image::decodeCount();
    step();
    env_.runUntilIdle();
    return {rows_->heightsAsked - heights, rows_->cellsFilled - cells, Image::decodeCount() - decodes};
  }
  void scrollTo(double y) { table_->setContentOffset({0, std::clamp(y, 0.0, table_->maximumContentOffset().y)}); }

  static constexpr std::size_t kBudget = 30 * kPicture * kPicture * 4;  // thirty pictures

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::shared_ptr<net::test::ScriptedTransport> transport_ = net::test::ScriptedTransport::create();
  std::shared_ptr<ImageLoader> loader_ =
      ImageLoader::create(transport_, ImageDiskCache::create(base::Files::caches() / "images"));
  std::shared_ptr<PictureRows> rows_ = std::make_shared<PictureRows>(loader_);
  std::shared_ptr<TableView> table_ = TableView::create(Rect(0, 0, 320, kTableHeight));
};

TEST_F(ListShapeTest, APageCostsWhatComesOnScreenHoweverLongTheList) {
  const std::size_t heldBefore = Image::decodedBytesHeld();
  rows_->rows = kPage;
  Cost first = cost([&] { table_->reloadData(); });
  EXPECT_EQ(first.heights, kPage);
  EXPECT_LE(first.cells, kOnScreen);
  EXPECT_LE(first.decodes, static_cast<std::uint64_t>(kOnScreen));

  // Scrolled to the end, then a further page inserted, up to ten times the first list.
  for (int page = 1; rows_->rows < 10 * kPage; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page << ", " << rows_->rows << " rows");
    Cost end = cost([&] { scrollTo(table_->maximumContentOffset().y); });
    EXPECT_EQ(end.heights, 0);
    EXPECT_LE(end.cells, kOnScreen) << "only the rows that came on screen";
    EXPECT_LE(end.decodes, static_cast<std::uint64_t>(kOnScreen));
    Cost more = cost([&] {
      std::vector<IndexPath> added;
      for (int i = 0; i < kPage; ++i) { added.push_back({0, rows_->rows + i}); }
      rows_->rows += kPage;
      table_->insertRowsAtIndexPaths(added, TableViewRowAnimation::none);
    });
    EXPECT_EQ(more.heights, kPage) << "the new page's rows, not the list's";
    EXPECT_EQ(more.cells, 0) << "the new rows are below the screen";
    EXPECT_EQ(more.decodes, 0u);
    EXPECT_LE(loader_->memoryCost(), kBudget);
    EXPECT_LE(Image::decodedBytesHeld() - heldBefore, kBudget + kOnScreen * kPicture * kPicture * 4);
  }

  // Back to the top a screen at a time: each screen decodes at most its own pictures
  // again (those past the budget come back from disk), and what is held stays bounded.
  std::uint64_t decodesBack = 0;
  for (double y = table_->contentOffset().y; y > 0; y -= kTableHeight) {
    Cost back = cost([&] { scrollTo(y - kTableHeight); });
    EXPECT_LE(back.cells, kOnScreen);
    EXPECT_LE(back.decodes, static_cast<std::uint64_t>(kOnScreen));
    EXPECT_EQ(back.heights, 0);
    decodesBack += back.decodes;
    EXPECT_LE(Image::decodedBytesHeld() - heldBefore, kBudget + kOnScreen * kPicture * kPicture * 4);
  }
  EXPECT_GT(decodesBack, 0u) << "pictures past the budget were let go";
  EXPECT_LE(transport_->started().size(), static_cast<size_t>(rows_->rows)) << "each picture fetched once at most";
}

}  // namespace
}  // namespace ui
