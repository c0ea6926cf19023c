/*
 * Keeps a process-wide table from page and function name to a native handler, and takes apart
 * scripts that consist of one call. calledName checks the shape of a call and gives its name;
 * parseCall builds on it and reads the arguments as JSON. Having both lets a caller tell a script
 * that is no call from a call with broken arguments.
 */
#include "Platform/kit/WebScriptHandlers.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"

#include <cctype>
#include <map>
#include <utility>

namespace ui {

namespace {

using HandlerKey = std::pair<std::string, std::string>;  // page, function

std::map<HandlerKey, WebScriptHandlers::Handler, std::less<>>& webScriptHandlerTable() {
  static auto* table = [] {
    base::registerResetForTesting("ui::WebScriptHandlers", &WebScriptHandlers::clearForTesting);
    return new std::map<HandlerKey, WebScriptHandlers::Handler, std::less<>>;  // process-wide, never destroyed
  }();
  return *table;
}

bool isWebScriptBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isWebScriptNameChar(char c) {
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // hold for bytes outside ASCII.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string_view trimWebScript(std::string_view text) {
  while (!text.empty() && isWebScriptBlank(text.front())) { text.remove_prefix(1); }
  while (!text.empty() && (isWebScriptBlank(text.back()) || text.back() == ';')) { text.remove_suffix(1); }
  return text;
}

}  // namespace

void WebScriptHandlers::registerHandler(std::string page, std::string function, Handler handler) {
  base::assertMainThread();
  webScriptHandlerTable()[{std::move(page), std::move(function)}] = std::move(handler);
}

bool WebScriptHandlers::hasHandlersForPage(std::string_view page) {
  for (const auto& entry : webScriptHandlerTable()) {
    if (entry.first.first == page) { return true; }
  }
  return false;
}

const WebScriptHandlers::Handler* WebScriptHandlers::find(std::string_view page, std::string_view function) {
  auto& table = webScriptHandlerTable();
  auto it = table.find(HandlerKey{std::string(page), std::string(function)});
  // The pointer leads into the table: adding other entries leaves it valid, but registering the
  // same pair again replaces the handler behind it.
  return it == table.end() ? nullptr : &it->second;
}

std::string WebScriptHandlers::calledName(std::string_view script) {
  std::string_view code = trimWebScript(script);
  size_t end = 0;
  while (end < code.size() && isWebScriptNameChar(code[end])) { ++end; }
  if (end == 0 || std::isdigit(static_cast<unsigned char>(code[0]))) { return ""; }
  std::string_view rest = code.substr(end);
  while (!rest.empty() && isWebScriptBlank(rest.front())) { rest.remove_prefix(1); }
  // A name followed by anything but a bracket is no call, so "chart.load(1)" gives an empty name.
  if (rest.empty() || rest.front() != '(') { return ""; }
  return std::string(code.substr(0, end));
}

std::optional<WebScriptHandlers::Call> WebScriptHandlers::parseCall(std::string_view script) {
  std::string name = calledName(script);
  if (name.empty()) { return std::nullopt; }
  std::string_view code = trimWebScript(script);
  size_t open = code.find('(');
  if (code.back() != ')') { return std::nullopt; }
  // "load(1, 2);" is trimmed to 10 characters with the bracket at 4, which leaves 10 - 4 - 2 = 4
  // characters, "1, 2". An empty argument list becomes "[]", while "a(1) + b(2)" leaves text that
  // is not JSON and is refused below.
  std::string_view inner = code.substr(open + 1, code.size() - open - 2);
  auto parsed = base::Value::parseJson("[" + std::string(inner) + "]");
  if (!parsed.ok() || !parsed.value().isArray()) { return std::nullopt; }
  return Call{std::move(name), parsed.value()};
}

void WebScriptHandlers::clearForTesting() {
  webScriptHandlerTable().clear();
}

}  // namespace ui
