/*
 * Tests WQDBManager, which keeps objects of named entities in a SQLite file in Documents, against
 * a real file. Every test begins with relaunch(), which drops the shared manager and sets a model;
 * the store is opened later, by the first call that needs it, and its model is then fixed. Tests
 * create, fetch, change and delete objects, and relaunch again to tell what was saved from what
 * lived only in memory. Failures show up as failed results, null, empty lists or kNotFound, with
 * details in lastError().
 */
#include "AppCore/WQDBManager.hpp"

#include "Platform/base/Files.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using store::AttributeType;
using store::Predicate;
using store::SortDescriptor;

store::Model carModel(int version) {
  std::vector<store::Entity> entities{
      {"Car", {{"name", AttributeType::Text, {}}, {"price", AttributeType::Integer, {}}}}};
  // From version 2 on, Car has a color that defaults to "white" and Dealer exists, so opening a
  // version 1 file needs a migration. Version 3 differs from 2 only in its number.
  if (version >= 2) {
    entities[0].attributes.push_back({"color", AttributeType::Text, "white"});
    entities.push_back({"Dealer", {{"title", AttributeType::Text, {}}}});
  }
  auto model = store::Model::create("VazuZI", version, std::move(entities));
  EXPECT_TRUE(model.ok());
  return model.value();
}

// Keeps the order of the objects, so comparing the result checks sorting as well as content.
std::vector<long long> prices(const WQDBManager::Objects& objects) {
  std::vector<long long> out;
  for (const auto& object : objects) { out.push_back(object->value("price").integerValue()); }
  return out;
}

std::vector<long long> range(long long from, long long to) {  // [from, to)
  std::vector<long long> out;
  for (long long i = from; i < to; ++i) { out.push_back(i); }
  return out;
}

class WQDBManagerTest : public AppCoreTest {
 protected:
  WQDBManagerTest() { relaunch(1); }
  ~WQDBManagerTest() override { WQDBManager::resetForTesting(); }

  // A new process: unsaved changes are gone, the file is opened again with that model.
  void relaunch(int modelVersion) {
    // The reset must come first: setModel() refuses a model while a store is open.
    WQDBManager::resetForTesting();
    ASSERT_TRUE(WQDBManager::setModel(carModel(modelVersion)).ok());
  }

  WQDBManager& db() { return WQDBManager::shareInstance(); }
  std::filesystem::path storeFile() const { return home_.dir() / "Documents" / "VazuZI.sqlite"; }

  // Cars car0..car<count-1>, priced by their number, inserted in the order given.
  void addCars(std::vector<int> numbers, bool save = true) {
    for (int i : numbers) {
      auto car = db().createObjectWithEntityName("Car");
      ASSERT_NE(car, nullptr);
      car->setValue("name", "car" + std::to_string(i));
      car->setValue("price", i);
    }
    // Without a save the cars live only in the context. Fetches and counts see them, but a
    // relaunch loses them unless some later save writes them out.
    if (save) { ASSERT_TRUE(db().saveContext().ok()); }
  }

  Predicate priceBelow(int price) { return Predicate::compare("price", Predicate::Op::Less, price); }
};

TEST_F(WQDBManagerTest, StoreLivesInDocumentsAndOneInstanceServesAll) {
  EXPECT_EQ(WQDBManager::applicationDocumentsDirectory(), home_.dir() / "Documents");
  EXPECT_EQ(&WQDBManager::shareInstance(), &db());
  // Setting a model does not create the file; opening the store here does.
  db().loadDB();
  EXPECT_TRUE(base::Files::exists(storeFile()));
  EXPECT_EQ(db().managedObjectContext(), db().managedObjectContext());
  EXPECT_EQ(db().managedObjectModel()->name(), "VazuZI");
}

