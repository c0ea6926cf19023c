/*
 * Registering the app's scenes fills the global openers and the scene registry, and these tests
 * build the chat, product list and product detail through both. An opener takes its inputs as
 * arguments, while a registry scene is created empty and gets them afterwards by a named message.
 * Both ways must leave the screen with the same kind of state. The news row, made by an opener
 * alone, is checked through its interface and its concrete cell.
 */
#include "App/AppScenes.hpp"
#include "AppCore/NewsRowCell.hpp"
#include "AppCore/Openers.hpp"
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

// The screens the catalogue opens across libraries, as the app's openers make them, and
// the same screens as the automation channel pushes them by scene name and message.
class DealerScenesTest : public testing::Test {
 protected:
  // The members are built before this body runs, so the task environment exists when the scenes
  // are registered.
  DealerScenesTest() { registerAppScenes(); }
  base::test::TaskEnvironment env_;
};

TEST_F(DealerScenesTest, TheChatTakesItsConversation) {
  auto chat = std::dynamic_pointer_cast<ChatViewController>(openers().chat("g42", /*isGroup=*/true));
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->chatter(), "g42");
  EXPECT_TRUE(chat->isGroup());
}

TEST_F(DealerScenesTest, TheProductListAndDetailTakeTheirRecords) {
  // The query's number becomes text in the list's record: a need of 2 is stored as reqtype "2".
  auto list = std::dynamic_pointer_cast<RVProductListCtr>(
      openers().productList(ProductListQuery{Value("d9"), Value("0"), 2, Value("店d9")}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->information(),
            Value::dictionary({{"distributorid", "d9"}, {"brandid", "0"}, {"reqtype", "2"}, {"disshopname", "店d9"}}));
  Value record = Value::dictionary({{"productname", "宝马3系"}});
  auto detail = std::dynamic_pointer_cast<ProductDetailCtr>(openers().productDetail(record));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->information().isSameObject(record));  // kept by reference
}

TEST_F(DealerScenesTest, TheNewsRowIsTheCommunitysCellWithItsReuseIdentifier) {
  auto cell = openers().newsRowCell();
  auto row = std::dynamic_pointer_cast<RVMesInfoCell>(cell);
  ASSERT_TRUE(row);
  EXPECT_EQ(cell->reuseIdentifier(), NewsRowCell::kIdentifier);
  std::dynamic_pointer_cast<NewsRowCell>(cell)->setData(Value::dictionary({{"activityname", "新车到店"}}));
  EXPECT_EQ(row->titleLabel()->text(), "新车到店");
}

TEST_F(DealerScenesTest, AutomationScenesTakeTheirInputsByMessage) {
  auto chat = std::dynamic_pointer_cast<ChatViewController>(
      ui::SceneRegistry::instantiateViewController("Chat", "ChatViewController"));
  ASSERT_TRUE(chat);
  // A message with two parameters takes a dictionary keyed by their names; the one-parameter
  // messages below take the value itself.
  chat->perform("initWithChatter:isGroup:", Value::dictionary({{"chatter", "g42"}, {"isGroup", true}}));
  EXPECT_EQ(chat->chatter(), "g42");
  EXPECT_TRUE(chat->isGroup());
  Value info = Value::dictionary({{"distributorid", "d9"}, {"reqtype", "0"}});
  auto list = std::dynamic_pointer_cast<RVProductListCtr>(
      ui::SceneRegistry::instantiateViewController("Catalogue", "RVProductListCtr"));
  ASSERT_TRUE(list);
  list->perform("initWithInfo:", info);
  // Identity, not equality: the list must keep the very record it was sent, not a copy.
  EXPECT_TRUE(list->information().isSameObject(info));
  Value record = Value::dictionary({{"productname", "宝马3系"}});
  auto detail = std::dynamic_pointer_cast<ProductDetailCtr>(
      ui::SceneRegistry::instantiateViewController("Main", "ProductDetailCtr"));
  ASSERT_TRUE(detail);
  detail->perform("setInformation:", record);
  EXPECT_TRUE(detail->information().isSameObject(record));
}

}  // namespace
