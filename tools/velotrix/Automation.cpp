/*
 * Takes requests as lines of JSON and drives the app with them as a user would: finding views,
 * touching, typing, waiting and reading the screen. A reader thread only posts lines to the main
 * loop, where they are queued and handled one at a time; a table maps the command to its handler,
 * which answers through the request's callbacks, at once or later from an AppHost waiter.
 * Answering writes one line and frees the channel for the next request. Views found get handles,
 * held weakly, that later requests name, and touches go through a ui::Driver for the window or for
 * the alert on top.
 */
#include "tools/velotrix/Automation.hpp"

#include "AppCore/APPManager.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/geo/MapView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Driver.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/ViewQuery.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "Widgets/UIUtils.hpp"
#include "tools/velotrix/AppHost.hpp"
#include "tools/velotrix/StandIns.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <iostream>

namespace {

using Json = Automation::Json;

constexpr double kDefaultTimeout = 10;
// Also the hang guard that wait uses when only an idle time-out is given. The error texts of wait
// and idle spell out 600, so they change along with this.
constexpr double kMaxTimeout = 600;

// The roots a search covers: the key window, then the alerts and sheets on screen (each
// its own root), newest last.
std::vector<std::shared_ptr<ui::View>> roots(const std::shared_ptr<ui::Window>& window) {
  std::vector<std::shared_ptr<ui::View>> all;
  if (window) { all.push_back(window); }
  for (auto& alert : ui::Application::sharedApplication()->alerts()) { all.push_back(alert); }
  // What a look at the screen would show: the layout pending is done first.
  for (auto& root : all) { root->layoutIfNeeded(); }
  return all;
}

// A view without a superview is its own top, so a view taken off the screen ends in a root that
// isOnScreen does not find among the live ones.
std::shared_ptr<ui::View> topOf(const std::shared_ptr<ui::View>& view) {
  auto top = view;
  while (auto up = top->superview()) { top = up; }
  return top;
}

// Tells only whether the view still hangs in a live tree. A hidden or covered view passes; isShown
// and isCovered answer those questions.
bool isOnScreen(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Window>& window) {
  auto top = topOf(view);
  for (auto& root : roots(window)) {
    if (root == top) { return true; }
  }
  return false;
}

// Requests nest a few levels at most; deeper ones are refused before they are parsed (a
// deep value would be copied and written out recursively).
constexpr int kMaxDepth = 64;

// The newest alert or sheet, which takes every touch while it is up (it is modal).
std::shared_ptr<ui::View> modalRoot() {
  auto alerts = ui::Application::sharedApplication()->alerts();
  return alerts.empty() ? nullptr : std::shared_ptr<ui::View>(alerts.back());
}

// Where a root's own coordinates start on the screen: an alert's frame, the window's origin.
ui::Point screenOrigin(const std::shared_ptr<ui::View>& top) {
  return top ? ui::ViewQuery::screenOrigin(*top) : ui::Point{0, 0};
}

// Whether something lies over the view's centre: an alert or sheet over the window (a
// dimming one covers all of it), or another view of its own tree that takes the touch
// there.
bool isCovered(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Window>& window) {
  auto top = topOf(view);
  const ui::Rect b = view->bounds();
  // The centre is needed twice: in the root's coordinates for the hit test, and in the screen's
  // for comparing with alert frames. A centre at (50, 20) in an alert that starts at (40, 200) is
  // (90, 220) on the screen.
  const ui::Point local = view->convertPointToView(ui::Point{b.midX(), b.midY()}, top.get());
  const ui::Point origin = screenOrigin(top);
  const ui::Point onScreen{local.x + origin.x, local.y + origin.y};
  // For a view in the window every alert lies above it. For a view in an alert only the later ones
  // do, so the flag turns true after the loop has passed that alert, which keeps an alert from
  // covering its own views.
  bool above = top == window;
  for (auto& alert : ui::Application::sharedApplication()->alerts()) {
    if (above && (alert->dimsBackground() || alert->frame().contains(onScreen))) { return true; }
    if (alert == top) { above = true; }
  }
  ui::Event probe;
  auto hit = top->hitTest(local, &probe);
  if (!hit) { return false; }  // nothing takes a touch there: nothing on top either
  // The view counts as free when the touch goes to itself, to something inside it, or to a view
  // that contains it: a label on a button is not covered because the button takes its touches.
  // Only a hit on another branch of the tree covers it.
  return hit != view && !hit->isDescendantOfView(view.get()) && !view->isDescendantOfView(hit.get());
}

// Marks the nodes of a source tree whose views lie under something else as not visible,
// as find does: the tree and the views match child for child.
void markCovered(Json& node, const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Window>& window) {
  // Nodes already marked not visible skip the hit test, and this never turns a node visible again.
  if (node.value("visible", false) && isCovered(view, window)) { node["visible"] = false; }
  if (!node.contains("children")) { return; }
  auto& children = node["children"];
  const auto& subviews = view->subviews();
  // Pairs nodes and subviews by index and stops at the shorter list, so the tree must have been
  // made from the same views with no change in between.
  for (size_t i = 0; i < subviews.size() && i < children.size(); ++i) { markCovered(children[i], subviews[i], window); }
}

// Moves the frames of a source tree by `origin`; `hidden` marks every node not visible.
void placeOnScreen(Json& node, ui::Point origin, bool hidden) {
  if (node.contains("frame") && node["frame"].is_array() && node["frame"].size() == 4) {
    // A frame is x, y, width, height, and only the first two move. A child gets the same shift as
    // its parent, not a sum of shifts, since its frame is measured from the root too.
    node["frame"][0] = node["frame"][0].get<double>() + origin.x;
    node["frame"][1] = node["frame"][1].get<double>() + origin.y;
  }
  if (hidden && node.contains("visible")) { node["visible"] = false; }
  if (node.contains("children")) {
    for (auto& child : node["children"]) { placeOnScreen(child, origin, hidden); }
  }
}

// A missing field, one that is not text and an unknown word all give nullopt; the words are
// matched in lower case only.
std::optional<unsigned> direction(const Json& request) {
  auto it = request.find("direction");
  if (it == request.end() || !it->is_string()) { return std::nullopt; }
  std::string d = *it;
  if (d == "up") { return ui::SwipeGestureRecognizer::kDirectionUp; }
  if (d == "down") { return ui::SwipeGestureRecognizer::kDirectionDown; }
  if (d == "left") { return ui::SwipeGestureRecognizer::kDirectionLeft; }
  if (d == "right") { return ui::SwipeGestureRecognizer::kDirectionRight; }
  return std::nullopt;
}

unsigned opposite(unsigned d) {
  using S = ui::SwipeGestureRecognizer;
  if (d == S::kDirectionUp) { return S::kDirectionDown; }
  if (d == S::kDirectionDown) { return S::kDirectionUp; }
  if (d == S::kDirectionLeft) { return S::kDirectionRight; }
  return S::kDirectionLeft;
}

// A number field, or `fallback` when absent; nullopt when present but not a number in range.
std::optional<double> number(const Json& request, const char* key, double fallback, double min, double max) {
  auto it = request.find(key);
  // The fallback is returned without a range check. Callers use that: a fallback of -1 with a
  // minimum of 0 means "not given", as no value sent by the client can produce it.
  if (it == request.end()) { return fallback; }
  if (!it->is_number()) { return std::nullopt; }
  double v = it->get<double>();
  // Written as a negated test so that NaN, for which both comparisons are false, is refused as
  // well.
  if (!(v >= min && v <= max)) { return std::nullopt; }
  return v;
}

}  // namespace

