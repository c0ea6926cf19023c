#include <gtest/gtest.h>

#include "Catalogue/CallOutAnnotationVifew.hpp"
#include "Catalogue/RVAdView.hpp"
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"
#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "Catalogue/RVMapCell.hpp"
#include "Catalogue/RVMapViewCtr.hpp"
#include "Catalogue/RVNearSellerCell.hpp"
#include "Catalogue/RVSellerListViewCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVCityListCtr, BaseController>("RVCityListCtr");
  base::test::expectClassInfo<RVBrandAndNeedSelectCtr, BaseController>("RVBrandAndNeedSelectCtr");
  base::test::expectClassInfo<RVAdView, ui::View>("RVAdView");
  base::test::expectClassInfo<RVHomeCtr, BaseController>("RVHomeCtr");
  base::test::expectClassInfo<RVChoiceNeedView, ui::View>("RVChoiceNeedView");
  base::test::expectClassInfo<RVMapViewCtr, ui::ViewController>("RVMapViewCtr");
  base::test::expectClassInfo<RVMapCell, ui::View>("RVMapCell");
  base::test::expectClassInfo<CallOutAnnotationVifew, geo::AnnotationView>("CallOutAnnotationVifew");
  base::test::expectClassInfo<RVSellerListViewCtr, ui::ViewController>("RVSellerListViewCtr");
  base::test::expectClassInfo<RVNearSellerCell, ui::TableViewCell>("RVNearSellerCell");
}

}  // namespace
