/*
 * Checks the model that keeps one list of rows per need and tells its observers about requests,
 * changes, finished loads and taps. Calls on the model appear as lines in a NearbyLog, so a single
 * comparison covers both which events were told and their order.
 */
#include "AppCore/NearbyModel.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

// Hears everything the model tells, in order.
class NearbyLog : public NearbyObserver {
 public:
  void nearbyMatesWanted(unsigned long need) override { heard.push_back("wanted " + std::to_string(need)); }
  void nearbyMatesChanged(unsigned long need) override { heard.push_back("changed " + std::to_string(need)); }
  void nearbyMatesLoaded(unsigned long need) override { heard.push_back("loaded " + std::to_string(need)); }
  void nearbyMateTapped(const Value& row) override { heard.push_back("tapped " + row["userid"].text()); }
  std::vector<std::string> heard;
};

class NearbyModelTest : public testing::Test {
 protected:
  // The model holds observers weakly, so the log has to stay alive as a member of the fixture.
  NearbyModelTest() { nearby_->addObserver(log_); }

  base::test::TaskEnvironment env_;
  std::shared_ptr<NearbyModel> nearby_ = NearbyModel::create();
  std::shared_ptr<NearbyLog> log_ = std::make_shared<NearbyLog>();
};

TEST_F(NearbyModelTest, ListsAreKeptByReferenceAndEveryChangeIsTold) {
  EXPECT_EQ(nearby_->need(), 0);
  for (unsigned long need = 0; need < NearbyModel::kNeedCount; ++need) { EXPECT_EQ(nearby_->mates(need).size(), 0u); }
  const Value rows = Value::array({Value::dictionary({{"userid", "5005"}})});
  nearby_->askForMates(2);
  nearby_->setMates(2, rows);
  nearby_->finishLoading(2);
  nearby_->tapMate(rows.at(0));
  // The list is the caller's own object and not a copy, so later changes to it show through the
  // model.
  EXPECT_TRUE(nearby_->mates(2).isSameObject(rows));
  EXPECT_EQ(log_->heard, (std::vector<std::string>{"wanted 2", "changed 2", "loaded 2", "tapped 5005"}));
  nearby_->setNeed(3);
  EXPECT_EQ(nearby_->need(), 3);
}

// Needs run from 0 to 3. Setting a list for 4 is ignored without telling anyone, and reading it
// gives an empty list. For a valid need, anything that is not an array is replaced by an empty
// array, so readers can rely on getting one.
TEST_F(NearbyModelTest, ANeedOutsideTheFourHasNoListAndSomethingElseThanAListIsAnEmptyOne) {
  nearby_->setMates(4, Value::array({Value::dictionary()}));
  EXPECT_EQ(nearby_->mates(4).size(), 0u);
  EXPECT_TRUE(log_->heard.empty());
  for (const Value& junk : {Value(), Value::null(), Value("rows"), Value::dictionary()}) {
    SCOPED_TRACE(junk.description());
    nearby_->setMates(1, junk);
    EXPECT_TRUE(nearby_->mates(1).isArray());
    EXPECT_EQ(nearby_->mates(1).size(), 0u);
  }
}

TEST_F(NearbyModelTest, AnObserverRemovedOrGoneHearsNothing) {
  auto other = std::make_shared<NearbyLog>();
  nearby_->addObserver(other);
  nearby_->removeObserver(log_.get());
  // Destroyed while still registered: the next event must skip it.
  other.reset();  // held weakly
  nearby_->askForMates(0);
  EXPECT_TRUE(log_->heard.empty());
}

}  // namespace
