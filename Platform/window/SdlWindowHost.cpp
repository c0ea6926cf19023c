#include "Platform/window/SdlWindowHost.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/SharedLibrary.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Driver.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TextView.hpp"
#include "Platform/ui/TouchDispatcher.hpp"
#include "Platform/ui/ViewQuery.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"

#include <SDL2/SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace ui {

namespace {

// SDL2 is opened on first use: it and the desktop's window and sound stack behind it
// would otherwise load at every launch, and only a window or the real sound devices
// need them.
#define VRQ_SDL_FUNCTIONS_Window(X) \
  X(SDL_CreateRenderer)             \
  X(SDL_CreateTexture)              \
  X(SDL_CreateWindow)               \
  X(SDL_DestroyRenderer)            \
  X(SDL_DestroyTexture)             \
  X(SDL_DestroyWindow)              \
  X(SDL_GetDisplayUsableBounds)     \
  X(SDL_GetError)                   \
  X(SDL_GetMouseState)              \
  X(SDL_GetRendererOutputSize)      \
  X(SDL_GetWindowSize)              \
  X(SDL_InitSubSystem)              \
  X(SDL_PollEvent)                  \
  X(SDL_Quit)                       \
  X(SDL_QuitSubSystem)              \
  X(SDL_RenderClear)                \
  X(SDL_RenderCopy)                 \
  X(SDL_RenderPresent)              \
  X(SDL_SetHint)                    \
  X(SDL_SetTextureBlendMode)        \
  X(SDL_StartTextInput)             \
  X(SDL_UpdateTexture)              \
  X(SDL_WasInit)

struct SdlWindowLibrary {
#define VRQ_SDL_POINTER(name) decltype(&::name) name = nullptr;
  VRQ_SDL_FUNCTIONS_Window(VRQ_SDL_POINTER)
#undef VRQ_SDL_POINTER
      bool loaded = true;
};

const SdlWindowLibrary& sdl() {
  static const SdlWindowLibrary* library = [] {
    auto* l = new SdlWindowLibrary;  // kept for the life of the process, as the library is
    auto opened = base::SharedLibrary::open("libSDL2-2.0.so.0");
#define VRQ_SDL_BIND(name) l->loaded = opened.bind(l->name, #name) && l->loaded;
    VRQ_SDL_FUNCTIONS_Window(VRQ_SDL_BIND)
#undef VRQ_SDL_BIND
        return l;
  }();
  return *library;
}

constexpr double kWheelPoints = 40;

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}
void mix(std::size_t& seed, double value) {
  mix(seed, std::hash<double>()(value));
}

// Everything a picture of the tree depends on that can change without a new view: a
// change here means the picture is stale.
void sign(const View& view, std::size_t& seed) {
  mix(seed, reinterpret_cast<std::uintptr_t>(&view));
  Rect f = view.frame(), b = view.bounds();
  for (double v : {f.x(), f.y(), f.width(), f.height(), b.x(), b.y(), view.alpha()}) { mix(seed, v); }
  mix(seed, static_cast<std::size_t>(view.isHidden()) | static_cast<std::size_t>(view.isFirstResponder()) << 1);
  const Color& bg = view.backgroundColor();
  for (double v : {bg.r, bg.g, bg.b, bg.a}) { mix(seed, v); }
  mix(seed, std::hash<std::string>()(ViewQuery::textOf(view)));
  if (auto* control = dynamic_cast<const Control*>(&view)) {
    mix(seed, static_cast<std::size_t>(control->isEnabled()) | static_cast<std::size_t>(control->isSelected()) << 1 |
                  static_cast<std::size_t>(control->isHighlighted()) << 2);
  }
  if (auto* button = dynamic_cast<const Button*>(&view)) {
    mix(seed, reinterpret_cast<std::uintptr_t>(button->currentImage().get()));
    mix(seed, reinterpret_cast<std::uintptr_t>(button->currentBackgroundImage().get()));
  }
  if (auto* textView = dynamic_cast<const TextView*>(&view)) {
    mix(seed, textView->contentOffsetY());
    mix(seed, static_cast<std::size_t>(textView->selectedRange().location));
  }
  if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
    mix(seed, reinterpret_cast<std::uintptr_t>(imageView->displayedImage().get()));
  }
  if (view.needsDisplay()) { mix(seed, std::size_t{0x5eed}); }
  for (auto& subview : view.subviews()) { sign(*subview, seed); }
}

}  // namespace

