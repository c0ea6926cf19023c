/*
 * Checks the runtime class information of the chat views, cells and controllers: for twenty
 * classes, that the class reports its own name as spelled in the source and the expected base. The
 * comparison is left to expectClassInfo, which takes the class and its base as template arguments
 * and the name as a string. The calls pass nothing to one another, so their order carries no
 * meaning.
 */
#include "Chat/ChatListCell.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXFaceView.hpp"
#include "Chat/DXMessageToolBar.hpp"
#include "Chat/DXRecordView.hpp"
#include "Chat/FacialView.hpp"
#include "Chat/LocationViewController.hpp"
#include "Chat/PullToLoadMoreChatHisView.hpp"
#include "Chat/RVTalkListCtr.hpp"
#include "Chat/VXChatAudioBubbleView.hpp"
#include "Chat/VXChatBaseBubbleView.hpp"
#include "Chat/VXChatImageBubbleView.hpp"
#include "Chat/VXChatLocationBubbleView.hpp"
#include "Chat/VXChatTextBubbleView.hpp"
#include "Chat/VXChatTimeCell.hpp"
#include "Chat/VXChatVideoBubbleView.hpp"
#include "Chat/VXChatViewBaseCell.hpp"
#include "Chat/VXChatViewCell.hpp"
#include "Chat/VXTextView.hpp"
#include "tests/support/ClassInfoCheck.hpp"

#include <gtest/gtest.h>

namespace {

// The base given is the direct parent, so a longer chain is checked link by link. Renaming a class
// or moving it under another parent means changing its line here as well.
TEST(ClassInfoTest, EachClassNamesItselfAndItsBase) {
  base::test::expectClassInfo<DXMessageToolBar, ui::View>("DXMessageToolBar");
  base::test::expectClassInfo<DXRecordView, ui::View>("DXRecordView");
  base::test::expectClassInfo<DXChatBarMoreView, ui::View>("DXChatBarMoreView");
  base::test::expectClassInfo<DXFaceView, ui::View>("DXFaceView");
  base::test::expectClassInfo<FacialView, ui::View>("FacialView");
  base::test::expectClassInfo<VXTextView, ui::TextView>("VXTextView");
  base::test::expectClassInfo<LocationViewController, ui::ViewController>("LocationViewController");
  base::test::expectClassInfo<VXChatBaseBubbleView, ui::View>("VXChatBaseBubbleView");
  base::test::expectClassInfo<VXChatTextBubbleView, VXChatBaseBubbleView>("VXChatTextBubbleView");
  base::test::expectClassInfo<VXChatImageBubbleView, VXChatBaseBubbleView>("VXChatImageBubbleView");
  // The video bubble hangs under the image bubble, which puts it two steps from
  // VXChatBaseBubbleView.
  base::test::expectClassInfo<VXChatVideoBubbleView, VXChatImageBubbleView>("VXChatVideoBubbleView");
  base::test::expectClassInfo<VXChatLocationBubbleView, VXChatBaseBubbleView>("VXChatLocationBubbleView");
  base::test::expectClassInfo<VXChatAudioBubbleView, VXChatBaseBubbleView>("VXChatAudioBubbleView");
  base::test::expectClassInfo<VXChatViewBaseCell, ui::TableViewCell>("VXChatViewBaseCell");
  // This cell goes through VXChatViewBaseCell, whereas the time cell below derives straight from
  // ui::TableViewCell.
  base::test::expectClassInfo<VXChatViewCell, VXChatViewBaseCell>("VXChatViewCell");
  base::test::expectClassInfo<VXChatTimeCell, ui::TableViewCell>("VXChatTimeCell");
  base::test::expectClassInfo<ChatListCell, ui::TableViewCell>("ChatListCell");
  base::test::expectClassInfo<RVTalkListCtr, BaseController>("RVTalkListCtr");
  base::test::expectClassInfo<PullToLoadMoreChatHisView, PullViewBase>("PullToLoadMoreChatHisView");
  base::test::expectClassInfo<ChatViewController, ui::ViewController>("ChatViewController");
}

}  // namespace
