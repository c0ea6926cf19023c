#pragma once

#include "Platform/kit/WebScriptHandlers.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <optional>

namespace ui {

/// The layer of a web view where a native script handler's drawing shows, over the
/// page's whole area; hidden while it holds no drawing. Its accessibility label is the
/// drawing's text, so automation finds the chart by what it shows. It takes no touches:
/// they go to the web view.
class WebScriptCanvas : public View {
 public:
  static std::shared_ptr<WebScriptCanvas> create(const Rect& frame);

  static constexpr base::ClassInfo kClass{"WebScriptCanvas", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::optional<WebScriptDrawing>& drawing() const { return drawing_; }
  // Replaces the drawing and shows it; nothing hides the canvas.
  void setDrawing(std::optional<WebScriptDrawing> drawing);

  void renderContent(ImageContext& context) const override;

 protected:
  explicit WebScriptCanvas(const Rect& frame);

 private:
  std::optional<WebScriptDrawing> drawing_;
};

}  // namespace ui
