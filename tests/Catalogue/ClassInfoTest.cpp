/*
 * Pins the class name and the base class that the catalogue's controllers, views and cells report.
 * Each call gives the class and its expected base as template arguments and the expected name as
 * text; expectClassInfo does the comparing. The calls do not depend on each other, so their order
 * is free. The list is kept by hand: a new class goes unchecked until it gets a line here, and a
 * changed base or name has to be changed here too.
 */
#include "Catalogue/CallOutAnnotationVifew.hpp"
#include "Catalogue/ProductCommentCell.hpp"
#include "Catalogue/ProductCommentCtr.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/ProductParamerterCell.hpp"
#include "Catalogue/ProductParamerterCtr.hpp"
#include "Catalogue/RVAdView.hpp"
#include "Catalogue/RVBrandAndNeedSelectCtr.hpp"
#include "Catalogue/RVBuyInfoView.hpp"
#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Catalogue/RVDealerDetailCtr.hpp"
#include "Catalogue/RVDealerDetailHeadVIewCtr.hpp"
#include "Catalogue/RVDealerDetailTableViewCell.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "Catalogue/RVMapCell.hpp"
#include "Catalogue/RVMapViewCtr.hpp"
#include "Catalogue/RVNearSellerCell.hpp"
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"
#include "Catalogue/RVProductDetailInsuranceCtr.hpp"
#include "Catalogue/RVProductDetailInsurancePriceCtr.hpp"
#include "Catalogue/RVProductDetailMaintainCtr.hpp"
#include "Catalogue/RVProductDetailMaintainPriceCtr.hpp"
#include "Catalogue/RVProductDetailPage.hpp"
#include "Catalogue/RVProductDetailPriceCtr.hpp"
#include "Catalogue/RVProductFilterList.hpp"
#include "Catalogue/RVProductListCell.hpp"
#include "Catalogue/RVProductListCtr.hpp"
#include "Catalogue/RVProductPirceIndexCtr.hpp"
#include "Catalogue/RVSellerListViewCtr.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<RVCityListCtr, BaseController>("RVCityListCtr");
  // The text has to match the class letter for letter, unusual spelling included. Changing the
  // spelling in the text alone would make the check fail.
  base::test::expectClassInfo<RVProductPirceIndexCtr, BaseController>("RVProductPirceIndexCtr");
  base::test::expectClassInfo<RVProductDetailInsurancePriceCtr, BaseController>("RVProductDetailInsurancePriceCtr");
  base::test::expectClassInfo<RVProductDetailMaintainPriceCtr, BaseController>("RVProductDetailMaintainPriceCtr");
  base::test::expectClassInfo<RVBrandAndNeedSelectCtr, BaseController>("RVBrandAndNeedSelectCtr");
  base::test::expectClassInfo<RVAdView, ui::View>("RVAdView");
  base::test::expectClassInfo<RVHomeCtr, BaseController>("RVHomeCtr");
  base::test::expectClassInfo<RVChoiceNeedView, ui::View>("RVChoiceNeedView");
  base::test::expectClassInfo<RVProductListCtr, BaseController>("RVProductListCtr");
  base::test::expectClassInfo<RVProductFilterList, ui::View>("RVProductFilterList");
  base::test::expectClassInfo<RVProductListCell, ui::TableViewCell>("RVProductListCell");
  base::test::expectClassInfo<RVDealerDetailCtr, BaseController>("RVDealerDetailCtr");
  // This controller sits directly on ui::ViewController, while RVDealerDetailCtr above goes
  // through BaseController. RVMapViewCtr and RVSellerListViewCtr below are like this one.
  base::test::expectClassInfo<RVDealerDetailHeadVIewCtr, ui::ViewController>("RVDealerDetailHeadVIewCtr");
  base::test::expectClassInfo<RVDealerDetailTableViewCell, ui::TableViewCell>("RVDealerDetailTableViewCell");
  base::test::expectClassInfo<ProductDetailCtr, BaseController>("ProductDetailCtr");
  base::test::expectClassInfo<RVMapViewCtr, ui::ViewController>("RVMapViewCtr");
  // Despite its name this is a plain ui::View and not a table cell, so ui::TableViewCell would be
  // the wrong base to expect.
  base::test::expectClassInfo<RVMapCell, ui::View>("RVMapCell");
  // The one class here whose base comes from the geo namespace.
  base::test::expectClassInfo<CallOutAnnotationVifew, geo::AnnotationView>("CallOutAnnotationVifew");
  base::test::expectClassInfo<RVSellerListViewCtr, ui::ViewController>("RVSellerListViewCtr");
  base::test::expectClassInfo<RVNearSellerCell, ui::TableViewCell>("RVNearSellerCell");
  base::test::expectClassInfo<RVProductDetailPage, BaseController>("RVProductDetailPage");
  // The price, insurance and maintenance pages name RVProductDetailPage, the nearest base, and not
  // the BaseController behind it. Together with the line above, this pins both steps of the chain.
  base::test::expectClassInfo<RVProductDetailPriceCtr, RVProductDetailPage>("RVProductDetailPriceCtr");
  base::test::expectClassInfo<RVProductDetailInsuranceCtr, RVProductDetailPage>("RVProductDetailInsuranceCtr");
  base::test::expectClassInfo<RVProductDetailMaintainCtr, RVProductDetailPage>("RVProductDetailMaintainCtr");
  base::test::expectClassInfo<RVBuyInfoView, ui::View>("RVBuyInfoView");
  base::test::expectClassInfo<ProductParamerterCtr, BaseController>("ProductParamerterCtr");
  base::test::expectClassInfo<ProductParamerterCell, ui::TableViewCell>("ProductParamerterCell");
  // No header above carries this class's name; its declaration arrives through one of the others,
  // so an include that looks unused may still be needed.
  base::test::expectClassInfo<RVConfigurationParametercCtr, BaseController>("RVConfigurationParametercCtr");
  base::test::expectClassInfo<ProductCommentCtr, BaseController>("ProductCommentCtr");
  base::test::expectClassInfo<ProductCommentCell, ui::TableViewCell>("ProductCommentCell");
  base::test::expectClassInfo<RVProductDetailErrorInfoCtr, BaseController>("RVProductDetailErrorInfoCtr");
}

}  // namespace
