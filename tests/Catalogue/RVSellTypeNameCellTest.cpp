/*
 * Checks how one selectable row is filled from a record. The "type" value picks which name and
 * icon address are read, the presence of "brandurl" decides the name's indent and whether the icon
 * shows, and "seleted" decides the name's frame colour and the check mark. These work
 * independently, so the tests combine them in different ways and reuse a cell to see that old
 * state is replaced. The last test draws three rows into one picture.
 */
#include "Widgets/RVSellTypeNameCell.hpp"

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Catalogue/DealerShopFixture.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace catalogue::test {
namespace {

using base::Value;

class RVSellTypeNameCellTest : public DealerShopTest {
 protected:
  // The address the cell's icon asked for last ("" when none was asked).
  std::string lastIconRequest() const {
    return images_->started().empty() ? "" : images_->started().back().request.url;
  }
  // GoogleTest builds a new fixture for each test, so every test starts with a cell that has never
  // held data.
  std::shared_ptr<RVSellTypeNameCell> cell_ = RVSellTypeNameCell::create();
};

TEST_F(RVSellTypeNameCellTest, BuildsItsRowAtTheGivenFrames) {
  EXPECT_EQ(cell_->nameLabel()->frame(), ui::Rect(58, 1, 318, 42));
  EXPECT_EQ(cell_->line()->frame(), ui::Rect(0, 43, 320, 0.5));
  EXPECT_EQ(cell_->line()->backgroundColor(), ui::Color::fromRGB(211, 211, 211));
  EXPECT_EQ(cell_->flagImg()->frame(), ui::Rect(299, 22, 20, 20));
  EXPECT_TRUE(cell_->flagImg()->image());
  EXPECT_EQ(cell_->typeImg()->frame(), ui::Rect(15, 5, 34, 34));
}

TEST_F(RVSellTypeNameCellTest, AChosenBrandShowsLogoNameRedFrameAndCheckMark) {
  cell_->setData(Value::dictionary(
      {{"type", "0"}, {"brandname", "宝马"}, {"brandurl", "http://img.test/bmw.png"}, {"seleted", "1"}}));
  env_.runUntilIdle();
  EXPECT_EQ(cell_->nameLabel()->text(), "宝马");
  EXPECT_EQ(cell_->nameLabel()->frame().x(), 58);
  EXPECT_FALSE(cell_->typeImg()->isHidden());
  EXPECT_EQ(cell_->typeImg()->frame().x(), 15);
  EXPECT_EQ(lastIconRequest(), "http://img.test/bmw.png");
  EXPECT_TRUE(cell_->typeImg()->image());  // the placeholder until the logo comes
  EXPECT_EQ(cell_->nameLabel()->layer().borderWidth(), 1);
  EXPECT_EQ(cell_->nameLabel()->layer().borderColor(), ui::Color::red());
  EXPECT_FALSE(cell_->flagImg()->isHidden());

  // The second record goes into the same cell, as when a row is reused. The red frame and the mark
  // of the first one must be undone explicitly, or an unchosen row would look chosen.
  cell_->setData(Value::dictionary({{"type", "0"}, {"brandname", "奥迪"}, {"brandurl", ""}, {"seleted", "0"}}));
  EXPECT_EQ(cell_->nameLabel()->layer().borderColor(), ui::Color::clear());
  EXPECT_TRUE(cell_->flagImg()->isHidden());
  EXPECT_FALSE(cell_->typeImg()->isHidden());  // an empty "brandurl" still counts
}

TEST_F(RVSellTypeNameCellTest, AnInsuranceTypeWithoutBrandurlStartsAtFifteenWithoutIcon) {
  // "type" is a number here and a text in the other records; both forms must select the same kind.
  // There is no "brandurl" key, so the name moves left to 15, into the place of the hidden icon.
  cell_->setData(Value::dictionary({{"type", 1},
                                    {"insurancetypename", "交强险"},
                                    {"insurancetypeiurl", "http://img.test/jqx.png"},
                                    {"seleted", "0"}}));
  env_.runUntilIdle();
  EXPECT_EQ(cell_->nameLabel()->text(), "交强险");
  EXPECT_EQ(cell_->nameLabel()->frame().x(), 15);
  EXPECT_TRUE(cell_->typeImg()->isHidden());
  EXPECT_EQ(lastIconRequest(), "http://img.test/jqx.png");  // asked for all the same
}

TEST_F(RVSellTypeNameCellTest, AnUnknownTypeKeepsTheNameButTakesIndentFrameAndMark) {
  // A known type comes first, so the cell holds a name to keep. It has no "brandurl", so the name
  // starts at 15; the type "3" record then moves it to 58 and turns on frame and mark, but "别的" is
  // not taken over.
  cell_->setData(Value::dictionary({{"type", "2"}, {"mantancetypename", "小保养"}, {"seleted", "0"}}));
  cell_->setData(Value::dictionary({{"type", "3"}, {"brandname", "别的"}, {"brandurl", "x"}, {"seleted", "1"}}));
  EXPECT_EQ(cell_->nameLabel()->text(), "小保养");
  EXPECT_EQ(cell_->nameLabel()->frame().x(), 58);
  EXPECT_FALSE(cell_->typeImg()->isHidden());
  EXPECT_EQ(cell_->nameLabel()->layer().borderColor(), ui::Color::red());
  EXPECT_FALSE(cell_->flagImg()->isHidden());
}

TEST_F(RVSellTypeNameCellTest, PictureOfABrandAnInsuranceAndAMaintenanceRow) {
  auto list = ui::View::create(ui::Rect(0, 0, 320, 132));
  // The second record has no "brandurl" and the third has an empty one, so the picture shows a
  // name at 15 between two names at 58.
  const Value records[] = {
      Value::dictionary(
          {{"type", "0"}, {"brandname", "宝马"}, {"brandurl", "http://img.test/bmw.png"}, {"seleted", "1"}}),
      Value::dictionary({{"type", "1"}, {"insurancetypename", "交强险"}, {"seleted", "0"}}),
      Value::dictionary({{"type", "2"}, {"mantancetypename", "小保养"}, {"brandurl", ""}, {"seleted", "0"}}),
  };
  for (int i = 0; i < 3; ++i) {
    auto cell = RVSellTypeNameCell::create();
    cell->setData(records[i]);
    // Rows are 44 points high at y = 0, 44 and 88, which fills the 132 points of the list exactly.
    cell->setFrame(ui::Rect(0, 44.0 * i, 320, 44));
    list->addSubview(cell);
  }
  env_.runUntilIdle();
  // The picture goes into a folder beside the test program, wherever the test is started from.
  // /proc/self/exe is a Linux path, so this needs Linux.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(ui::test::writePicture(*list, dir / "catalogue-sell-type-rows.png"));
}

}  // namespace
}  // namespace catalogue::test