Automation::Automation(AppHost& host, Writer write)
    : host_(host), write_(std::move(write)), aliveToken_(std::make_shared<Automation*>(this)) {
  // Without a writer the answers go to standard output, flushed line by line, as a client that
  // waits for an answer before its next request would otherwise wait on a buffer.
  if (!write_) {
    write_ = [](const std::string& line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
}

Automation::~Automation() {
  // The reader blocks in a read of standard input; it only posts, and its posts find the
  // channel gone through the weak pointer, so it is left to end with the process.
  if (reader_.joinable()) { reader_.detach(); }
}

void Automation::startReadingStandardInput() {
  reader_ = std::thread([weak = std::weak_ptr<Automation*>(aliveToken_)] {
    std::string line;
    while (std::getline(std::cin, line)) {
      // The line is captured by copy because the loop reuses its buffer for the next read. The
      // weak pointer is locked on the main thread, where the channel lives, so a line that arrives
      // after its end is dropped.
      base::RunLoop::main().postFromAnyThread([weak, line] {
        if (auto self = weak.lock()) { (*self)->handleLine(line); }
      });
    }
    // Posted after the last line, so end of input is noted behind the requests already read. If
    // one is still in flight, next() returns here and the quit comes when that request has
    // finished.
    base::RunLoop::main().postFromAnyThread([weak] {
      if (auto self = weak.lock()) {
        (*self)->endOfInput_ = true;
        (*self)->next();
      }
    });
  });
}

void Automation::reply(const Json& id, const Json* value, const Failure* failure) {
  Json out;
  out["id"] = id;
  if (failure) {
    out["error"] = Json{{"error", failure->name}, {"message", failure->message}};
  } else {
    // A reply carries either "error" or "value", never both; a null value pointer is written as
    // JSON null.
    out["value"] = value ? *value : Json();
  }
  // View texts and echoed input may hold bytes that are not valid UTF-8. The replace handler
  // writes a substitute character for them, where the default would throw and leave the request
  // unanswered.
  write_(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Automation::handleLine(const std::string& line) {
  queue_.push_back(line);  // a blank line too: it is answered as a line that is no request
  // While a request is in flight the line just waits in the queue; finished() sees to it that it
  // is taken up.
  if (!inFlight_) { next(); }
}

void Automation::next() {
  if (inFlight_) { return; }
  if (queue_.empty()) {
    if (endOfInput_) { host_.quit(0); }  // after the last request is answered
    return;
  }
  std::string line = std::move(queue_.front());
  queue_.pop_front();
  // Set before the request is handled, since most handlers answer before they return and
  // finished() clears the flag from inside this call.
  inFlight_ = true;
  handleRequest(line);
}

void Automation::finished() {
  // Cleared at once although next() runs later. If a new line comes in between, handleLine starts
  // the oldest queued request itself, and the posted next() finds the flag set and returns, so the
  // order holds.
  inFlight_ = false;
  // On a later turn: the answer may come from inside a waiter or a gesture.
  base::RunLoop::main().post([weak = std::weak_ptr<Automation*>(aliveToken_)] {
    if (auto self = weak.lock()) { (*self)->next(); }
  });
}

void Automation::handleRequest(const std::string& line) {
  // Measured on the raw text, before a tree exists. This refusal and the one for a line that is
  // not an object carry a null id, as none has been read yet.
  if (base::jsonNestsDeeperThan(line, kMaxDepth)) {
    Failure f{"invalid argument", fmt::format("the request nests deeper than {} levels", kMaxDepth)};
    reply(nullptr, nullptr, &f);
    finished();
    return;
  }
  Json request = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object()) {
    Failure f{"invalid argument", "the line is not a JSON object"};
    reply(nullptr, nullptr, &f);
    finished();
    return;
  }
  // The id is echoed as it came, whatever its JSON type; a request without one is answered with
  // null.
  Json id = request.contains("id") ? request["id"] : Json();
  auto command = request.find("command");
  if (command == request.end() || !command->is_string()) {
    Failure f{"invalid argument", "the request has no \"command\" text"};
    reply(id, nullptr, &f);
    finished();
    return;
  }
  // Each request is answered exactly once, now or later (wait, idle).
  auto answered = std::make_shared<bool>(false);
  // Both callbacks share one flag, so whichever is called first wins and a later call to either
  // does nothing. Without it a second call would write a second line and run finished() for a
  // request that is already over.
  Answer answer = [this, id, answered](const Json& value) {
    if (*answered) { return; }
    *answered = true;
    reply(id, &value, nullptr);
    finished();
  };
  Fail fail = [this, id, answered](const Failure& failure) {
    if (*answered) { return; }
    *answered = true;
    reply(id, nullptr, &failure);
    finished();
  };
  dispatch(command->get<std::string>(), Request{request, answer, fail});
}

std::shared_ptr<ui::Window> Automation::keyWindow() const {
  return ui::Application::sharedApplication()->keyWindow();
}

ui::Driver& Automation::driver() {
  auto window = keyWindow();
  // Rebuilt when the key window is another one, as a driver is tied to its root. The hold hook
  // makes a pressed finger last through the host, which moves the mock clock or lets real time
  // pass.
  if (!driver_ || driverWindow_.lock() != window) {
    driver_ = std::make_unique<ui::Driver>(window);
    driver_->setHold([this](double seconds) { host_.hold(seconds); });
    driverWindow_ = window;
  }
  return *driver_;
}

Json Automation::describe(const std::shared_ptr<ui::View>& view) {
  std::string handle;
  // A view seen before keeps its handle, so finding it twice gives the same name. Entries whose
  // view is gone stay in the map, which is how element() can tell a stale handle from one that was
  // never given out.
  for (auto& [key, weak] : elements_) {
    if (weak.lock() == view) { handle = key; }
  }
  if (handle.empty()) {
    handle = fmt::format("e{}", nextElement_++);
    elements_[handle] = view;
  }
  Json out = Json::parse(ui::ViewQuery::describe(*view, nullptr).toJson(), nullptr, false);
  // An alert's or sheet's views are placed in its own coordinates: the screen's are wanted.
  placeOnScreen(out, screenOrigin(topOf(view)), /*hidden=*/false);
  if (out.value("visible", false) && isCovered(view, keyWindow())) { out["visible"] = false; }
  out["element"] = handle;
  return out;
}

std::shared_ptr<ui::View> Automation::element(const Json& request, Failure& failure) {
  auto it = request.find("element");
  if (it == request.end() || !it->is_string()) {
    failure = {"invalid argument", "the request has no \"element\""};
    return nullptr;
  }
  auto found = elements_.find(it->get<std::string>());
  if (found == elements_.end()) {
    failure = {"no such element", fmt::format("no element {} was found in this session", it->get<std::string>())};
    return nullptr;
  }
  auto view = found->second.lock();
  // A view can outlive its place on the screen when something else still owns it, so being alive
  // is not enough: it must also hang under a current root.
  if (!view || !isOnScreen(view, keyWindow())) {
    failure = {"stale element reference", fmt::format("element {} is no longer on screen", found->first)};
    return nullptr;
  }
  return view;
}

// Gives the first match, shown views ahead of the rest, or null with the failure filled in. With
// `all` it also describes every match into `found`; without it `found` is left alone.
std::shared_ptr<ui::View> Automation::locate(const Json& request, Failure& failure, bool all, Json* found) {
  auto by = request.find("using");
  auto value = request.find("value");
  if (by == request.end() || !by->is_string() || value == request.end() || !value->is_string()) {
    failure = {"invalid argument", "give \"using\" (\"id\", \"text\" or \"class\") and a \"value\" text"};
    return nullptr;
  }
  std::string strategy = *by;
  std::string wanted = *value;
  std::function<bool(const ui::View&)> match;
  if (strategy == "id" || strategy == "accessibility id") {
    // An empty value matches nothing; otherwise it would match each view that has no identifier.
    // The text strategy has the same guard.
    match = [wanted](const ui::View& v) { return !wanted.empty() && v.accessibilityIdentifier() == wanted; };
  } else if (strategy == "text") {
    match = [wanted](const ui::View& v) { return !wanted.empty() && ui::ViewQuery::textOf(v) == wanted; };
  } else if (strategy == "class" || strategy == "class name") {
    match = [wanted](const ui::View& v) { return v.isKindOfClass(wanted); };
  } else {
    failure = {"invalid argument", fmt::format("unknown locator strategy \"{}\"", strategy)};
    return nullptr;
  }
  std::vector<std::shared_ptr<ui::View>> matches;
  for (auto& root : roots(keyWindow())) {
    auto some = ui::ViewQuery::findAll(root, match);
    matches.insert(matches.end(), some.begin(), some.end());
  }
  // Shown ones first, in tree order.
  std::stable_partition(matches.begin(), matches.end(), [](auto& v) { return ui::ViewQuery::isShown(*v); });
  if (all) {
    *found = Json::array();
    for (auto& v : matches) { found->push_back(describe(v)); }
  }
  // Comes after the list is filled, so findAll gets an empty list together with this failure and
  // can ignore it.
  if (matches.empty()) {
    failure = {"no such element", fmt::format("nothing on screen has {} \"{}\"", strategy, wanted)};
    return nullptr;
  }
  return matches.front();
}

const std::map<std::string, Automation::Command, std::less<>>& Automation::commands() {
  static const std::map<std::string, Command, std::less<>> table{
      {"find", &Automation::find},
      {"findAll", &Automation::findAll},
      {"tap", &Automation::tap},
      {"longPress", &Automation::longPress},
      {"type", &Automation::typeText},
      {"clear", &Automation::clear},
      {"swipe", &Automation::swipe},
      {"scroll", &Automation::scroll},
      {"press", &Automation::press},
      {"source", &Automation::source},
      {"screenshot", &Automation::screenshot},
      {"wait", &Automation::wait},
      {"idle", &Automation::idle},
      {"advance", &Automation::advance},
      {"pick", &Automation::pick},
      {"pinch", &Automation::pinch},
      // The stand-ins' screens and the phone's system (tools/velotrix/StandIns).
      {"payment", &Automation::standIn},
      {"socialLogin", &Automation::standIn},
      {"background", &Automation::standIn},
      {"foreground", &Automation::standIn},
      {"notifications", &Automation::standIn},
      {"pushScene", &Automation::pushScene},
      {"quit", &Automation::quit},
  };
  return table;
}

void Automation::dispatch(const std::string& command, const Request& request) {
  auto found = commands().find(command);
  if (found == commands().end()) {
    return request.fail({"unknown command", fmt::format("no command \"{}\"", command)});
  }
  (this->*found->second)(request);
}

void Automation::Request::act(const base::Status& status) const {
  if (status.ok()) {
    answer(true);
  } else {
    // Any driver error other than a missing element is reported as "element not interactable",
    // with the driver's own text as the message.
    fail({status.error().code == ui::Driver::kNoSuchElement ? "no such element" : "element not interactable",
          status.error().text});
  }
}

// Null means the view is in the key window and the cached driver() serves. For a view in an alert
// a driver is made for that root, and the caller holds it for the length of the gesture.
std::unique_ptr<ui::Driver> Automation::driverFor(const std::shared_ptr<ui::View>& view) {
  auto top = topOf(view);
  if (top == keyWindow()) { return nullptr; }
  auto d = std::make_unique<ui::Driver>(top);
  d->setHold([this](double seconds) { host_.hold(seconds); });
  return d;
}

void Automation::find(const Request& request) {
  Failure failure;
  Json unused;
  if (auto view = locate(request.args, failure, /*all=*/false, &unused)) { return request.answer(describe(view)); }
  request.fail(failure);
}

void Automation::findAll(const Request& request) {
  Failure failure;
  Json list;
  locate(request.args, failure, /*all=*/true, &list);
  // Finding nothing is a valid answer here, the empty list. Only a malformed locator fails.
  if (failure.name == "invalid argument") { return request.fail(failure); }
  request.answer(list);
}

void Automation::tap(const Request& request) {
  const Json& args = request.args;
  if (args.contains("x") || args.contains("y")) {
    auto x = number(args, "x", -1, -1e6, 1e6), y = number(args, "y", -1, -1e6, 1e6);
    // The fallback of -1 lies inside the allowed range, so a missing coordinate would pass as a
    // number; the contains() tests catch it.
    if (!x || !y || !args.contains("x") || !args.contains("y")) {
      return request.fail({"invalid argument", "a point needs numbers \"x\" and \"y\""});
    }
    // The keyboard lies over the window (and over an alert that types with it).
    if (ui::KeyboardPanel::takesTouchAt(ui::Point{*x, *y})) { return request.act(driver().pressKeyAt({*x, *y})); }
    auto [target, at] = rootAt(ui::Point{*x, *y});
    if (!target) { return request.fail({"no such element", "no window on screen"}); }
    return request.act(target->tapAt(at));
  }
  Failure failure;
  auto view = element(args, failure);
  if (!view) { return request.fail(failure); }
  auto own = driverFor(view);
  request.act((own ? *own : driver()).tap(view));
}

void Automation::longPress(const Request& request) {
  auto seconds = number(request.args, "seconds", 0.6, 0, 10);
  if (!seconds) { return request.fail({"invalid argument", "\"seconds\" must be a number from 0 to 10"}); }
  Failure failure;
  std::optional<ui::Point> point;
  // Leaves `point` empty when no coordinate was given, and the press then goes to the request's
  // element further down.
  if (!startPoint(request.args, point, failure)) { return request.fail(failure); }
  if (point) {
    auto [target, at] = rootAt(*point);
    if (!target) { return request.fail({"no such element", "no window on screen"}); }
    // Checked before the hold, so a press that nothing takes fails at once and does not spend its
    // seconds first.
    if (!target->touchDown(at)) {
      return request.fail(
          {"element not interactable", fmt::format("nothing takes a touch at ({}, {})", point->x, point->y)});
    }
    // The loop runs while the finger is down, so a recognizer waiting for the press to last gets
    // its time; under mock time the clock moves by the same amount.
    host_.hold(*seconds);
    target->touchUp(at);
    return request.answer(true);
  }
  auto view = element(request.args, failure);
  if (!view) { return request.fail(failure); }
  auto own = driverFor(view);
  request.act((own ? *own : driver()).longPress(view, *seconds));
}

void Automation::typeText(const Request& request) {
  if (request.args.contains("element")) {
    Failure failure;
    auto view = element(request.args, failure);
    if (!view) { return request.fail(failure); }
    auto own = driverFor(view);                       // an alert's field is tapped on the alert
    auto tapped = (own ? *own : driver()).tap(view);  // focus it first, as a finger would
    // Typing after a failed tap would go to whatever field had the focus before, so the tap's
    // error ends the command.
    if (!tapped.ok()) { return request.act(tapped); }
  }
  auto text = request.args.find("text");
  if (text == request.args.end() || !text->is_string()) {
    return request.fail({"invalid argument", "give the \"text\" to type"});
  }
  request.act(driver().type(text->get<std::string>()));
}

void Automation::clear(const Request& request) {
  // The element is optional: without it nothing is tapped and the clearing applies to the field
  // that is already being edited.
  if (request.args.contains("element")) {
    Failure failure;
    auto view = element(request.args, failure);
    if (!view) { return request.fail(failure); }
    auto own = driverFor(view);
    auto tapped = (own ? *own : driver()).tap(view);
    if (!tapped.ok()) { return request.act(tapped); }
  }
  request.act(driver().clear());
}

void Automation::swipe(const Request& request) {
  swipeOrScroll(request, /*scroll=*/false);
}

void Automation::scroll(const Request& request) {
  swipeOrScroll(request, /*scroll=*/true);
}

void Automation::swipeOrScroll(const Request& request, bool scroll) {
  auto d = direction(request.args);
  if (!d) { return request.fail({"invalid argument", "\"direction\" is one of up, down, left, right"}); }
  // Taken from the direction asked for, before any reversal. That is enough to choose height or
  // width, since opposite() stays on the same axis.
  const bool vertical = *d & (ui::SwipeGestureRecognizer::kDirectionUp | ui::SwipeGestureRecognizer::kDirectionDown);
  Failure failure;
  std::optional<ui::Point> point;
  if (!startPoint(request.args, point, failure)) { return request.fail(failure); }
  if (point) {
    auto [target, at] = rootAt(*point);
    if (!target) { return request.fail({"no such element", "no window on screen"}); }
    const ui::Rect b = target->root()->bounds();
    // By default the finger travels 0.6 of the root's size along the axis: 300 points on a root
    // 500 high. A distance that is given must be between 1 and 10000.
    auto distance = number(request.args, "distance", (vertical ? b.height() : b.width()) * 0.6, 1, 10000);
    if (!distance) { return request.fail({"invalid argument", "\"distance\" must be a number of points"}); }
    // A swipe names the finger's way, a scroll the content wanted. Scrolling down by 300 from y =
    // 400 moves the finger up, with dy = -300 and moves to 340, 280, 220, 160 and 100.
    const unsigned way = scroll ? opposite(*d) : *d;
    const double dx = way == ui::SwipeGestureRecognizer::kDirectionRight  ? *distance
                      : way == ui::SwipeGestureRecognizer::kDirectionLeft ? -*distance
                                                                          : 0;
    const double dy = way == ui::SwipeGestureRecognizer::kDirectionDown ? *distance
                      : way == ui::SwipeGestureRecognizer::kDirectionUp ? -*distance
                                                                        : 0;
    if (!target->touchDown(at)) {
      return request.fail(
          {"element not interactable", fmt::format("nothing takes a touch at ({}, {})", point->x, point->y)});
    }
    constexpr int kSteps = 5;
    // Goes in steps because a drag is a run of moves, not one jump. Counting from 1 to kSteps puts
    // the last step exactly on the end point.
    for (int i = 1; i <= kSteps; ++i) { target->touchMove(ui::Point{at.x + dx * i / kSteps, at.y + dy * i / kSteps}); }
    // The finger rests before it lifts, as the driver's own swipe does.
    target->touchMove(ui::Point{at.x + dx, at.y + dy});
    target->touchUp(ui::Point{at.x + dx, at.y + dy});
    return request.answer(true);
  }
  std::shared_ptr<ui::View> view = keyWindow();
  if (request.args.contains("element")) {
    view = element(request.args, failure);
    if (!view) { return request.fail(failure); }
  }
  if (!view) { return request.fail({"no such element", "no window on screen"}); }
  // Scrolling down shows what is below: the finger moves up. By default the finger
  // travels most of the view, as far as paging a pager takes.
  double size = vertical ? view->bounds().height() : view->bounds().width();
  auto distance = number(request.args, "distance", size * 0.6, 1, 10000);
  if (!distance) { return request.fail({"invalid argument", "\"distance\" must be a number of points"}); }
  auto own = driverFor(view);
  request.act((own ? *own : driver()).swipe(view, scroll ? opposite(*d) : *d, *distance));
}

void Automation::press(const Request& request) {
  auto title = request.args.find("title");
  if (title == request.args.end() || !title->is_string()) {
    return request.fail({"invalid argument", "give the button's \"title\""});
  }
  request.act(driver().pressAlertButton(title->get<std::string>()));
}

void Automation::source(const Request& request) {
  Json tree = Json::array();
  auto window = keyWindow();
  bool dimmed = false;
  for (auto& alert : ui::Application::sharedApplication()->alerts()) { dimmed = dimmed || alert->dimsBackground(); }
  for (auto& root : roots(window)) {
    Json node = Json::parse(ui::ViewQuery::source(*root).toJson(), nullptr, false);
    // A dimming alert covers the whole window, so all of the window's nodes are marked first.
    // markCovered then skips them and spends its hit tests only on nodes still visible.
    placeOnScreen(node, screenOrigin(root), /*hidden=*/dimmed && root == window);
    markCovered(node, root, window);
    tree.push_back(std::move(node));
  }
  request.answer(tree);
}

void Automation::screenshot(const Request& request) {
  auto path = request.args.find("path");
  if (path == request.args.end() || !path->is_string() || path->get<std::string>().empty()) {
    return request.fail({"invalid argument", "give the PNG's \"path\""});
  }
  auto window = keyWindow();
  if (!window) { return request.fail({"no such element", "no window on screen"}); }
  auto image = ui::WindowRenderer::render(*window);
  // A render that gives no image and a file that cannot be written get the same answer. The size
  // reported below is in pixels, not in the points that touches and frames use.
  if (!image || !image->writePngFile(path->get<std::string>())) {
    return request.fail({"unable to capture screen", fmt::format("could not write {}", path->get<std::string>())});
  }
  request.answer(Json{{"path", *path}, {"width", image->pixelWidth()}, {"height", image->pixelHeight()}});
}

void Automation::wait(const Request& request) {
  // With an idle time-out, the plain one only guards against a hang.
  auto idleTimeout = number(request.args, "idleTimeout", -1, 0, kMaxTimeout);
  if (!idleTimeout) { return request.fail({"invalid argument", "\"idleTimeout\" must be seconds from 0 to 600"}); }
  // *idleTimeout is -1 when not given, so the sign tells the two kinds of wait apart. With an idle
  // time-out the plain one defaults to 600 seconds as a hang guard, otherwise to 10.
  auto timeout = number(request.args, "timeout", *idleTimeout >= 0 ? kMaxTimeout : kDefaultTimeout, 0, kMaxTimeout);
  if (!timeout) { return request.fail({"invalid argument", "\"timeout\" must be seconds from 0 to 600"}); }
  // A copy, because the callbacks run on later turns of the loop, when the request this refers to
  // is gone.
  Json probe = request.args;
  Json ignored;
  Failure bad;
  // Tried once up front so that a malformed locator fails now. The condition could never hold for
  // it, and the client would get a time-out instead of the reason. Finding nothing yet is the
  // normal case and goes on to wait.
  if (!locate(probe, bad, false, &ignored) && bad.name == "invalid argument") { return request.fail(bad); }
  // [this]: the waiter is the host's, which the channel outlives.
  auto shown = [this, probe] {
    Json none;
    Failure f;
    auto v = locate(probe, f, false, &none);
    return v && ui::ViewQuery::isShown(*v);
  };
  const std::string within =
      *idleTimeout >= 0 ? fmt::format("{} s of idle time", *idleTimeout) : fmt::format("{} s", *timeout);
  auto done = [this, probe, answer = request.answer, fail = request.fail, within](bool ok) {
    if (!ok) {
      return fail({"timeout", fmt::format("nothing showed {} \"{}\" within {}", probe.value("using", ""),
                                          probe.value("value", ""), within)});
    }
    Json none;
    Failure f;
    // Searched for again because the condition reported only true or false. If the view has gone
    // by now, the client gets the search's failure, not a description.
    auto v = locate(probe, f, false, &none);
    if (v) {
      answer(describe(v));
    } else {
      fail(f);
    }
  };
  if (*idleTimeout >= 0) {
    host_.waitWhileWorking(shown, *idleTimeout, *timeout, std::move(done));
  } else {
    host_.waitFor(shown, *timeout, std::move(done));
  }
}

void Automation::idle(const Request& request) {
  auto timeout = number(request.args, "timeout", kDefaultTimeout, 0, kMaxTimeout);
  if (!timeout) { return request.fail({"invalid argument", "\"timeout\" must be seconds from 0 to 600"}); }
  // Idleness itself is the condition. The request stays in flight until then, so the requests
  // behind it start only once the app is quiet or the time is up.
  host_.waitFor([this] { return host_.isIdle(); }, *timeout,
                [answer = request.answer, fail = request.fail, timeout](bool ok) {
                  if (ok) {
                    answer(true);
                  } else {
                    fail({"timeout", fmt::format("the app was still busy after {} s", *timeout)});
                  }
                });
}

void Automation::advance(const Request& request) {
  // AppHost::advance does nothing under real time, and answering true would tell the client that
  // time had moved.
  if (!host_.isMockTime()) { return request.fail({"unsupported operation", "advance needs --mock-time"}); }
  auto seconds = number(request.args, "seconds", -1, 0, 86400);
  if (!seconds || !request.args.contains("seconds")) {
    return request.fail({"invalid argument", "\"seconds\" must be a number from 0 to 86400"});
  }
  // What falls due in the span runs inside this call, so the answer is sent after its effects.
  host_.advance(*seconds);
  request.answer(true);
}

void Automation::pick(const Request& request) {
  auto path = request.args.find("path");
  if (path == request.args.end() || !path->is_string() || path->get<std::string>().empty()) {
    return request.fail({"invalid argument", "give the picture's \"path\""});
  }
  // The open picker is the last one presented over the window's root.
  std::shared_ptr<ui::ImagePicker> picker;
  auto window = keyWindow();
  std::shared_ptr<ui::ViewController> shown = window ? window->rootViewController() : nullptr;
  for (; shown; shown = shown->presentedViewController()) {
    // Keeps going after a hit, so with several pickers in the chain the last one presented is
    // used.
    if (auto found = std::dynamic_pointer_cast<ui::ImagePicker>(shown)) { picker = found; }
  }
  if (!picker) { return request.fail({"no such element", "no image picker is open"}); }
  auto image = ui::Image::fromFile(path->get<std::string>());
  if (!image.ok()) {
    return request.fail(
        {"invalid argument", fmt::format("cannot use {}: {}", path->get<std::string>(), image.error().text)});
  }
  picker->pickImageForTesting(image.value());  // as if the user had taken this picture
  request.answer(true);
}

void Automation::standIn(const Request& request) {
  auto outcome = stand_ins::handle(request.args.value("command", ""), request.args);
  if (!outcome) { return request.fail({"unknown command", "not a stand-in's command"}); }
  if (!outcome->error.empty()) { return request.fail({outcome->error, outcome->message}); }
  request.answer(outcome->value);
}

void Automation::pushScene(const Request& request) {
  // A walk's shortcut to a screen whose way in is not there yet: the scene, given its
  // messages in order, pushed on the selected tab's navigation controller.
  const Json& args = request.args;
  auto storyboard = args.find("storyboard");
  auto identifier = args.find("identifier");
  if (storyboard == args.end() || !storyboard->is_string() || identifier == args.end() || !identifier->is_string()) {
    return request.fail({"invalid argument", "give the scene's \"storyboard\" and \"identifier\""});
  }
  auto messages = args.find("messages");
  if (messages != args.end() && !messages->is_array()) {
    return request.fail({"invalid argument", "\"messages\" is a list of {\"name\", \"value\"}"});
  }
  auto screen =
      ui::SceneRegistry::instantiateViewController(storyboard->get<std::string>(), identifier->get<std::string>());
  if (!screen) { return request.fail({"no such element", "no such scene"}); }
  if (messages != args.end()) {
    for (const auto& message : *messages) {
      if (!message.is_object() || !message.contains("name") || !message["name"].is_string()) {
        return request.fail({"invalid argument", "each message needs a \"name\""});
      }
      const std::string name = message["name"];
      // Asked before perform(), so a misspelt message name is reported to the client. Messages run
      // in list order, and a bad one ends the command before the push, so a half-prepared screen
      // is never shown.
      if (!screen->answers(name)) {
        return request.fail({"invalid argument", fmt::format("the scene does not answer {}", name)});
      }
      // The two JSON types are bridged by writing the value out and parsing it again. A message
      // without "value" is performed with a default base::Value.
      auto value = message.contains("value") ? base::Value::parseJson(message["value"].dump())
                                             : base::Result<base::Value>(base::Value());
      if (!value.ok()) { return request.fail({"invalid argument", value.error().text}); }
      screen->perform(name, value.value());
    }
  }
  auto nav = UIUtils::currentNavCtr();
  if (!nav) { return request.fail({"no such element", "no tab with a navigation controller is shown"}); }
  // Set before the push, which is when the flag is read.
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, /*animated=*/true);
  request.answer(true);
}

void Automation::quit(const Request& request) {
  // Answered first, so the client has its line before the host is told to stop.
  request.answer(true);
  host_.quit(0);
}

bool Automation::startPoint(const Json& args, std::optional<ui::Point>& point, Failure& failure) {
  // True with `point` left empty means that no start point was given, and the caller goes on to
  // the element. A point together with an element is refused below, as only one of them can be the
  // start.
  if (!args.contains("x") && !args.contains("y")) { return true; }
  auto x = number(args, "x", -1, -1e6, 1e6), y = number(args, "y", -1, -1e6, 1e6);
  if (!x || !y || !args.contains("x") || !args.contains("y") || args.contains("element")) {
    failure = {"invalid argument", "a start point needs numbers \"x\" and \"y\" (and no \"element\")"};
    return false;
  }
  point = ui::Point{*x, *y};
  return true;
}

std::pair<ui::Driver*, ui::Point> Automation::rootAt(ui::Point point) {
  // While an alert or sheet is up it takes every touch (it is modal).
  if (auto modal = modalRoot()) {
    // The driver is kept while the same alert stays newest and replaced when another one takes its
    // place. The caller gets a bare pointer that the channel owns, to be used for one gesture and
    // not stored.
    if (!modalDriver_ || modalDriver_->root() != modal) {
      modalDriver_ = std::make_unique<ui::Driver>(modal);
      modalDriver_->setHold([this](double seconds) { host_.hold(seconds); });
    }
    // The driver works in the alert's own coordinates: the screen point (90, 220) on an alert at
    // (40, 200) becomes (50, 20).
    return {modalDriver_.get(), ui::Point{point.x - modal->frame().x(), point.y - modal->frame().y()}};
  }
  if (!keyWindow()) { return {nullptr, point}; }
  return {&driver(), point};
}

void Automation::pinch(const Request& request) {
  auto scale = number(request.args, "scale", -1, 0.01, 100);
  // -1 lies below the minimum but is returned as the fallback, so a missing "scale" must be caught
  // by contains().
  if (!scale || !request.args.contains("scale")) {
    return request.fail({"invalid argument", "\"scale\" is a number from 0.01 to 100 (above 1 zooms in)"});
  }
  Failure failure;
  std::optional<ui::Point> point;
  if (!startPoint(request.args, point, failure)) { return request.fail(failure); }
  std::shared_ptr<ui::View> view;
  if (point) {
    auto window = keyWindow();
    if (!window || modalRoot()) { return request.fail({"element not interactable", "an alert or sheet is up"}); }
    window->layoutIfNeeded();
    // The front-most shown view that zooms and holds the point: the fingers land on it
    // whatever small view (a pin, a button) lies between them.
    auto zooming = ui::ViewQuery::findAll(window, [](const ui::View& v) {
      auto* scroll = dynamic_cast<const ui::ScrollView*>(&v);
      return ui::ViewQuery::isShown(v) && (dynamic_cast<const geo::MapView*>(&v) ||
                                           (scroll && scroll->maximumZoomScale() > scroll->minimumZoomScale()));
    });
    for (auto& v : zooming) {
      // Later matches overwrite earlier ones, so the last zooming view in tree order that holds
      // the point wins. If none holds it, the view stays null and the command ends in the failure
      // at the bottom.
      if (ui::ViewQuery::frameInRoot(*v, nullptr).contains(*point)) { view = v; }
    }
  } else {
    view = element(request.args, failure);
    if (!view) { return request.fail(failure); }
  }
  // Two fingers zoom what zooms under them: a map, or a scroll view with a view to zoom.
  for (auto v = view; v; v = v->superview()) {
    if (auto map = std::dynamic_pointer_cast<geo::MapView>(v)) {
      auto region = map->region();
      // Zooming in shows a smaller part of the map, hence the division: scale 2 turns a span of
      // 0.02 degrees into 0.01. The centre stays where it is, even when a start point was given.
      region.span.latitudeDelta /= *scale;
      region.span.longitudeDelta /= *scale;
      map->setRegion(region, /*animated=*/false);
      base::RunLoop::main().runUntilIdle();
      // Read back after the loop has run out of work, so the answer holds the region the map
      // really has, which may differ from the one asked for.
      const auto now = map->region();
      return request.answer(Json{{"latitude", now.center.latitude},
                                 {"longitude", now.center.longitude},
                                 {"latitudeDelta", now.span.latitudeDelta},
                                 {"longitudeDelta", now.span.longitudeDelta}});
    }
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
    if (scroll && scroll->maximumZoomScale() > scroll->minimumZoomScale()) {
      scroll->pinchToZoomScale(
          std::clamp(scroll->zoomScale() * *scale, scroll->minimumZoomScale(), scroll->maximumZoomScale()));
      base::RunLoop::main().runUntilIdle();
      return request.answer(Json{{"zoomScale", scroll->zoomScale()}});
    }
  }
  request.fail({"element not interactable", "nothing there zooms with two fingers"});
}
