/*
 * Runs the object store against a real SQLite file in a fresh temporary directory. A versioned
 * model opens a PersistentStore, an ObjectContext is created on that store, and objects are
 * inserted, fetched, changed and saved through the context. Contexts opened separately share
 * nothing but the file, so a second one shows what was really saved, while the first also sees its
 * own pending changes. Failures such as a locked file, an unfit model or a damaged file are
 * expected back as results with error codes, leaving the data as it was.
 */
#include "Platform/store/ObjectContext.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using store::AttributeType;
using store::FetchRequest;
using store::ObjectContext;
using store::PersistentStore;
using store::Predicate;

// Version 1 has Car alone; from version 2 on, Car gains color and a Dealer entity appears. Only
// sold and color carry a default.
store::Model carModel(int version) {
  std::vector<store::Entity> entities{{"Car",
                                       {{"name", AttributeType::Text, {}},
                                        {"price", AttributeType::Integer, {}},
                                        {"rating", AttributeType::Real, {}},
                                        {"sold", AttributeType::Boolean, false},
                                        {"photo", AttributeType::Binary, {}}}}};
  // The newer version only adds, so a file written with version 1 can still be opened with it.
  if (version >= 2) {
    entities[0].attributes.push_back({"color", AttributeType::Text, "white"});
    entities.push_back({"Dealer", {{"title", AttributeType::Text, {}}}});
  }
  auto model = store::Model::create("VazuZI", version, std::move(entities));
  EXPECT_TRUE(model.ok());
  return model.value();
}

// Keeps the order of the fetch, so comparing the result checks the order as well as which objects
// came.
std::vector<std::string> names(const std::vector<std::shared_ptr<store::ManagedObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& object : objects) { out.push_back(object->value("name").text()); }
  return out;
}

class ObjectContextTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable string;
    // afterwards pattern holds the real directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "storetest.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Documents is not made here, so the first open of a store has to create it.
    path_ = dir_ / "Documents" / "VazuZI.sqlite";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Each call opens the file anew with a store of its own. A failed open is recorded as a test
  // failure and gives null.
  std::shared_ptr<ObjectContext> openContext(int version = 1) {
    auto opened = PersistentStore::open(path_, carModel(version));
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().text);
    return opened.ok() ? ObjectContext::create(opened.value()) : nullptr;
  }

  // Car i is named "car" plus i and costs i, so a price tells which car it is. Nothing is saved
  // here; that is left to the test.
  void insertCars(ObjectContext& context, int count) {
    for (int i = 0; i < count; ++i) {
      auto car = context.insertObject("Car");
      car->setValue("name", "car" + std::to_string(i));
      car->setValue("price", i);
    }
  }

  // A failed fetch is recorded as a test failure and gives an empty list.
  std::vector<std::shared_ptr<store::ManagedObject>> fetchAll(ObjectContext& context, FetchRequest request = {"Car"}) {
    auto fetched = context.fetch(request);
    EXPECT_TRUE(fetched.ok()) << (fetched.ok() ? "" : fetched.error().text);
    return fetched.ok() ? fetched.value() : std::vector<std::shared_ptr<store::ManagedObject>>{};
  }

  base::test::TaskEnvironment env_;
  std::filesystem::path dir_;
  std::filesystem::path path_;
};

