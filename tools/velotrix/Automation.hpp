#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/Geometry.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

class AppHost;

namespace ui {
class Driver;
class View;
class Window;
}  // namespace ui

/// The automation channel: one JSON request a line on standard input, one answer a
/// line on standard output with the same "id" and a "value" or an "error" {"error":
/// name, "message": text}. The vocabulary is WebDriver's and phone automation's (find,
/// findAll, tap, longPress, type, clear, swipe, scroll, press, source, screenshot,
/// wait, idle, advance, quit), the stand-ins' outcomes (payment) and a walk's
/// shortcut (pushScene); README.md documents it. A bad line answers an error and the
/// session goes on. Main thread, except the reader thread that only posts lines.
class Automation {
 public:
  using Json = nlohmann::ordered_json;
  using Writer = std::function<void(const std::string& line)>;

  // Answers go to `write` (standard output unless given).
  explicit Automation(AppHost& host, Writer write = {});
  ~Automation();
  Automation(const Automation&) = delete;
  Automation& operator=(const Automation&) = delete;

  // Reads standard input on a thread of its own; end of input quits the app.
  void startReadingStandardInput();
  // Takes one request line (what the reader posts to the main thread). Requests are
  // handled one at a time, in order: one that waits (wait, idle) holds the later ones.
  void handleLine(const std::string& line);

 private:
  struct Failure {
    std::string name;
    std::string message;
  };
  using Answer = std::function<void(const Json& value)>;
  using Fail = std::function<void(const Failure& failure)>;
  // One request in hand: its fields and its one answer (now or later).
  struct Request {
    const Json& args;
    Answer answer;
    Fail fail;
    // Answers true, or the driver's failure under its protocol name.
    void act(const base::Status& status) const;
  };
  // A command is a member that answers its request; commands() names them all.
  using Command = void (Automation::*)(const Request& request);
  static const std::map<std::string, Command, std::less<>>& commands();

  void next();
  void finished();
  void handleRequest(const std::string& line);
  void dispatch(const std::string& command, const Request& request);
  void reply(const Json& id, const Json* value, const Failure* failure);

  std::shared_ptr<ui::Window> keyWindow() const;
  ui::Driver& driver();
  // The element a request names ("element": "e3"), or a failure.
  std::shared_ptr<ui::View> element(const Json& request, Failure& failure);
  // The first view the request's "using" / "value" find (shown ones first); null when none.
  std::shared_ptr<ui::View> locate(const Json& request, Failure& failure, bool all, Json* found);
  Json describe(const std::shared_ptr<ui::View>& view);
  // A driver for the view's own root when that is an alert or sheet; null for the key window's views.
  std::unique_ptr<ui::Driver> driverFor(const std::shared_ptr<ui::View>& view);
  // The request's start point ("x", "y") when it gives one; false (with the failure) when
  // it is malformed.
  bool startPoint(const Json& args, std::optional<ui::Point>& point, Failure& failure);
  // The driver of what takes a touch at a screen point, and the point in its root's
  // coordinates: the newest alert or sheet while one is up, else the key window.
  std::pair<ui::Driver*, ui::Point> rootAt(ui::Point point);

  // The commands, one member each (README.md's table, in its order).
  void find(const Request& request);
  void findAll(const Request& request);
  void tap(const Request& request);
  void longPress(const Request& request);
  void typeText(const Request& request);
  void clear(const Request& request);
  void swipe(const Request& request);
  void scroll(const Request& request);
  void swipeOrScroll(const Request& request, bool scroll);
  void press(const Request& request);
  void source(const Request& request);
  void screenshot(const Request& request);
  void wait(const Request& request);
  void idle(const Request& request);
  void advance(const Request& request);
  void pick(const Request& request);
  void standIn(const Request& request);
  void pushScene(const Request& request);
  void pinch(const Request& request);
  void quit(const Request& request);

  AppHost& host_;
  Writer write_;
  std::unique_ptr<ui::Driver> driver_;
  std::weak_ptr<ui::Window> driverWindow_;
  std::unique_ptr<ui::Driver> modalDriver_;  // for touches at points while an alert is up
  std::map<std::string, std::weak_ptr<ui::View>> elements_;
  int nextElement_ = 1;
  std::deque<std::string> queue_;
  bool inFlight_ = false;
  bool endOfInput_ = false;
  std::shared_ptr<Automation*> aliveToken_;  // the reader's posts hold it weakly
  std::thread reader_;
};