TEST_F(WQDBManagerTest, PagesByObjectsSkippedNotByPages) {
  std::vector<int> shuffled;
  // 7 and 30 share no factor, so the products run through 0, 7, 14, 21, 28, 5 and so on, and reach
  // each number below 30 exactly once.
  for (int i = 0; i < 30; ++i) { shuffled.push_back((i * 7) % 30); }  // every number once, out of order
  addCars(shuffled);
  const std::vector<SortDescriptor> byPrice{SortDescriptor("price")};

  struct Case {
    int pageCount;
    int index;
    std::vector<long long> expected;
  };
  // The index is a number of objects to skip, so 25 with pages of 10 gives the short rest 25 to
  // 29, and 30 gives nothing. A page count of zero or less, or a negative index, turns paging off
  // altogether: {0, 20} returns all 30 and skips none.
  const Case cases[] = {
      {10, 0, range(0, 10)}, {10, 20, range(20, 30)}, {10, 25, range(25, 30)}, {10, 30, {}},
      {0, 20, range(0, 30)}, {10, -1, range(0, 30)},  {-5, 0, range(0, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pageCount << " from " << c.index);
    EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car", std::nullopt, byPrice, c.pageCount, c.index)), c.expected);
  }

  // The predicate and the sorting apply before paging: prices 0 to 4 match, one is skipped and two
  // are taken.
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car", priceBelow(5), byPrice, 2, 1)),
            (std::vector<long long>{1, 2}));
  const std::vector<SortDescriptor> byPriceDown{SortDescriptor("price", /*ascending=*/false)};
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car", priceBelow(3), byPriceDown)),
            (std::vector<long long>{2, 1, 0}));
  // No sort descriptors: the order the objects were stored in.
  std::vector<long long> stored(shuffled.begin(), shuffled.end());
  // An empty descriptor list must behave like no list at all and keep the shuffled order.
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car", std::vector<SortDescriptor>{})), stored);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), stored);
}

TEST_F(WQDBManagerTest, EmptyNameFindsNothingWithoutOpeningTheStore) {
  EXPECT_TRUE(db().fetchObjectsWithEntityName("").empty());
  EXPECT_TRUE(db().fetchObjectsWithEntityName("", priceBelow(5), {SortDescriptor("price")}, 10, 0).empty());
  // The empty name is answered before the store is needed, so no file has appeared.
  EXPECT_FALSE(base::Files::exists(storeFile()));
}

TEST_F(WQDBManagerTest, CountsMatchingObjectsUnsavedOnesIncluded) {
  addCars({0, 1, 2, 3});
  addCars({4, 5}, /*save=*/false);
  // Four saved cars and two pending ones make six.
  EXPECT_EQ(db().getRecordCountWithEntityName("Car", std::nullopt), 6u);
  EXPECT_EQ(db().getRecordCountWithEntityName("Car", priceBelow(2)), 2u);
  EXPECT_EQ(db().getRecordCountWithEntityName("Car", Predicate::equal("name", "car9")), 0u);
}

TEST_F(WQDBManagerTest, UnknownNamesFindNothingAndCountNotFound) {
  addCars({0, 1});
  EXPECT_EQ(db().createObjectWithEntityName("Truck"), nullptr);
  EXPECT_TRUE(db().fetchObjectsWithEntityName("Truck").empty());
  // Zero is a valid count when nothing matches, so an unknown entity or attribute needs an answer
  // of its own.
  EXPECT_EQ(db().getRecordCountWithEntityName("Truck", std::nullopt), WQDBManager::kNotFound);
  EXPECT_TRUE(db().fetchObjectsWithEntityName("Car", Predicate::equal("wheels", 4)).empty());
  EXPECT_EQ(db().getRecordCountWithEntityName("Car", Predicate::equal("wheels", 4)), WQDBManager::kNotFound);
  // An unknown attribute to sort by fails the whole fetch, as one in a predicate does. The list is
  // empty either way, and only lastError() tells this from a fetch without matches.
  EXPECT_TRUE(db().fetchObjectsWithEntityName("Car", std::vector<SortDescriptor>{SortDescriptor("wheels")}).empty());
  ASSERT_TRUE(db().lastError().has_value());
  EXPECT_EQ(db().lastError()->code, store::kErrorUnknownName);
  EXPECT_EQ(db().fetchObjectsWithEntityName("Car").size(), 2u) << "the store itself is fine";
}

