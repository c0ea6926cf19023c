#include <gtest/gtest.h>

#include "Widgets/VXAlertView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<VXAlertView, ui::AlertView>("VXAlertView");
}

}  // namespace
