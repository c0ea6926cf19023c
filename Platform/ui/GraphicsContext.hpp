#pragma once

#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

#include <memory>

namespace ui {

class ImageContext;
struct ContextEntry;

// The context drawing code draws into: during a view's draw() that view's backing
// bitmap (made the first time someone asks, so views that draw nothing cost nothing),
// during rendering the render target, inside beginImageContext / endImageContext that
// context. Null when there is none. Main thread only.
ImageContext* currentContext();

/// Makes `context` current for this object's lifetime (nesting restores the previous).
class ScopedCurrentContext {
 public:
  explicit ScopedCurrentContext(ImageContext& context);
  ~ScopedCurrentContext();
  ScopedCurrentContext(const ScopedCurrentContext&) = delete;
  ScopedCurrentContext& operator=(const ScopedCurrentContext&) = delete;

 private:
  ContextEntry* entry_;
};

/// Makes current a context of the given size that is only created when
/// currentContext() is asked for while this object is the innermost.
class LazyCurrentContext {
 public:
  LazyCurrentContext(Size size, bool opaque, double scale);
  ~LazyCurrentContext();
  LazyCurrentContext(const LazyCurrentContext&) = delete;
  LazyCurrentContext& operator=(const LazyCurrentContext&) = delete;
  // What was drawn, or null when no one asked for the context.
  ImagePtr image() const;

 private:
  ContextEntry* entry_;
};

// The context's bitmap as an image without a copy, for a context that is done with:
// nothing may be drawn into it afterwards. (ImageContext::image() copies, which costs
// milliseconds for a whole screen.)
ImagePtr takeImage(ImageContext& context);

// An off-screen context made current until endImageContext (the three calls that
// drawing utilities use to make an image). A scale of 0 takes the screen scale (2).
// imageFromCurrentImageContext gives null when the current context was not begun here.
void beginImageContext(Size size, bool opaque, double scale);
ImagePtr imageFromCurrentImageContext();
void endImageContext();

}  // namespace ui
