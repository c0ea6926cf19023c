#include "Platform/ui/GraphicsContext.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <cairo.h>

#include <cassert>
#include <optional>
#include <vector>

namespace ui {

struct ContextEntry {
  ImageContext* borrowed = nullptr;   // a context someone else owns
  std::optional<ImageContext> owned;  // made here (lazily or by beginImageContext)
  bool lazy = false;
  bool begun = false;  // from beginImageContext
  Size size;
  bool opaque = false;
  double scale = 1;
};

namespace {

using Entry = ContextEntry;

std::vector<std::unique_ptr<Entry>>& stack() {
  static auto* s = new std::vector<std::unique_ptr<Entry>>;  // process-wide, never destroyed
  return *s;
}

Entry* push(std::unique_ptr<Entry> entry) {
  base::assertMainThread();
  stack().push_back(std::move(entry));
  return stack().back().get();
}

// Scopes end in reverse order of their start; the check keeps a mistake from
// dropping someone else's context.
void pop(const Entry* expected) {
  auto& s = stack();
  assert(!s.empty() && s.back().get() == expected);
  if (!s.empty() && s.back().get() == expected) { s.pop_back(); }
}

}  // namespace

ImagePtr takeImage(ImageContext& context) {
  cairo_surface_t* target = cairo_get_target(context.cairo());
  if (cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32) { return context.image(); }
  cairo_surface_flush(target);
  cairo_surface_set_device_scale(target, 1, 1);  // images keep their scale themselves
  return Image::fromSurface(target, context.scale());
}

ImageContext* currentContext() {
  auto& s = stack();
  if (s.empty()) { return nullptr; }
  Entry& top = *s.back();
  if (top.borrowed) { return top.borrowed; }
  if (!top.owned && top.lazy) { top.owned.emplace(top.size, top.opaque, top.scale); }
  return top.owned ? &*top.owned : nullptr;
}

ScopedCurrentContext::ScopedCurrentContext(ImageContext& context) {
  auto entry = std::make_unique<Entry>();
  entry->borrowed = &context;
  entry_ = push(std::move(entry));
}

ScopedCurrentContext::~ScopedCurrentContext() {
  pop(entry_);
}

LazyCurrentContext::LazyCurrentContext(Size size, bool opaque, double scale) {
  auto entry = std::make_unique<Entry>();
  entry->lazy = true;
  entry->size = size;
  entry->opaque = opaque;
  entry->scale = scale;
  entry_ = push(std::move(entry));
}

LazyCurrentContext::~LazyCurrentContext() {
  pop(entry_);
}

ImagePtr LazyCurrentContext::image() const {
  return entry_->owned ? takeImage(*entry_->owned) : nullptr;
}

void beginImageContext(Size size, bool opaque, double scale) {
  auto entry = std::make_unique<Entry>();
  entry->begun = true;
  entry->owned.emplace(size, opaque, scale > 0 ? scale : 2.0);
  push(std::move(entry));
}

ImagePtr imageFromCurrentImageContext() {
  auto& s = stack();
  if (s.empty() || !s.back()->begun) { return nullptr; }
  return s.back()->owned->image();
}

void endImageContext() {
  auto& s = stack();
  // Ending without a begin (or inside someone else's scope) is ignored rather than
  // tearing down a context that is still in use.
  if (s.empty() || !s.back()->begun) { return; }
  s.pop_back();
}

}  // namespace ui