TEST_F(WQDBManagerTest, UpdateChangesMatchingObjectsButSavesNothing) {
  addCars({0, 1, 2});
  // Prices 0 and 1 match before the change. The new price of 100 no longer does, so the check
  // below fetches without the predicate.
  ASSERT_TRUE(db().updateObjectsWithEntityName("Car", base::Value::dictionary({{"price", 100}, {"name", "sold"}}),
                                               priceBelow(2))
                  .ok());
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{100, 100, 2}));
  EXPECT_EQ(db().getRecordCountWithEntityName("Car", Predicate::equal("name", "sold")), 2u);

  relaunch(1);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{0, 1, 2})) << "never saved";

  // The attribute is an integer, so the text is converted: "35%" becomes 35, and that number is
  // what the store holds after the relaunch.
  ASSERT_TRUE(db().updateObjectsWithEntityName("Car", base::Value::dictionary({{"price", "35%"}}), std::nullopt).ok());
  ASSERT_TRUE(db().saveContext().ok());
  relaunch(1);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{35, 35, 35}));
}

TEST_F(WQDBManagerTest, UpdateNamingAnUnknownAttributeChangesNothing) {
  addCars({0, 1});
  auto update =
      db().updateObjectsWithEntityName("Car", base::Value::dictionary({{"price", 9}, {"wheels", 4}}), std::nullopt);
  ASSERT_FALSE(update.ok());
  EXPECT_EQ(update.error().code, store::kErrorUnknownName);
  EXPECT_FALSE(db().updateObjectsWithEntityName("Truck", base::Value::dictionary({{"price", 9}}), std::nullopt).ok());
  auto notADictionary = db().updateObjectsWithEntityName("Car", base::Value::array({9}), std::nullopt);
  ASSERT_FALSE(notADictionary.ok());
  EXPECT_EQ(notADictionary.error().code, WQDBManager::kErrorInvalidArgument);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{0, 1}));
  EXPECT_FALSE(db().managedObjectContext()->hasChanges());
}

TEST_F(WQDBManagerTest, DeleteSavesAtOnceBatchDeleteWaitsForSave) {
  addCars({0, 1, 2, 3, 4, 5});
  addCars({6}, /*save=*/false);
  // Car 6 is still pending here. The delete saves the whole context and not just its own removals,
  // so car 6 reaches the file as well.
  ASSERT_TRUE(db().deleteObjectsWithEntityName("Car", priceBelow(2)).ok());
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{2, 3, 4, 5, 6}));
  relaunch(1);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{2, 3, 4, 5, 6}))
      << "the delete saved the other change too";

  // The matching cars 2, 3 and 4 vanish from fetches and counts at once, but only in this context.
  // With no save before the relaunch, all of them come back.
  ASSERT_TRUE(db().batchDeleteObjectsWithEntityName("Car", priceBelow(5)).ok());
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{5, 6}));
  EXPECT_EQ(db().getRecordCountWithEntityName("Car", std::nullopt), 2u);
  relaunch(1);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{2, 3, 4, 5, 6}))
      << "still in the store until saved";

  ASSERT_TRUE(db().batchDeleteObjectsWithEntityName("Car", std::nullopt).ok());
  ASSERT_TRUE(db().saveContext().ok());
  relaunch(1);
  EXPECT_TRUE(db().fetchObjectsWithEntityName("Car").empty());

  EXPECT_FALSE(db().deleteObjectsWithEntityName("Truck", std::nullopt).ok());
  EXPECT_FALSE(db().batchDeleteObjectsWithEntityName("Car", Predicate::equal("wheels", 4)).ok());
}

TEST_F(WQDBManagerTest, FailedSaveIsReportedAndKeepsTheChangesForTheNextSave) {
  addCars({0, 1, 2});
  sqlite3* locker = nullptr;  // another process is writing: reads go on, writes fail
  ASSERT_EQ(sqlite3_open(storeFile().c_str(), &locker), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock right away, without waiting for a first write. The
  // delete can still read the cars that match, and it fails only when it saves.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  auto deleted = db().deleteObjectsWithEntityName("Car", priceBelow(1));
  EXPECT_FALSE(deleted.ok()) << "a delete whose save fails says so";
  ASSERT_TRUE(db().lastError().has_value());
  // Car 0 stays marked as deleted in the context, which is what lets a later save finish the work
  // without a second delete.
  EXPECT_TRUE(db().managedObjectContext()->hasChanges());

  // Releases the write lock; while it is held, the save below could not succeed either.
  EXPECT_EQ(sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_close(locker), SQLITE_OK);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{1, 2}));
  ASSERT_TRUE(db().saveContext().ok());
  relaunch(1);
  EXPECT_EQ(prices(db().fetchObjectsWithEntityName("Car")), (std::vector<long long>{1, 2}));
}