struct SdlWindowHost::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int pointWidth = 0;
  int pointHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  std::size_t lastSignature = 0;
  bool stale = true;
  bool closed = false;
  // The finger while the button is down, on the root it went down on.
  std::shared_ptr<View> touchRoot;
  Point touchOrigin;
  std::unique_ptr<TouchDispatcher> touch;
  std::unique_ptr<Driver> keys;
  std::weak_ptr<Window> keysWindow;
  // Frames are drawn into the renderer's one bitmap and go to the texture from there.
  WindowRenderer frames;

  ~Impl() {
    if (texture) { sdl().SDL_DestroyTexture(texture); }
    if (renderer) { sdl().SDL_DestroyRenderer(renderer); }
    if (window) { sdl().SDL_DestroyWindow(window); }
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL ends it, which also closes its D-Bus connection (the input
    // method's), so nothing is left behind.
    if (sdl().SDL_WasInit(0) == 0) { sdl().SDL_Quit(); }
  }

  // Window pixels → points of the screen.
  Point toPoints(int x, int y) const {
    int w = 0, h = 0;
    sdl().SDL_GetWindowSize(window, &w, &h);
    return Point{w > 0 ? x * static_cast<double>(pointWidth) / w : 0,
                 h > 0 ? y * static_cast<double>(pointHeight) / h : 0};
  }

  // While an alert or sheet is up it takes every touch (it is modal); a menu takes the
  // touches on it and closes at one elsewhere, which goes on to what is under it.
  std::shared_ptr<View> rootAt(Point& point) {
    auto app = Application::sharedApplication();
    auto alerts = app->alerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
      auto top = *it;
      if (!top->isModal() && !top->frame().contains(point)) {
        top->touchedOutside();
        continue;
      }
      point = Point{point.x - top->frame().x(), point.y - top->frame().y()};
      return top;
    }
    return app->keyWindow();
  }

  // A click on the keyboard presses the key under it; true when the keyboard took it.
  bool pressKey(Point point) {
    if (!KeyboardPanel::takesTouchAt(point)) { return false; }
    if (auto* k = keyboard()) { (void)k->pressKeyAt(point); }
    stale = true;  // shift and the page key change the keys
    return true;
  }

  Driver* keyboard() {
    auto key = Application::sharedApplication()->keyWindow();
    if (!key) { return nullptr; }
    if (!keys || keysWindow.lock() != key) {
      keys = std::make_unique<Driver>(key);
      keysWindow = key;
    }
    return keys.get();
  }

  void wheel(Point at, double dx, double dy) {
    auto key = Application::sharedApplication()->keyWindow();
    if (!key || !Application::sharedApplication()->alerts().empty()) { return; }
    Event probe;
    auto hit = key->hitTest(at, &probe);
    for (auto v = hit; v; v = v->superview()) {
      if (auto text = std::dynamic_pointer_cast<TextView>(v); text && text->isScrollEnabled()) {
        const double before = text->contentOffsetY();
        text->setContentOffsetY(before - dy * kWheelPoints);
        if (text->contentOffsetY() != before) { return; }
        continue;
      }
      auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
      if (!scroll) { continue; }
      Point offset = scroll->contentOffset();
      Point min = scroll->minimumContentOffset(), max = scroll->maximumContentOffset();
      Point next{std::clamp(offset.x - dx * kWheelPoints, min.x, std::max(min.x, max.x)),
                 std::clamp(offset.y - dy * kWheelPoints, min.y, std::max(min.y, max.y))};
      if (next.x != offset.x || next.y != offset.y) {
        scroll->setContentOffset(next);
        return;
      }
    }
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closed = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) { closed = true; }
        // Minimising is the phone's home button: the app goes to the background.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
          Application::sharedApplication()->enterBackground();
        }
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
          Application::sharedApplication()->enterForeground();
          stale = true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          stale = true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) { break; }
        Point p = toPoints(e.button.x, e.button.y);
        if (pressKey(p)) { break; }
        Point local = p;
        touchRoot = rootAt(local);
        if (!touchRoot) { break; }
        touchOrigin = Point{p.x - local.x, p.y - local.y};
        touch = std::make_unique<TouchDispatcher>(touchRoot);
        if (!touch->touchDown(local)) { touch.reset(); }
        break;
      }
      case SDL_MOUSEMOTION:
        if (touch && (e.motion.state & SDL_BUTTON_LMASK)) {
          Point p = toPoints(e.motion.x, e.motion.y);
          touch->touchMove(Point{p.x - touchOrigin.x, p.y - touchOrigin.y});
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (touch && e.button.button == SDL_BUTTON_LEFT) {
          Point p = toPoints(e.button.x, e.button.y);
          touch->touchUp(Point{p.x - touchOrigin.x, p.y - touchOrigin.y});
          touch.reset();
          touchRoot.reset();
        }
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        sdl().SDL_GetMouseState(&x, &y);
        double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        wheel(toPoints(x, y), sign * e.wheel.x, sign * e.wheel.y);
        break;
      }
      case SDL_TEXTINPUT:
        if (auto* k = keyboard()) { (void)k->type(e.text.text); }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
          if (auto* k = keyboard()) { (void)k->type("\n"); }
        } else if (e.key.keysym.sym == SDLK_BACKSPACE) {
          if (auto* k = keyboard()) { (void)k->deleteBackward(); }
        }
        break;
      default:
        break;
    }
  }

  std::size_t signature() {
    std::size_t seed = 0;
    auto app = Application::sharedApplication();
    if (auto key = app->keyWindow()) { sign(*key, seed); }
    for (auto& alert : app->alerts()) { sign(*alert, seed); }
    mix(seed, static_cast<std::size_t>(Keyboard::isVisible()) | static_cast<std::size_t>(app->banner().has_value())
                                                                    << 1);
    // The status bar's clock.
    mix(seed, std::floor(base::Clock::current().wallNow() / 60));
    return seed;
  }

  bool redraw() {
    auto key = Application::sharedApplication()->keyWindow();
    if (!key) { return false; }
    std::size_t now = signature();
    if (!stale && now == lastSignature) { return false; }
    lastSignature = now;
    stale = false;
    cairo_surface_t* surface = frames.drawFrame(*key, static_cast<double>(outputWidth) / pointWidth);
    if (!surface) { return false; }
    int width = std::min(cairo_image_surface_get_width(surface), outputWidth);
    int height = std::min(cairo_image_surface_get_height(surface), outputHeight);
    SDL_Rect area{0, 0, width, height};
    // Cairo's ARGB32 is SDL's ARGB8888 on a little-endian machine: no conversion.
    sdl().SDL_UpdateTexture(texture, &area, cairo_image_surface_get_data(surface),
                            cairo_image_surface_get_stride(surface));
    sdl().SDL_RenderClear(renderer);
    sdl().SDL_RenderCopy(renderer, texture, &area, &area);
    sdl().SDL_RenderPresent(renderer);
    return true;
  }
};

