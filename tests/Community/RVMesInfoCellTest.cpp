/*
 * Checks how the news row cell turns a record into its title, date, text, top mark and picture,
 * including overlong, missing and non-text values. One cell is often filled several times, as a
 * table does when reusing it, so values of an earlier record must not linger. Pictures go through
 * a scripted transport that the fixture installs for the whole process and takes out again at the
 * end.
 */
#include "Community/RVMesInfoCell.hpp"

#include "Platform/kit/KitTransport.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/View.hpp"
#include "tests/support/ClassInfoCheck.hpp"
#include "tests/support/ReferencePicture.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using base::Value;

class RVMesInfoCellTest : public appcore::test::ScreenTest {
 protected:
  // Members are initialised before this body, so the transport exists here. The cell is made
  // earlier still, but it asks for no picture until it gets a record.
  RVMesInfoCellTest() { ui::kit::setDefaultTransportForTesting(images_); }
  ~RVMesInfoCellTest() override {
    for (auto id : images_->pendingIds()) {
      images_->fail(id, base::Error{-1, "test over"});
    }  // see the fixture of the shop
    // Runs the callbacks of the failed requests while the cell and the scripted transport still
    // exist; the default transport is cleared after that.
    env_.runUntilIdle();
    ui::kit::setDefaultTransportForTesting(nullptr);
  }

  std::shared_ptr<net::test::ScriptedTransport> images_ = net::test::ScriptedTransport::create();
  std::shared_ptr<RVMesInfoCell> cell_ =
      RVMesInfoCell::create(ui::TableViewCellStyle::defaultStyle, "mesInfoCellIdentifier");
};

TEST_F(RVMesInfoCellTest, NamesItselfAsATableCell) {
  base::test::expectClassInfo<RVMesInfoCell, ui::TableViewCell>("RVMesInfoCell");
  EXPECT_EQ(cell_->reuseIdentifier(), "mesInfoCellIdentifier");
}

TEST_F(RVMesInfoCellTest, ATitleLongerThanFifteenCharactersIsCutToFourteen) {
  struct Case {
    Value name;
    const char* shown;
  };
  // The limit counts characters, not bytes. Fifteen are shown whole; sixteen become the first
  // fourteen plus three dots. A number is shown as its digits, and a null or missing name as
  // nothing.
  const Case cases[] = {
      {"一二三四五六七八九十一二三四五", "一二三四五六七八九十一二三四五"},
      {"一二三四五六七八九十一二三四五六", "一二三四五六七八九十一二三四..."},
      {12345, "12345"},
      {nullptr, ""},
      {Value(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // The same cell takes each case in turn, so the last two also prove that the earlier 12345 is
    // wiped.
    cell_->setData(Value::dictionary({{"activityname", c.name}}));
    EXPECT_EQ(cell_->titleLabel()->text(), c.shown);
  }
}

TEST_F(RVMesInfoCellTest, ALongTimeShowsItsDateAndTheTopMarkFollowsIstop) {
  cell_->setData(Value::dictionary({{"createtime", "2026-12-01 10:00:00"}, {"istop", "1"}, {"content", "试驾有礼"}}));
  EXPECT_EQ(cell_->timeLabel()->text(), "2026-12-01");
  EXPECT_FALSE(cell_->topMark()->isHidden());
  EXPECT_EQ(cell_->contentLabel()->text(), "试驾有礼");
  // Second fill of the same cell: a ten-character date passes unchanged, istop may be a number as
  // well as text, and the missing content must clear the earlier one.
  cell_->setData(Value::dictionary({{"createtime", "2026-12-01"}, {"istop", 0}}));
  EXPECT_EQ(cell_->timeLabel()->text(), "2026-12-01");
  EXPECT_TRUE(cell_->topMark()->isHidden());
  EXPECT_EQ(cell_->contentLabel()->text(), "");
}

TEST_F(RVMesInfoCellTest, TheRowArrivesAsAnotherLibraryHandsItAndItsPictureIsAskedFor) {
  // Called through the base type, so this also checks that setData() reaches the cell's own
  // version.
  std::shared_ptr<NewsRowCell> row = cell_;  // how the dealer shop sees the cell
  row->setData(Value::dictionary({{"activityname", "新车到店"}, {"activityimg", "http://img.test/n.jpg"}}));
  env_.runUntilIdle();
  EXPECT_EQ(cell_->titleLabel()->text(), "新车到店");
  ASSERT_FALSE(images_->started().empty());
  EXPECT_EQ(images_->started().back().request.url, "http://img.test/n.jpg");
  EXPECT_TRUE(cell_->picture()->image());  // the placeholder meanwhile
}

TEST_F(RVMesInfoCellTest, PictureOfTwoRows) {
  auto list = ui::View::create(ui::Rect(0, 0, 320, 300));
  const Value rows[] = {
      Value::dictionary({{"activityname", "星辉宝马冬季关怀月：保养工时八折优惠"},
                         {"content", "12月1日至31日，到店保养即享工时八折，另赠送全车检测一次。"},
                         {"createtime", "2026-12-01 10:00:00"},
                         {"istop", "1"}}),
      Value::dictionary(
          {{"activityname", "新款3系到店"}, {"content", "欢迎预约试驾。"}, {"createtime", "2026-11-20 09:30:00"}}),
  };
  for (int i = 0; i < 2; ++i) {
    auto cell = RVMesInfoCell::create();
    cell->setData(rows[i]);
    cell->setFrame(ui::Rect(0, 150.0 * i, 320, 150));
    list->addSubview(cell);
  }
  env_.runUntilIdle();
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  // Nothing is compared here; the test fails only if the image can't be written. It lands in a
  // folder beside the test program, found through Linux's /proc.
  ASSERT_TRUE(ui::test::writePicture(*list, dir / "community-news-rows.png"));
}

}  // namespace
