#include "Community/PersonInfoCtr.hpp"
#include "Community/RVNearMateCell.hpp"
#include "Community/RVNearMateListCtr.hpp"
#include "Community/RVNearMateMixListCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVNearMateMixListCtr, ui::ViewController>("RVNearMateMixListCtr");
  base::test::expectClassInfo<RVNearMateListCtr, BaseController>("RVNearMateListCtr");
  base::test::expectClassInfo<RVNearMateCell, ui::TableViewCell>("RVNearMateCell");
  base::test::expectClassInfo<PersonInfoCtr, BaseController>("PersonInfoCtr");
}

}  // namespace
