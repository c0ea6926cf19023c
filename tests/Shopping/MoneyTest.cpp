/*
 * Pins how deposit values become whole cents and how cents become text again, so that totals are
 * added as integers.
 */
#include "Shopping/Money.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MoneyTest, ReadsDepositsToTheCent) {
  struct Case {
    base::Value value;
    std::int64_t cents;
  };
  // Half a cent rounds away from zero: 0.125 is 12.5 cents and gives 13, its negative -13. Text
  // that is not entirely a number, or is too large for 64-bit cents, gives 0.
  const Case cases[] = {
      {base::Value("1000.5"), 100050},
      {base::Value("33333.33"), 3333333},
      {base::Value("200000.01"), 20000001},
      {base::Value("0.125"), 13},
      {base::Value("-0.125"), -13},
      {base::Value("0.124"), 12},
      {base::Value(".5"), 50},
      {base::Value("7."), 700},
      {base::Value(500), 50000},
      {base::Value(1000.5), 100050},
      {base::Value(), 0},
      {base::Value(""), 0},
      {base::Value("abc"), 0},
      {base::Value("12abc"), 0},
      {base::Value("1.2.3"), 0},
      {base::Value("-"), 0},
      {base::Value("99999999999999999999"), 0},
  };
  for (const auto& c : cases) { EXPECT_EQ(Money::cents(c.value), c.cents) << c.value.description(); }
}

TEST(MoneyTest, TotalsAddUpInCents) {
  // 100050 cents times 2 is 200100, printed as 2001.00.
  EXPECT_EQ(Money::format(Money::cents(base::Value("1000.5")) * 2), "2001.00");
  EXPECT_EQ(Money::format(Money::cents(base::Value("33333.33")) * 3), "99999.99");
  EXPECT_EQ(Money::format(0), "0.00");
  EXPECT_EQ(Money::format(5), "0.05");
  EXPECT_EQ(Money::format(-250), "-2.50");
}

}  // namespace