TEST_F(ObjectContextTest, ChangesAreSeenAtOnceButReachTheFileOnlyBySave) {
  {
    // This context goes at the closing brace with its three cars unsaved, so the next one can find
    // only what reached the file.
    auto context = openContext();
    insertCars(*context, 3);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(fetchAll(*context).size(), 3u);
    EXPECT_EQ(context->count({"Car"}).value(), 3u);
  }
  auto context = openContext();
  EXPECT_TRUE(fetchAll(*context).empty()) << "dropped without save";

  auto car = context->insertObject("Car");
  // The length is given because the bytes hold a zero: without it the string would end after the
  // first four, and the test would not cover binary data.
  std::string photo("\x89PNG\0\x01", 6);
  // The quote would end an SQL literal if the value were pasted into a statement. It reads back
  // unchanged only if it is handled as data.
  std::string hostile = "x'); DROP TABLE \"Car\"; --";
  car->setValue("name", hostile);
  car->setValue("price", "35%");  // read as the integer 35
  car->setValue("rating", 4.5);
  car->setValue("sold", true);
  car->setValue("photo", photo);
  ASSERT_TRUE(context->save().ok());
  EXPECT_FALSE(context->hasChanges());
  // Dropping the context makes the checks below read from the file and not from objects still in
  // memory.
  context.reset();

  auto reopened = openContext();
  auto cars = fetchAll(*reopened);
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0]->value("name").text(), hostile);
  EXPECT_TRUE(cars[0]->value("price").isInteger());
  EXPECT_EQ(cars[0]->value("price").integerValue(), 35);
  EXPECT_EQ(cars[0]->value("rating").doubleValue(), 4.5);
  EXPECT_EQ(cars[0]->value("sold"), base::Value(true));
  EXPECT_EQ(cars[0]->value("photo").text(), photo);
  // An unknown attribute reads as missing, and setting it is refused with false.
  EXPECT_TRUE(cars[0]->value("nope").isMissing());
  EXPECT_FALSE(cars[0]->setValue("nope", 1));
}

TEST_F(ObjectContextTest, PagesBySortOrderLimitAndOffset) {
  auto context = openContext();
  insertCars(*context, 25);
  ASSERT_TRUE(context->save().ok());

  // With 25 cars sorted downwards the first price is 24 minus the offset: offset 20 starts at 4
  // and leaves 5 cars, fewer than the limit of 10. A limit of 0 means no limit, so offset 5 gives
  // 20 cars from 19 down. Offset 30 is past the end, and its -1 is never compared.
  struct Case {
    size_t limit, offset;
    size_t expectedCount;
    long long firstPrice;
  };
  // Prices descending: 24, 23, ... 0.
  for (const Case& c :
       {Case{10, 20, 5, 4}, Case{10, 0, 10, 24}, Case{0, 0, 25, 24}, Case{0, 5, 20, 19}, Case{10, 30, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " offset " << c.offset);
    // The false beside price asks for descending order.
    FetchRequest request{"Car", {}, {{"price", false}}, c.limit, c.offset};
    auto cars = fetchAll(*context, request);
    ASSERT_EQ(cars.size(), c.expectedCount);
    if (!cars.empty()) { EXPECT_EQ(cars[0]->value("price").integerValue(), c.firstPrice); }
    EXPECT_EQ(context->count(request).value(), 25u) << "count ignores the window";
  }

  // Without sort descriptors the order is insertion order, page after page.
  auto second = fetchAll(*context, {"Car", {}, {}, 3, 3});
  // Offset 3 skips car0 to car2, and the limit of 3 ends the page at car5.
  EXPECT_EQ(names(second), (std::vector<std::string>{"car3", "car4", "car5"}));
}

TEST_F(ObjectContextTest, PredicatesFilterAsTheObjectGraphDoes) {
  auto context = openContext();
  // The null price of "audi q7" is what tells the rules for nulls apart. No request below sorts,
  // so the expected names stand in this insertion order.
  for (auto [name, price] : std::vector<std::pair<std::string, base::Value>>{
           {"audi a4", 5}, {"bmw x5", 7}, {"audi q7", base::Value::null()}, {"benz c", 12}}) {
    auto car = context->insertObject("Car");
    car->setValue("name", name);
    car->setValue("price", price);
  }
  ASSERT_TRUE(context->save().ok());

  using Op = Predicate::Op;
  struct Case {
    const char* what;
    Predicate predicate;
    std::vector<std::string> expected;
  };
  // In plain SQL a null price fails "price <> 5", yet here NotEqual has to keep that car. In the
  // combined case the left side finds both audis and the benz at 12, then the negated null test
  // drops "audi q7". An empty list for In matches nothing and is no error.
  std::vector<Case> cases{
      {"equal to a text number", Predicate::equal("price", "5"), {"audi a4"}},
      {"equal null", Predicate::equal("price", base::Value::null()), {"audi q7"}},
      {"not equal keeps nulls", Predicate::compare("price", Op::NotEqual, 5), {"bmw x5", "audi q7", "benz c"}},
      {"greater skips nulls", Predicate::compare("price", Op::Greater, 6), {"bmw x5", "benz c"}},
      {"contains", Predicate::compare("name", Op::Contains, "q"), {"audi q7"}},
      {"begins with", Predicate::compare("name", Op::BeginsWith, "b"), {"bmw x5", "benz c"}},
      {"in", Predicate::compare("price", Op::In, base::Value::array({7, 12, 99})), {"bmw x5", "benz c"}},
      {"empty in", Predicate::compare("price", Op::In, base::Value::array()), {}},
      {"and, or, not",
       (Predicate::compare("name", Op::BeginsWith, "audi") || Predicate::equal("price", 12)) &&
           !Predicate::equal("price", base::Value::null()),
       {"audi a4", "benz c"}},
  };
  // Fetch and count are both asked, so the two cannot come to differ in how they read a predicate.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(fetchAll(*context, {"Car", c.predicate})), c.expected);
    EXPECT_EQ(context->count({"Car", c.predicate}).value(), c.expected.size());
  }

  // Unknown attributes, in a predicate or a sort, and unknown entities give an error and not an
  // empty result; insertObject answers with null.
  EXPECT_FALSE(context->fetch({"Car", Predicate::equal("nope", 1)}).ok());
  EXPECT_FALSE(context->fetch({"Car", {}, {{"nope"}}}).ok());
  EXPECT_FALSE(context->fetch({"Truck"}).ok());
  EXPECT_FALSE(context->count({"Truck"}).ok());
  EXPECT_EQ(context->insertObject("Truck"), nullptr);
}

