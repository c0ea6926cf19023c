#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXFaceView.hpp"
#include "Chat/DXMessageToolBar.hpp"
#include "Chat/DXRecordView.hpp"
#include "Chat/FacialView.hpp"
#include "Chat/LocationViewController.hpp"
#include "Chat/VXTextView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<DXMessageToolBar, ui::View>("DXMessageToolBar");
  base::test::expectClassInfo<DXRecordView, ui::View>("DXRecordView");
  base::test::expectClassInfo<DXChatBarMoreView, ui::View>("DXChatBarMoreView");
  base::test::expectClassInfo<DXFaceView, ui::View>("DXFaceView");
  base::test::expectClassInfo<FacialView, ui::View>("FacialView");
  base::test::expectClassInfo<VXTextView, ui::TextView>("VXTextView");
  base::test::expectClassInfo<LocationViewController, ui::ViewController>("LocationViewController");
}

}  // namespace