TEST_F(WQDBManagerTest, OlderStoreIsMigratedKeepingItsObjects) {
  addCars({0, 1});
  relaunch(2);
  // relaunch() has only set the model. This fetch opens the version 1 file, and the migration
  // happens on the way.
  auto cars = db().fetchObjectsWithEntityName("Car");
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[1]->value("name").text(), "car1");
  // Version 1 stored no color, so the old cars take the default from the new model.
  EXPECT_EQ(cars[1]->value("color").text(), "white");

  auto dealer = db().createObjectWithEntityName("Dealer");
  ASSERT_NE(dealer, nullptr);
  dealer->setValue("title", "路骁会");
  ASSERT_TRUE(db().saveContext().ok());
  relaunch(2);
  EXPECT_EQ(db().getRecordCountWithEntityName("Dealer", Predicate::equal("title", "路骁会")), 1u);

  // The count above has opened the store, and there is no reset in between as in relaunch(), so
  // the new model is refused.
  auto late = WQDBManager::setModel(carModel(3));
  ASSERT_FALSE(late.ok()) << "the model of an open store stays";
  EXPECT_EQ(late.error().code, WQDBManager::kErrorInvalidArgument);
}

TEST_F(WQDBManagerTest, StoreThatCannotBeOpenedIsReportedLeftAloneAndTriedAgain) {
  struct Case {
    const char* what;
    // Runs after the old file is removed and must leave a file that the version 1 model cannot
    // open.
    std::function<void()> damage;
    int code;
  };
  const std::vector<Case> cases{
      {"not a database", [&] { ASSERT_TRUE(base::Files::writeAtomically(storeFile(), std::string(4096, 'x')).ok()); },
       store::kErrorCannotOpen},
      {"written by a later model",
       [&] {
         // Writes a proper version 2 store, then goes back to the version 1 model, which is older
         // than the file.
         relaunch(2);
         addCars({7});
         relaunch(1);
       },
       store::kErrorNewerModel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relaunch(1);
    // On the first pass no call has opened the store yet, so there is no file, and remove() has to
    // report success for that too.
    ASSERT_TRUE(base::Files::remove(storeFile()).ok());
    c.damage();
    // Kept to show that none of the failing calls below repairs, empties or replaces the file.
    auto before = base::Files::readFile(storeFile());
    ASSERT_TRUE(before.ok());

    db().loadDB();
    EXPECT_EQ(db().persistentStoreCoordinator(), nullptr);
    EXPECT_EQ(db().managedObjectContext(), nullptr);
    ASSERT_TRUE(db().lastError().has_value());
    EXPECT_EQ(db().lastError()->code, c.code);
    EXPECT_EQ(db().createObjectWithEntityName("Car"), nullptr);
    EXPECT_TRUE(db().fetchObjectsWithEntityName("Car").empty());
    EXPECT_EQ(db().getRecordCountWithEntityName("Car", std::nullopt), WQDBManager::kNotFound);
    EXPECT_FALSE(db().updateObjectsWithEntityName("Car", base::Value::dictionary({{"price", 1}}), std::nullopt).ok());
    EXPECT_FALSE(db().deleteObjectsWithEntityName("Car", std::nullopt).ok());
    // Without an open store there is no context and so no pending change, and saving nothing
    // counts as success.
    EXPECT_TRUE(db().saveContext().ok()) << "nothing to save";
    auto after = base::Files::readFile(storeFile());
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value(), before.value()) << "the file is left as it was";

    ASSERT_TRUE(base::Files::remove(storeFile()).ok());  // repaired, say by a reinstall
    // There is no relaunch here: the same manager tries to open the store again on the next call.
    // The file is gone, so a new one is made, and it holds just this one car.
    addCars({1});
    EXPECT_EQ(db().getRecordCountWithEntityName("Car", std::nullopt), 1u);
  }
}

}  // namespace
}  // namespace appcore::test