base::Result<std::unique_ptr<SdlWindowHost>> SdlWindowHost::open(const std::string& title, int pointWidth,
                                                                 int pointHeight, double scale) {
  if (!sdl().loaded) { return base::Error{1, "no SDL2 library"}; }
  // Without this SDL quietly picks its "offscreen" driver when DISPLAY is unset.
  sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return base::Error{1, std::string("no display (") + sdl().SDL_GetError() + ")"};
  }
  auto impl = std::make_unique<Impl>();
  impl->pointWidth = pointWidth;
  impl->pointHeight = pointHeight;
  // A phone-tall window at scale 2 is taller than many displays (1136 pixels against a
  // laptop's 1080): on a smaller desktop it is drawn smaller, title bar room left, so the
  // tab bar and the keyboard stay within reach.
  SDL_Rect usable{};
  if (sdl().SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
    constexpr double kRoomForDecorations = 0.92;
    scale =
        std::min({scale, usable.h * kRoomForDecorations / pointHeight, usable.w * kRoomForDecorations / pointWidth});
  }
  int pixelWidth = static_cast<int>(std::lround(pointWidth * scale));
  int pixelHeight = static_cast<int>(std::lround(pointHeight * scale));
  impl->window = sdl().SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pixelWidth,
                                        pixelHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) { return base::Error{1, std::string("cannot open a window: ") + sdl().SDL_GetError()}; }
  impl->renderer = sdl().SDL_CreateRenderer(impl->window, -1, 0);
  if (!impl->renderer) { return base::Error{1, std::string("cannot draw in the window: ") + sdl().SDL_GetError()}; }
  sdl().SDL_GetRendererOutputSize(impl->renderer, &impl->outputWidth, &impl->outputHeight);
  impl->texture = sdl().SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          impl->outputWidth, impl->outputHeight);
  if (!impl->texture) {
    return base::Error{1, std::string("cannot make the window's picture: ") + sdl().SDL_GetError()};
  }
  // The frame is opaque; blending would read Cairo's premultiplied alpha as straight.
  sdl().SDL_SetTextureBlendMode(impl->texture, SDL_BLENDMODE_NONE);
  sdl().SDL_StartTextInput();
  return std::unique_ptr<SdlWindowHost>(new SdlWindowHost(std::move(impl)));
}

SdlWindowHost::SdlWindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlWindowHost::~SdlWindowHost() = default;

bool SdlWindowHost::pump() {
  SDL_Event event;
  while (!impl_->closed && sdl().SDL_PollEvent(&event)) { impl_->handle(event); }
  if (impl_->closed) { return false; }
  if (impl_->redraw()) { ++redraws_; }
  return true;
}

}  // namespace ui
