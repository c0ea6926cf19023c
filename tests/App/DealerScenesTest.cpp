#include "App/AppScenes.hpp"
#include "AppCore/SceneNames.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/RVProductListCtr.hpp"
#include "Chat/ChatViewController.hpp"
#include "Community/RVMesInfoCell.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/SceneRegistry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using base::Value;

// The scenes the catalogue opens across libraries, as the app registers them: each
// takes its inputs by message before it is shown.
class DealerScenesTest : public testing::Test {
 protected:
  DealerScenesTest() { registerAppScenes(); }
  base::test::TaskEnvironment env_;
};

TEST_F(DealerScenesTest, TheChatTakesItsConversation) {
  auto chat = std::dynamic_pointer_cast<ChatViewController>(scenes::instantiate(
      scenes::kChat, scenes::kChatInitMessage, Value::dictionary({{"chatter", "g42"}, {"isGroup", true}})));
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->chatter(), "g42");
  EXPECT_TRUE(chat->isGroup());
}

TEST_F(DealerScenesTest, TheProductListAndDetailTakeTheirRecords) {
  Value info = Value::dictionary({{"distributorid", "d9"}, {"reqtype", "0"}});
  auto list = std::dynamic_pointer_cast<RVProductListCtr>(
      scenes::instantiate(scenes::kProductList, scenes::kInitWithInfo, info));
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->information().isSameObject(info));
  Value record = Value::dictionary({{"productname", "宝马3系"}});
  auto detail = std::dynamic_pointer_cast<ProductDetailCtr>(
      scenes::instantiate(scenes::kProductDetail, scenes::kSetInformation, record));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->information().isSameObject(record));  // kept by reference
}

TEST_F(DealerScenesTest, TheNewsRowComesFromItsInterfaceFileWithItsReuseIdentifier) {
  auto objects = ui::SceneRegistry::loadNibNamed(scenes::kMesInfoCellNib, nullptr);
  ASSERT_EQ(objects.size(), 1u);
  auto cell = std::dynamic_pointer_cast<RVMesInfoCell>(objects.front());
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), scenes::kMesInfoCellIdentifier);
  cell->perform("setData:", Value::dictionary({{"activityname", "新车到店"}}));
  EXPECT_EQ(cell->titleLabel()->text(), "新车到店");
}

}  // namespace
