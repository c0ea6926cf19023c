/*
 * Checks the class information of the kit's types against a list written out by hand. Each entry
 * gives the class and its base as types and the expected name as a string, so a new kit class is
 * covered only once it gets a line here, and a class that moves to another base needs its line
 * changed.
 */
#include "Platform/kit/ChatInputTextView.hpp"
#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/kit/ElasticRefreshView.hpp"
#include "Platform/kit/MonthPicker.hpp"
#include "Platform/kit/PageDots.hpp"
#include "Platform/kit/PhotoBrowser.hpp"
#include "Platform/kit/PhotoViewer.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/kit/WebScriptCanvas.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/kit/ZoomingPhotoPage.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<ui::ProgressOverlay, ui::View>("ProgressOverlay");
  base::test::expectClassInfo<ui::PageDots, ui::Control>("PageDots");
  // ChoiceSheet and PopupAlert are both listed with ModalAlert as base, while ProgressOverlay
  // above has plain View.
  base::test::expectClassInfo<ui::ChoiceSheet, ui::ModalAlert>("ChoiceSheet");
  base::test::expectClassInfo<ui::MonthPicker, ui::Control>("MonthPicker");
  base::test::expectClassInfo<ui::WebView, ui::View>("WebView");
  base::test::expectClassInfo<ui::WebScriptCanvas, ui::View>("WebScriptCanvas");
  base::test::expectClassInfo<ui::PopupAlert, ui::ModalAlert>("PopupAlert");
  base::test::expectClassInfo<ui::ChatInputTextView, ui::TextView>("ChatInputTextView");
  base::test::expectClassInfo<ui::ElasticRefreshView, ui::View>("ElasticRefreshView");
  base::test::expectClassInfo<ui::PhotoBrowser, ui::ViewController>("PhotoBrowser");
  base::test::expectClassInfo<ui::PhotoViewer, ui::View>("PhotoViewer");
  base::test::expectClassInfo<ui::ZoomingPhotoPage, ui::ScrollView>("ZoomingPhotoPage");
}

}  // namespace
