#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextView.hpp"

#include <memory>

/// The comment ("评论") on a bought product: an OrderRecord with the dealer's
/// "distributorid"; it sends the text with the record's "productid" and "distributorid"
/// and leaves a second after the server took it. The return key ends editing instead of
/// breaking the line. One request at a time.
class RVOrderCommentCtr : public BaseController, public ui::TextViewDelegate {
 public:
  static constexpr double kCloseDelaySeconds = 1;
  // The message that gives a screen made without its record (as a scene) the record.
  static constexpr const char* kInitMessage = "initWithDic:";

  static std::shared_ptr<RVOrderCommentCtr> initWithDic(base::Value record);

  static constexpr base::ClassInfo kClass{"RVOrderCommentCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& mutdic() const { return mutdic_; }

  void viewDidLoad() override;
  void initUI();
  // Refuses the empty text; otherwise sends it as typed.
  void qureyPromt();

  bool shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& text) override;
  // The prompt shows while the text is empty.
  void textViewDidChange(ui::TextView& textView) override;

  const std::shared_ptr<ui::Label>& lblPromt() const { return lblPromt_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<ui::Button>& commentButton() const { return commentButton_; }

 protected:
  RVOrderCommentCtr();

 private:
  base::Value mutdic_;
  std::shared_ptr<ui::Label> lblPromt_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Button> commentButton_;
  bool sending_ = false;
};
