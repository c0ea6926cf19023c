/*
 * Reads the command-line options of a hosted run, then starts the app, feeds it a window, an
 * automation channel or a screenshot request, and yields the exit code. Parsing stores each option
 * in a field; merging the defaults and running are const and only read those fields, so parsing
 * must be complete first. The defaults reach the store only if they are merged before the run,
 * since the run itself does not load them.
 */
#include "tools/velotrix/HostedRun.hpp"

#include "Platform/base/BeforeExit.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "Platform/window/SdlWindowHost.hpp"
#include "tools/velotrix/AppHost.hpp"
#include "tools/velotrix/Automation.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Seconds allowed for reaching idle, on top of the --after delay.
constexpr double kShotTimeout = 60;
constexpr double kWindowSlice = 1.0 / 60;

}  // namespace

// Handles the argument at i and tells the caller whether it was taken, malformed or belongs to
// another parser. For notMine, neither i nor any field has changed.
HostedRun::Parsed HostedRun::parse(int argc, char** argv, int& i, std::string& problem) {
  std::string_view arg = argv[i];
  if (arg == "--window") {
    window = true;
  } else if (arg == "--automation") {
    automation = true;
  } else if (arg == "--mock-time") {
    mockTime = true;
  } else if (arg == "--help" || arg == "-h") {
    help = true;
  } else if (arg == "--defaults" || arg == "--shot" || arg == "--after") {
    if (i + 1 >= argc) {
      problem = "missing value for " + std::string(arg);
      return Parsed::bad;
    }
    // Leaves i on the value, the last argument consumed, just as a plain flag leaves it on itself.
    std::string value = argv[++i];
    if (arg == "--defaults") {
      defaults = value;
    } else if (arg == "--shot") {
      shot = value;
    } else {
      char* end = nullptr;
      after = std::strtod(value.c_str(), &end);
      // Rejects an empty value (nothing converted), trailing text such as "5s" (end stops at the
      // s) and negatives. Writing !(after >= 0) also rejects NaN, which after < 0 would let
      // through.
      if (end == value.c_str() || *end != '\0' || !(after >= 0)) {
        problem = "bad --after";
        return Parsed::bad;
      }
    }
  } else {
    return Parsed::notMine;
  }
  return Parsed::taken;
}

void HostedRun::printHelp() {
  std::printf(
      "usage: velotrix [options]\n"
      "  --home DIR          the app's home (user defaults, caches, documents); VELOTRIX_HOME otherwise\n"
      "  --server HOST:PORT  the product server (a URL works too), e.g. the sandbox's 127.0.0.1:PORT\n"
      "  --position LAT,LON  the device's position\n"
      "  --chat PORT         the chat service over XMPP on 127.0.0.1:PORT (tools/chat-server); in-process otherwise\n"
      "  --start-screen editInfo\n"
      "                      shows the merchant information form right after launch (the app has no entry to it)\n"
      "  --timeout-scale X   multiplies the time-outs of requests to the product server and of pictures\n"
      "  --defaults FILE     merges a JSON object into the user defaults before launch\n"
      "  --window            shows the app in a window (320x568 points at scale 2, smaller on a smaller display);\n"
      "                      headless without a display\n"
      "  --automation        JSON lines on stdin/stdout drive the app (see README.md)\n"
      "  --mock-time         the clock moves only when the automation channel says \"advance\"\n"
      "  --shot FILE         writes a PNG of the screen once the app is idle after launch, then exits\n"
      "                      (unless --window or --automation keep it running)\n"
      "  --after SECONDS     with --shot: wait at least this long first\n"
      "  --help              this text\n");
}

bool HostedRun::mergeDefaults(std::string& problem) const {
  if (!defaults) { return true; }
  std::ifstream in(*defaults, std::ios::binary);
  if (!in) {
    problem = "cannot read " + *defaults;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = base::Value::parseJson(text.str());
  // A valid JSON array or number fails here too, because the merge needs top-level keys.
  if (!parsed.ok() || !parsed.value().isDictionary()) {
    problem = *defaults + " is not a JSON object";
    return false;
  }
  auto& store = base::UserDefaults::standard();
  // Works on top-level keys alone: stored keys that the file does not mention are left as they
  // are.
  for (const auto& key : parsed.value().keys()) { store.setObject(parsed.value()[key], key); }
  if (!store.synchronize()) {
    problem = "cannot write the user defaults";
    return false;
  }
  return true;
}

int HostedRun::run(const std::function<void()>& launch, std::function<bool()> busy) const {
  AppHost host(mockTime);
  // The window, the shots and the scripts see the screen as a person does: keyboard and caret.
  ui::KeyboardPanel::setDrawsInput(true);
  host.addBusySource(std::move(busy));

  // Stays null when no window was asked for or opening failed; the screenshot code below relies on
  // that.
  std::unique_ptr<ui::SdlWindowHost> windowHost;
  if (window) {
    auto screen = ui::Screen::mainScreen()->bounds();
    auto opened = ui::SdlWindowHost::open("velotrix", static_cast<int>(screen.width()),
                                          static_cast<int>(screen.height()), ui::Screen::mainScreen()->scale());
    if (opened.ok()) {
      windowHost = std::move(opened.value());
      // A person at the window hears voices and records with the machine's own devices;
      // under mock time the simulated ones keep the app's clock.
      if (!mockTime) { media::AudioBackend::chooseAtStartup(/*realDevices=*/true); }
      // The callback holds windowHost and host by reference, so both must outlive the loop in
      // host.run().
      host.addPump(
          [&] {
            if (!windowHost->pump()) { host.quit(0); }
          },
          kWindowSlice);
    } else {
      std::fprintf(stderr, "velotrix: %s: running headless\n", opened.error().text.c_str());
    }
  }

  launch();

  std::unique_ptr<Automation> automationChannel;
  if (automation) {
    automationChannel = std::make_unique<Automation>(host);
    automationChannel->startReadingStandardInput();
  }

  int status = 0;
  if (shot) {
    // Tests the window actually opened, not the flag: --window with --shot on a machine without a
    // display still exits after the picture.
    bool keepRunning = automation || windowHost;
    // Under mock time the delay counts as already over, since a timer would not fire until the
    // channel advances the clock.
    auto waited = std::make_shared<bool>(after <= 0 || mockTime);
    if (!*waited) {
      base::RunLoop::main().postDelayed(after, [waited] { *waited = true; });
    }
    // With --after 5 the wait gives up after 65 seconds. The picture is then taken anyway, and the
    // timeout alone leaves status at 0.
    host.waitFor([&host, waited] { return *waited && host.isIdle(); }, after + kShotTimeout,
                 [&, keepRunning](bool idle) {
                   if (!idle) {
                     std::fprintf(stderr, "velotrix: not idle after %g s; shooting anyway\n", after + kShotTimeout);
                   }
                   auto key = ui::Application::sharedApplication()->keyWindow();
                   // Having no key window counts as a failed write.
                   if (!key || !ui::WindowRenderer::writePng(*key, *shot)) {
                     std::fprintf(stderr, "velotrix: could not write %s\n", shot->c_str());
                     status = 1;
                   }
                   if (!keepRunning) { host.quit(status); }
                 });
  }
  int code = host.run();
  // Workers end here, while the app's clock and every static they may use still exist.
  if (!base::stopWorkersBeforeExit()) { std::fprintf(stderr, "velotrix: queue work still running at exit\n"); }
  // A failed picture wins over the loop's code: if the app keeps running and later quits with 0,
  // the result is still 1.
  return status != 0 ? status : code;
}
