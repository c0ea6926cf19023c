/*
 * Holds an optional drawing and runs its draw function at each render, clipped to the canvas.
 * Swapping the drawing also updates the visibility and the accessibility label, so they stay in
 * step.
 */
#include "Platform/kit/WebScriptCanvas.hpp"

#include "Platform/ui/ImageContext.hpp"

namespace ui {

std::shared_ptr<WebScriptCanvas> WebScriptCanvas::create(const Rect& frame) {
  return std::shared_ptr<WebScriptCanvas>(new WebScriptCanvas(frame));
}

WebScriptCanvas::WebScriptCanvas(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clear());
  setUserInteractionEnabled(false);
  setHidden(true);
}

void WebScriptCanvas::setDrawing(std::optional<WebScriptDrawing> drawing) {
  drawing_ = std::move(drawing);
  setAccessibilityLabel(drawing_ ? drawing_->text : std::string());
  setHidden(!drawing_);
  setNeedsDisplay();
}

void WebScriptCanvas::renderContent(ImageContext& context) const {
  if (!drawing_ || !drawing_->draw) { return; }
  cairo_t* cr = context.cairo();
  // Save and restore keep the clip, and drawing state the function changes, from reaching what is
  // rendered next.
  cairo_save(cr);
  Rect b = bounds();
  cairo_rectangle(cr, 0, 0, b.width(), b.height());
  cairo_clip(cr);
  drawing_->draw(cr, b.size);
  cairo_restore(cr);
}

}  // namespace ui
