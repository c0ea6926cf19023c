/*
 * Checks that the annotation and map views each report their own class name and ui::View as base.
 */
#include "Platform/geo/AnnotationView.hpp"
#include "Platform/geo/MapView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<geo::AnnotationView, ui::View>("AnnotationView");
  base::test::expectClassInfo<geo::MapView, ui::View>("MapView");
}

}  // namespace
