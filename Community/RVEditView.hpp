#pragma once

#include "Community/RVEditViewDelegate.hpp"
#include "Platform/base/ObserverList.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/View.hpp"
#include "Widgets/UIPlaceHolderTextView.hpp"

#include <memory>

/// The reply box of a car-mate talk: a dimmed cover over the whole screen with a white
/// panel (close, "回复楼主", "发表", the text and the user's city). It takes the focus at
/// once and keeps its panel 40 points above the keyboard. "发表" hands a non-empty text
/// to the delegate and removes the box; an empty one shows "发布内容不能为空". Close or a
/// tap on the dimmed part removes it without a word. It sends nothing itself. Main
/// thread only.
class RVEditView : public ui::View, public ui::GestureRecognizerDelegate {
 public:
  static constexpr double kPanelTop = 100;
  static constexpr double kPanelHeight = 200;

  // init: built, observing the keyboard; call focus() once it is in a window.
  static std::shared_ptr<RVEditView> create();

  static constexpr base::ClassInfo kClass{"RVEditView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Held weakly.
  std::shared_ptr<RVEditViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVEditViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<UIPlaceHolderTextView>& contentViewText() const { return contentViewText_; }
  const std::shared_ptr<ui::View>& whiteV() const { return whiteV_; }
  const std::shared_ptr<ui::Button>& sendBt() const { return sendBt_; }
  const std::shared_ptr<ui::Button>& closeBt() const { return closeBt_; }
  const std::shared_ptr<ui::Button>& cityBt() const { return cityBt_; }

  // Gives the text view the focus, so the keyboard comes up.
  void focus();
  void clickTap();
  void clickSend();

  // Only touches on the box itself (the dimmed part) reach its tap.
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

 private:
  RVEditView();
  void build();
  void keyboardWillShow(const base::Value& userInfo);

  std::weak_ptr<RVEditViewDelegate> delegate_;
  std::shared_ptr<UIPlaceHolderTextView> contentViewText_;
  std::shared_ptr<ui::View> whiteV_;
  std::shared_ptr<ui::Button> sendBt_;
  std::shared_ptr<ui::Button> closeBt_;
  std::shared_ptr<ui::Button> cityBt_;
  base::Subscription keyboardShow_;
};
