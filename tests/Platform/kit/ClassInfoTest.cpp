#include <gtest/gtest.h>

#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/kit/MonthPicker.hpp"
#include "Platform/kit/PageDots.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/kit/WebView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<ui::ProgressOverlay, ui::View>("ProgressOverlay");
  base::test::expectClassInfo<ui::PageDots, ui::Control>("PageDots");
  base::test::expectClassInfo<ui::ChoiceSheet, ui::ModalAlert>("ChoiceSheet");
  base::test::expectClassInfo<ui::MonthPicker, ui::Control>("MonthPicker");
  base::test::expectClassInfo<ui::WebView, ui::View>("WebView");
  base::test::expectClassInfo<ui::PopupAlert, ui::ModalAlert>("PopupAlert");
}

}  // namespace
