#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/Geometry.hpp"

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

/// What a native script handler leaves on its page: a drawing over the page's area and
/// a short text saying what it shows (for automation and accessibility).
struct WebScriptDrawing {
  std::string text;
  // Draws in the page's bounds (origin top left, `size` in points) at render time.
  std::function<void(cairo_t* cr, Size size)> draw;
};

/// Native stand-ins for script functions of pages the app ships in its resources: the
/// web view runs no script, so a page such as a chart gets a handler registered under
/// the page's path inside the resources ("line.html") and the function's name ("load").
/// On such a page a script "name(ARGS);" has ARGS read as one JSON array ("[ARGS]") and
/// handed to the handler; what it answers is drawn in the page's area (WebView). ARGS
/// that are not JSON, or a handler that answers nothing, draw nothing and are logged.
/// Registering again under the same names replaces the handler. Main thread only.
class WebScriptHandlers {
 public:
  // Nothing when the arguments make no drawing.
  using Handler = std::function<std::optional<WebScriptDrawing>(const base::Value& arguments)>;

  WebScriptHandlers() = delete;

  static void registerHandler(std::string page, std::string function, Handler handler);
  static bool hasHandlersForPage(std::string_view page);
  // Null when none is registered.
  static const Handler* find(std::string_view page, std::string_view function);

  // A script's call "name(ARGS)" (blanks and a final ";" allowed): the name and ARGS
  // read as one JSON array; nothing for a script that is no such call or whose ARGS are
  // not JSON.
  struct Call {
    std::string function;
    base::Value arguments;
  };
  static std::optional<Call> parseCall(std::string_view script);
  // The function's name of a script shaped as a call, even when its ARGS are broken.
  static std::string calledName(std::string_view script);

  static void clearForTesting();
};

}  // namespace ui