TEST_F(ObjectContextTest, UnsavedUpdatesAndDeletesAreSeenByFetchesAndCountsOnly) {
  auto context = openContext();
  insertCars(*context, 4);
  ASSERT_TRUE(context->save().ok());
  // In the saved state this matches car0 and car1, at prices 0 and 1.
  auto cheap = Predicate::compare("price", Predicate::Op::Less, 2);

  auto cars = fetchAll(*context);
  EXPECT_EQ(fetchAll(*context)[0], cars[0]) << "one object per row";
  // Lowering car3 from 3 to 0 brings it under the predicate, while deleting car0 takes one out.
  // The pending view is thus car1 and car3, with three cars in all.
  cars[3]->setValue("price", 0);
  context->deleteObject(cars[0]);
  EXPECT_TRUE(cars[3]->isUpdated());
  EXPECT_TRUE(cars[0]->isDeleted());
  EXPECT_EQ(names(fetchAll(*context, {"Car", cheap})), (std::vector<std::string>{"car1", "car3"}));
  EXPECT_EQ(context->count({"Car"}).value(), 3u);

  // Another reader of the file still sees the saved state until the save.
  auto other = ObjectContext::create(PersistentStore::open(path_, carModel(1)).value());
  // Still car0 and car1 out of four: the counts match the saved file, not the other context's
  // pending changes.
  EXPECT_EQ(other->count({"Car", cheap}).value(), 2u);
  EXPECT_EQ(other->count({"Car"}).value(), 4u);
  ASSERT_TRUE(context->save().ok());
  // The same reader, not reopened, has to see the new state once the save is done.
  EXPECT_EQ(names(fetchAll(*other, {"Car", cheap})), (std::vector<std::string>{"car1", "car3"}));
  EXPECT_EQ(other->count({"Car"}).value(), 3u);

  // An object inserted and deleted before a save never reaches the file.
  auto fleeting = context->insertObject("Car");
  // The insert and the delete cancel out, so nothing is left to save, and the deleted object
  // refuses new values.
  context->deleteObject(fleeting);
  EXPECT_FALSE(context->hasChanges());
  EXPECT_FALSE(fleeting->setValue("name", "x"));
}

