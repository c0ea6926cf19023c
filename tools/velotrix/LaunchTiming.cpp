/*
 * Measures launch from inside the app's own run loop and prints each time as a line on stdout.
 * claim() notes the time and strips its option, start() prints that time and posts the first
 * watch(), and each watch() inspects the key window's root and posts the next one. claim() has to
 * run before start(), since they share mainNs and stopAtGuide. The process ends inside a watch(),
 * so control does not return to the host.
 */
#include "LaunchTiming.hpp"

#include "App/UserGuideCtr.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace launch_timing {

namespace {

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::shared_ptr<ui::View> findById(const std::shared_ptr<ui::View>& view, const std::string& id) {
  if (view->accessibilityIdentifier() == id) { return view; }
  for (const auto& subview : view->subviews()) {
    if (auto found = findById(subview, id)) { return found; }
  }
  return nullptr;
}

long long mainNs = 0;
bool stopAtGuide = false;

enum class Stage { guide, tab };

// A frame is the key window drawn as the screen would show it.
bool drawFrame(const std::shared_ptr<ui::Window>& window) {
  return ui::WindowRenderer::render(*window) != nullptr;
}

void watch(Stage stage) {
  auto& loop = base::RunLoop::main();
  auto window = ui::Application::sharedApplication()->keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  // The draw comes last, so nothing is rendered until the right root is up; a failed draw leaves
  // the stage as it is and the next turn tries again.
  if (stage == Stage::guide && std::dynamic_pointer_cast<UserGuideCtr>(root) && drawFrame(window)) {
    std::printf("guide %lld\n", nowNs());
    if (stopAtGuide) {
      // _Exit skips the flushing of stdio buffers, so without this the lines could be lost when
      // stdout is a pipe.
      std::fflush(stdout);
      std::_Exit(0);
    }
    if (auto start = std::dynamic_pointer_cast<ui::Control>(findById(root->view(), "start"))) {
      start->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
    }
    stage = Stage::tab;
  } else if (stage == Stage::tab && std::dynamic_pointer_cast<ui::TabBarController>(root) && drawFrame(window)) {
    std::printf("tab %lld\n", nowNs());
    std::fflush(stdout);
    // Measured up to here; the host's own loop would keep running for a window or a script.
    std::_Exit(0);
  }
  // The captured copy of stage carries the progress from turn to turn.
  loop.post([stage] { watch(stage); });  // after whatever the turn queued
}

}  // namespace

bool claim(int& argc, char** argv) {
  mainNs = nowNs();
  if (argc < 2) { return false; }
  if (std::strcmp(argv[1], "--launch-timing=guide") == 0) {
    stopAtGuide = true;
  } else if (std::strcmp(argv[1], "--launch-timing") != 0) {
    return false;
  }
  // Closes the gap: "velotrix --launch-timing --home x" becomes "velotrix --home x", with argc
  // going from 4 to 3.
  for (int i = 1; i + 1 < argc; ++i) { argv[i] = argv[i + 1]; }
  --argc;
  return true;
}

void start() {
  std::printf("main %lld\n", mainNs);
  base::RunLoop::main().post([] { watch(Stage::guide); });
}

}  // namespace launch_timing
