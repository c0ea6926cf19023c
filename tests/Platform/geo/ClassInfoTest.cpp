#include <gtest/gtest.h>

#include "Platform/geo/AnnotationView.hpp"
#include "Platform/geo/MapView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<geo::AnnotationView, ui::View>("AnnotationView");
  base::test::expectClassInfo<geo::MapView, ui::View>("MapView");
}

}  // namespace