TEST_F(ObjectContextTest, FailedSaveKeepsTheChangesForTheNextTry) {
  auto context = openContext();
  insertCars(*context, 2);

  // A second, raw connection holds an exclusive transaction, so the save cannot get its lock. The
  // context is opened before that, while the file is still free.
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(context->save().ok());
  EXPECT_TRUE(context->hasChanges());
  // The transaction wrote nothing; committing it only gives up the lock.
  EXPECT_EQ(sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_close(locker), SQLITE_OK);

  ASSERT_TRUE(context->save().ok());
  context.reset();
  // Exactly two: the cars are neither lost by the failed save nor written twice by the second.
  EXPECT_EQ(fetchAll(*openContext()).size(), 2u);
}

TEST_F(ObjectContextTest, NewerModelAddsAttributesAndEntitiesKeepingOldObjects) {
  {
    auto context = openContext(1);
    insertCars(*context, 2);
    ASSERT_TRUE(context->save().ok());
  }
  auto context = openContext(2);
  auto cars = fetchAll(*context);
  ASSERT_EQ(names(cars), (std::vector<std::string>{"car0", "car1"}));
  EXPECT_EQ(cars[0]->value("color").text(), "white") << "old objects read the new attribute's default";
  cars[1]->setValue("color", "red");
  context->insertObject("Dealer")->setValue("title", "4S");
  ASSERT_TRUE(context->save().ok());
  // price has no default, yet a new car gives 0 as its integer. This car is never saved and goes
  // with the context.
  EXPECT_EQ(context->insertObject("Car")->value("price").integerValue(), 0);
  context.reset();

  // The file is now at version 2, so a version 1 model is refused.
  auto downgraded = PersistentStore::open(path_, carModel(1));
  ASSERT_FALSE(downgraded.ok());
  EXPECT_EQ(downgraded.error().code, store::kErrorNewerModel);

  // Version 3 is above the file's, so the refusal does not come from an older number. This model
  // makes price Text where the file has Integer, and it leaves out the other attributes and
  // Dealer.
  auto changed = store::Model::create("VazuZI", 3, {{"Car", {{"price", AttributeType::Text, {}}}}});
  auto incompatible = PersistentStore::open(path_, changed.value());
  ASSERT_FALSE(incompatible.ok());
  EXPECT_EQ(incompatible.error().code, store::kErrorIncompatible);

  auto again = openContext(2);
  EXPECT_EQ(fetchAll(*again)[1]->value("color").text(), "red") << "failed opens change nothing";
  EXPECT_EQ(again->count({"Dealer"}).value(), 1u);
}

TEST_F(ObjectContextTest, DamagedOrUnreachableFileGivesAnErrorNotAStore) {
  // The file is written here without a store, so its directory has to be made by hand.
  ASSERT_TRUE(base::Files::createDirectories(path_.parent_path()).ok());
  std::string garbage(4096, 'x');
  { std::ofstream(path_, std::ios::binary) << garbage; }
  auto opened = PersistentStore::open(path_, carModel(1));
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().code, store::kErrorCannotOpen);
  // The failed open must leave the file byte for byte, not replace it with an empty store.
  EXPECT_EQ(base::Files::readFile(path_).value(), garbage);
  EXPECT_EQ(ObjectContext::create(nullptr), nullptr);

  // path_ is a regular file by now, so nothing can be created beneath it.
  auto underFile = PersistentStore::open(path_ / "inside.sqlite", carModel(1));
  ASSERT_FALSE(underFile.ok());
  EXPECT_EQ(underFile.error().code, store::kErrorCannotOpen);
}

// The last bad name, "name", is well formed but clashes with "Name", since SQLite compares column
// names without regard to case.
TEST(ModelTest, RejectsNamesTheStoreCannotKeep) {
  for (const char* bad : {"", "1car", "Z_PK", "car-name", "name"}) {
    SCOPED_TRACE(bad);
    auto model =
        store::Model::create("m", 1, {{"Car", {{"Name", AttributeType::Text, {}}, {bad, AttributeType::Integer, {}}}}});
    EXPECT_FALSE(model.ok());
  }
  // Entity names must differ by more than case too.
  EXPECT_FALSE(store::Model::create("m", 1, {{"Car", {}}, {"car", {}}}).ok());
  EXPECT_TRUE(store::Model::create("m", 1, {{"Car", {{"name_2", AttributeType::Text, {}}}}}).ok());
}

}  // namespace
