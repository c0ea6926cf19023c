/*
 * Checks the runtime class information of the widgets, one line for each class, pairing the C++
 * type and its base with the name the class should report. The work is done by a shared helper
 * template, so the single test is a plain list in which the order of lines does not matter. No
 * widget is created in this code; the headers are needed because the types are template arguments.
 */
#include "Widgets/BaseTableViewCell.hpp"
#include "Widgets/CalendarView.hpp"
#include "Widgets/PhotoZoomScrollView.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"
#include "Widgets/PullViewBase.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/RVScrollView.hpp"
#include "Widgets/RVSellTypeNameCell.hpp"
#include "Widgets/SelectPicker.hpp"
#include "Widgets/UIPlaceHolderTextView.hpp"
#include "Widgets/VXAlertView.hpp"
#include "Widgets/VXChooseViewController.hpp"
#include "Widgets/VXNavigationController.hpp"
#include "Widgets/VXRemarkImageView.hpp"
#include "Widgets/VXSearchBar.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"
#include "Widgets/WQBadgeView.hpp"
#include "Widgets/WQButton.hpp"
#include "Widgets/WQSegment.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQSlider.hpp"
#include "Widgets/WQTabView.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

// The string has to follow the class name exactly, so renaming a widget means changing both the
// type and the text on its line. A new widget is not picked up by itself and needs a line and an
// include here.
TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<VXAlertView, ui::AlertView>("VXAlertView");
  base::test::expectClassInfo<BaseTableViewCell, ui::TableViewCell>("BaseTableViewCell");
  base::test::expectClassInfo<VXChooseViewController, ui::ViewController>("VXChooseViewController");
  base::test::expectClassInfo<VXNavigationController, ui::NavigationController>("VXNavigationController");
  base::test::expectClassInfo<VXRemarkImageView, ui::View>("VXRemarkImageView");
  base::test::expectClassInfo<VXSearchBar, ui::SearchBar>("VXSearchBar");
  base::test::expectClassInfo<CalendarView, ui::View>("CalendarView");
  base::test::expectClassInfo<PhotoZoomScrollView, ui::ScrollView>("PhotoZoomScrollView");
  // The expected base is the direct one. The two pull views name PullViewBase, and that class has
  // its own line leading on to ui::View, so the chain is covered step by step. The same goes for
  // the browser further down, which names BaseController and not the platform's view controller.
  base::test::expectClassInfo<PullToLoadMore, PullViewBase>("PullToLoadMore");
  base::test::expectClassInfo<PullToRefreshView, PullViewBase>("PullToRefreshView");
  base::test::expectClassInfo<PullViewBase, ui::View>("PullViewBase");
  base::test::expectClassInfo<RVDealerDetailContact, base::Object>("RVDealerDetailContact");
  base::test::expectClassInfo<RVScrollView, ui::ScrollView>("RVScrollView");
  base::test::expectClassInfo<RVSellTypeNameCell, ui::TableViewCell>("RVSellTypeNameCell");
  base::test::expectClassInfo<SelectPicker, ui::View>("SelectPicker");
  base::test::expectClassInfo<UIPlaceHolderTextView, ui::TextView>("UIPlaceHolderTextView");
  base::test::expectClassInfo<VerticallyAlignedLabel, ui::Label>("VerticallyAlignedLabel");
  base::test::expectClassInfo<WQBadgeView, ui::View>("WQBadgeView");
  base::test::expectClassInfo<WQButton, ui::Control>("WQButton");
  base::test::expectClassInfo<WQSegment, ui::View>("WQSegment");
  base::test::expectClassInfo<WQSegmentCtr, ui::ViewController>("WQSegmentCtr");
  base::test::expectClassInfo<WQSlider, ui::Slider>("WQSlider");
  base::test::expectClassInfo<WQTabView, ui::View>("WQTabView");
  base::test::expectClassInfo<WQWebBrowser, BaseController>("WQWebBrowser");
}

}  // namespace
