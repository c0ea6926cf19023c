#include <gtest/gtest.h>

#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVCityListCtr, BaseController>("RVCityListCtr");
  base::test::expectClassInfo<RVHomeCtr, BaseController>("RVHomeCtr");
  base::test::expectClassInfo<RVChoiceNeedView, ui::View>("RVChoiceNeedView");
}

}  // namespace
