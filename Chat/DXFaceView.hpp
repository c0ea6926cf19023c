#pragma once

#include "Chat/FacialView.hpp"

#include <memory>
#include <string>

/// What the emoji panel tells the input tool bar.
class DXFaceDelegate : public FacialViewDelegate {
 public:
  // A face picked (isDelete false) or the delete button (an empty string, isDelete true).
  virtual void selectedFacialView(const std::string& str, bool isDelete) = 0;
  void sendFace() override = 0;
  using FacialViewDelegate::selectedFacialView;
};

/// The emoji panel below the tool bar's control strip: one FacialView page inset by 5
/// points on every side, whose picks, deletes and sends it passes on to its delegate.
class DXFaceView : public ui::View, public FacialViewDelegate {
 public:
  // initWithFrame:
  static std::shared_ptr<DXFaceView> create(const ui::Rect& frame = {});

  static constexpr base::ClassInfo kClass{"DXFaceView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<DXFaceDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<DXFaceDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<FacialView>& facialView() const { return facialView_; }

  // Whether the string is exactly one of the page's faces.
  bool stringIsFace(const std::string& string) const;

  // FacialViewDelegate: the page's taps, passed on when a delegate is set.
  void selectedFacialView(const std::string& str) override;
  void deleteSelected(const std::string& str) override;
  void sendFace() override;

 protected:
  explicit DXFaceView(const ui::Rect& frame);

 private:
  void build();

  std::weak_ptr<DXFaceDelegate> delegate_;
  std::shared_ptr<FacialView> facialView_;
};
