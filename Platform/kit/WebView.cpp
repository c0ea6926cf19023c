/*
 * Loads a page from a request or an HTML string and shows its plain text in a scrolling label,
 * under a canvas for native drawings. A load posts start to the run loop; start asks the delegate,
 * then passes given HTML towards finish or calls fetch, which reads a resource file or begins a
 * transfer. Results end in finish or fail. Each load or stop raises generation_, and steps
 * carrying an older number do nothing. The last request and HTML string are kept for reload.
 */
#include "Platform/kit/WebView.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/kit/WebScriptCanvas.hpp"
#include "Platform/kit/WebScriptHandlers.hpp"
#include "Platform/net/Transport.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace ui {

namespace {

constexpr double kTextInset = 8;
constexpr std::string_view kFileScheme = "file://";

std::string lower(std::string_view text) {
  // Works byte by byte and keeps the length, so a position found in the lowered copy of a page
  // also holds in the original.
  std::string out(text);
  for (char& c : out) { c = static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
  return out;
}

bool hasPrefixNoCase(std::string_view text, std::string_view prefix) {
  // Only text is lowered, so the prefix has to be given in lower case.
  return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

void appendUtf8(std::string& out, unsigned long code) {
  // Zero, surrogate halves and numbers past the last code point become U+FFFD, the replacement
  // character.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) { code = 0xFFFD; }
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+20AC splits into the bit groups 0010, 000010 and 101100, which gives the bytes E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Character references; an unknown or broken one stays as written.
std::string decodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    size_t semi = text.find(';', i);
    // At most nine characters may stand between the ampersand and the semicolon, so a bare
    // ampersand is not paired with a semicolon far along in the text.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += text[i++];
      continue;
    }
    std::string_view name = text.substr(i + 1, semi - i - 1);
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    bool done = false;
    for (auto& [entity, value] : kNamed) {
      if (name == entity) {
        out += value;
        done = true;
        break;
      }
    }
    if (!done && name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string digits(name.substr(hex ? 2 : 1));
      // Eight digits at most keep stoul from overflowing, as FFFFFFFF still fits in 32 bits;
      // appendUtf8 then replaces numbers outside the Unicode range.
      bool valid = !digits.empty() && digits.size() <= 8 && std::all_of(digits.begin(), digits.end(), [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
      });
      if (valid) {
        appendUtf8(out, std::stoul(digits, nullptr, hex ? 16 : 10));
        done = true;
      }
    }
    if (!done) {
      // Copies only the ampersand and scans on from the next character, so a reference inside the
      // skipped stretch is still found: "& &lt;" becomes "& <".
      out += text[i++];
      continue;
    }
    i = semi + 1;
  }
  return out;
}

// Runs of white space become one space; none at the ends.
std::string collapseSpace(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      // The space is held back until another character follows, which drops runs at the end; while
      // out is still empty it is not noted at all, which drops runs at the front.
      space = !out.empty();
      continue;
    }
    if (space) { out += ' '; }
    space = false;
    out += c;
  }
  return out;
}

// The text between the first <title ...> and its </title>.
std::string titleOf(std::string_view html) {
  std::string low = lower(html);
  size_t open = 0;
  for (;;) {
    open = low.find("<title", open);
    if (open == std::string::npos) { return ""; }
    // The name has to end here, so a tag such as <titlebar> is passed over and the search goes on
    // behind it.
    char after = open + 6 < low.size() ? low[open + 6] : '\0';
    if (after == '>' || std::isspace(static_cast<unsigned char>(after))) { break; }
    open += 6;
  }
  size_t start = low.find('>', open);
  if (start == std::string::npos) { return ""; }
  size_t end = low.find("</title", start);
  if (end == std::string::npos) { return ""; }
  return collapseSpace(decodeEntities(html.substr(start + 1, end - start - 1)));
}

// What a reader sees of the body: tags gone (block ends as line breaks), script,
// style and head content dropped, references decoded, spaces collapsed per line.
std::string visibleTextOf(std::string_view html) {
  std::string low = lower(html);
  std::string raw;
  size_t i = 0;
  // Moves i past the closing text, or to the end of the page when there is none, so an unclosed
  // comment or script swallows the rest.
  auto skipTo = [&](std::string_view closing) {
    size_t end = low.find(closing, i);
    i = end == std::string::npos ? low.size() : end + closing.size();
  };
  while (i < low.size()) {
    if (low[i] != '<') {
      raw += html[i++];
      continue;
    }
    if (low.compare(i, 4, "<!--") == 0) {
      skipTo("-->");
      continue;
    }
    size_t close = low.find('>', i);
    // A "<" that no ">" follows ends the scan, and the text from there on is dropped.
    if (close == std::string::npos) { break; }
    std::string tag = low.substr(i + 1, close - i - 1);
    i = close + 1;
    std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/>"));
    if (name == "script" || name == "style" || name == "head" || name == "title") {
      skipTo("</" + name + ">");
      continue;
    }
    bool closingTag = !tag.empty() && tag[0] == '/';
    // The slash is one of the characters that end a name, so name is empty for a closing tag and
    // the text after the slash is used: "/p" gives "p", and "br/" gives "br".
    std::string bare = closingTag ? tag.substr(1) : name;
    if (bare == "br" || bare == "p" || bare == "div" || bare == "li" || bare == "tr" || bare == "h1" || bare == "h2" ||
        bare == "h3" || bare == "h4" || bare == "table") {
      // Opening and closing tags both add a break. "<p>a</p><p>b</p>" gives two breaks between a
      // and b, and the empty line between them is dropped below.
      raw += '\n';
    }
  }
  // Decoding waits until the tags are gone; otherwise "&lt;b&gt;" written as text would turn into
  // a tag and vanish.
  std::string decoded = decodeEntities(raw);
  std::string out;
  size_t start = 0;
  while (start <= decoded.size()) {
    size_t end = decoded.find('\n', start);
    if (end == std::string::npos) { end = decoded.size(); }
    std::string line = collapseSpace(std::string_view(decoded).substr(start, end - start));
    if (!line.empty()) {
      if (!out.empty()) { out += '\n'; }
      out += line;
    }
    // On the last line end is the size of the text, so start passes it by one and the loop ends.
    start = end + 1;
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two hex digits have to follow the percent sign; one broken escape makes the whole decoding
    // fail instead of passing through as written.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      return std::nullopt;
    }
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    // Skips the two digits, and the loop's own step skips the percent sign: "a%20b" becomes "a b".
    i += 2;
  }
  return out;
}

// The file a file URL names, when it lies inside the app's resources.
base::Result<std::filesystem::path> resourceFileOf(std::string_view url) {
  // The caller must have checked the scheme, as fetch does, since its length is cut off without
  // looking.
  std::string_view rest = url.substr(kFileScheme.size());
  // The query and fragment go before decoding, so a "?" or "#" written as %3F or %23 stays part of
  // the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto decoded = percentDecode(rest);
  if (!decoded || decoded->empty() || decoded->front() != '/' || decoded->find('\0') != std::string::npos) {
    return base::Error{WebView::kUnsupportedUrl, fmt::format("not a file URL: {}", url)};
  }
  std::error_code ec;
  // Both paths have their ".." parts and links resolved, so the comparison is about where they
  // lead and not how they are written. The weak form accepts a path whose last parts do not exist;
  // a missing file then shows up when it is read.
  auto file = std::filesystem::weakly_canonical(*decoded, ec);
  auto root = std::filesystem::weakly_canonical(base::Bundle::resourcePath(), ec);
  if (ec) { return base::Error{WebView::kFileNotFound, fmt::format("no such file: {}", *decoded)}; }
  // Compares whole path components, and root has to be used up completely. With a root of
  // /app/res, the file /app/res2/x differs at the last component of root and is refused, though a
  // comparison of plain text would let it pass.
  if (std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first != root.end()) {
    return base::Error{WebView::kFileOutsideResources, fmt::format("outside the app's resources: {}", *decoded)};
  }
  return file;
}

}  // namespace

WebRequest WebRequest::get(std::string url) {
  WebRequest request;
  request.url = std::move(url);
  return request;
}

WebRequest WebRequest::post(std::string url, std::string body) {
  WebRequest request;
  request.url = std::move(url);
  request.method = "POST";
  request.body = std::move(body);
  return request;
}

std::string WebRequest::fileUrl(const std::filesystem::path& path) {
  return base::Files::fileUrl(path);
}

std::shared_ptr<WebView> WebView::create(const Rect& frame) {
  return create(frame, kit::defaultTransport());
}

std::shared_ptr<WebView> WebView::create(const Rect& frame, std::shared_ptr<net::Transport> transport) {
  auto view = std::shared_ptr<WebView>(new WebView(frame, std::move(transport)));
  view->build();
  return view;
}

WebView::WebView(const Rect& frame, std::shared_ptr<net::Transport> transport)
    : View(frame), transport_(std::move(transport)) {
  setBackgroundColor(Color::white());
}

WebView::~WebView() {
  // The completion holds only a weak pointer and would find the view gone; cancelling ends the
  // transfer itself.
  cancelTransfer();
}

void WebView::build() {
  scrollView_ = ScrollView::create(bounds());
  scrollView_->setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight);
  addSubview(scrollView_);
  textLabel_ = Label::create();
  textLabel_->setFont(Font::system(14));
  textLabel_->setTextColor(Color::fromWhite(0.2));
  textLabel_->setNumberOfLines(0);
  scrollView_->addSubview(textLabel_);
  canvas_ = WebScriptCanvas::create(bounds());
  canvas_->setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight);
  // Added after the scroll view, so drawings lie over the text.
  addSubview(canvas_);
}

std::shared_ptr<WebView> WebView::webSelf() {
  return std::static_pointer_cast<WebView>(self());
}

void WebView::loadRequest(WebRequest request) {
  base::assertMainThread();
  cancelTransfer();
  // Cancelling ends a running transfer; the new number outdates steps of the earlier load that
  // already wait on the run loop.
  std::uint64_t generation = ++generation_;
  // Kept before the delegate is asked, so a load it refuses is still what reload repeats.
  request_ = request;
  // An HTML string left from an earlier load would win over this request in reload.
  htmlSource_.reset();
  loading_ = true;
  std::weak_ptr<WebView> weak = webSelf();
  // Posted and not called directly, so the delegate is not called back from inside loadRequest.
  base::RunLoop::main().post([weak, generation, request = std::move(request)]() mutable {
    if (auto self = weak.lock()) { self->start(generation, std::move(request), WebViewNavigationType::other, {}); }
  });
}

void WebView::loadHTMLString(std::string html, std::string baseUrl) {
  base::assertMainThread();
  cancelTransfer();
  std::uint64_t generation = ++generation_;
  request_ = WebRequest::get(baseUrl);
  htmlSource_ = html;
  loading_ = true;
  std::weak_ptr<WebView> weak = webSelf();
  base::RunLoop::main().post([weak, generation, baseUrl = std::move(baseUrl), html = std::move(html)]() mutable {
    if (auto self = weak.lock()) {
      self->start(generation, WebRequest::get(std::move(baseUrl)), WebViewNavigationType::other, std::move(html));
    }
  });
}

void WebView::reload() {
  // Checked first because loadHTMLString sets request_ as well, to a request that holds only the
  // base URL.
  if (htmlSource_) {
    loadHTMLString(*htmlSource_, request_ ? request_->url : std::string());
  } else if (request_) {
    loadRequest(*request_);
  }
}

void WebView::stopLoading() {
  base::assertMainThread();
  cancelTransfer();
  // Steps already posted now carry an older number and return, so a stopped load reports neither a
  // finish nor a failure to the delegate.
  ++generation_;
  loading_ = false;
}

void WebView::cancelTransfer() {
  if (transfer_ && transport_) { transport_->cancel(*transfer_); }
  transfer_.reset();
}

void WebView::start(std::uint64_t generation, WebRequest request, WebViewNavigationType type,
                    std::optional<std::string> html) {
  if (generation != generation_) { return; }  // a newer load took over
  auto keep = webSelf();                      // a delegate may drop the screen holding us
  if (auto d = delegate()) {
    if (!d->shouldStartLoadWithRequest(*this, request, type)) {
      // The delegate may have begun another load before refusing this one; the flag then belongs
      // to that load and has to stay set.
      if (generation == generation_) { loading_ = false; }
      return;
    }
  }
  // Checked again after each call to the delegate, which may start or stop a load from inside it.
  if (generation != generation_) { return; }
  if (auto d = delegate()) { d->webViewDidStartLoad(*this); }
  if (generation != generation_) { return; }
  if (html) {
    std::weak_ptr<WebView> weak = keep;
    // Finishing in a later turn lets start return before the delegate hears that the page is
    // loaded.
    base::RunLoop::main().post([weak, generation, html = std::move(*html)]() mutable {
      if (auto self = weak.lock()) { self->finish(generation, std::move(html)); }
    });
    return;
  }
  fetch(generation, request);
}

void WebView::fetch(std::uint64_t generation, const WebRequest& request) {
  std::weak_ptr<WebView> weak = webSelf();
  // Failures found right here are posted as well, so the delegate hears of them after start has
  // returned, and only if the load is still current.
  auto failLater = [weak, generation](base::Error error) {
    base::RunLoop::main().post([weak, generation, error = std::move(error)]() mutable {
      if (auto self = weak.lock()) { self->fail(generation, std::move(error)); }
    });
  };
  if (hasPrefixNoCase(request.url, kFileScheme)) {
    auto file = resourceFileOf(request.url);
    if (!file.ok()) { return failLater(file.error()); }
    auto bytes = base::Files::readFile(file.value());
    if (!bytes.ok()) {
      return failLater(base::Error{kFileNotFound, fmt::format("cannot read {}", file.value().string())});
    }
    std::error_code ec;
    auto root = std::filesystem::weakly_canonical(base::Bundle::resourcePath(), ec);
    // The path below the resource root, with forward slashes, is the name handlers are looked up
    // by: charts/line.html under the root gives "charts/line.html".
    std::string page = std::filesystem::relative(file.value(), root, ec).generic_string();
    base::RunLoop::main().post([weak, generation, html = std::move(bytes.value()), page = std::move(page)]() mutable {
      if (auto self = weak.lock()) { self->finish(generation, std::move(html), std::move(page)); }
    });
    return;
  }
  if (!hasPrefixNoCase(request.url, "http://") && !hasPrefixNoCase(request.url, "https://")) {
    return failLater(base::Error{kUnsupportedUrl, fmt::format("cannot load \"{}\"", request.url)});
  }
  if (!transport_) { return failLater(base::Error{net::kTransferFailed, "no transport"}); }
  net::UrlRequest wire;
  wire.url = request.url;
  wire.method = request.method;
  wire.body = request.body;
  wire.headers = request.headers;
  // A content type set by the caller is kept; the form type only fills the gap for a POST.
  if (wire.method == "POST" && wire.contentType().empty()) {
    wire.setHeader("Content-Type", "application/x-www-form-urlencoded");
  }
  net::TransferHandlers handlers;
  handlers.completion = [weak, generation](base::Result<net::UrlResponse> result) {
    auto self = weak.lock();
    if (!self || generation != self->generation_) { return; }
    // Cleared before the delegate hears of the result, since a load it begins there would
    // otherwise cancel a transfer that is already over.
    self->transfer_.reset();
    if (!result.ok()) { return self->fail(generation, result.error()); }
    auto& response = result.value();
    if (response.status < 200 || response.status > 299) {
      return self->fail(generation, base::Error{net::kReplyBadStatus, fmt::format("HTTP status {}", response.status)});
    }
    self->finish(generation, std::move(response.body));
  };
  transfer_ = transport_->start(std::move(wire), std::move(handlers));
}

void WebView::finish(std::uint64_t generation, std::string html, std::string resourcePage) {
  if (generation != generation_) { return; }
  auto keep = webSelf();
  // Lowered before the delegate is called, so a load begun in that callback can set the flag again
  // and keep it.
  loading_ = false;
  html_ = std::move(html);
  resourcePage_ = std::move(resourcePage);
  canvas_->setDrawing(std::nullopt);  // a new page starts without what the last one drew
  textLabel_->setText(documentText());
  setNeedsLayout();
  if (auto d = delegate()) { d->webViewDidFinishLoad(*this); }
}

void WebView::fail(std::uint64_t generation, base::Error error) {
  if (generation != generation_) { return; }
  auto keep = webSelf();
  loading_ = false;
  if (auto d = delegate()) { d->didFailLoadWithError(*this, error); }
}

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script) {
  base::assertMainThread();
  // The cleaned copy serves only the comparison with "document.title"; the script is recorded and
  // handed on as it was written.
  std::string code = collapseSpace(script);
  while (!code.empty() && (code.back() == ';' || code.back() == ' ')) { code.pop_back(); }
  if (code == "document.title") { return documentTitle(); }
  // Title queries have returned by now, so they are not recorded.
  scripts_.emplace_back(script);
  runScriptHandler(script);
  return "";
}

void WebView::runScriptHandler(std::string_view script) {
  // Only the file branch of fetch passes on the path of a resource page, so handlers serve pages
  // read from the app's resources.
  if (resourcePage_.empty() || !WebScriptHandlers::hasHandlersForPage(resourcePage_)) { return; }
  std::string name = WebScriptHandlers::calledName(script);
  const WebScriptHandlers::Handler* handler = name.empty() ? nullptr : WebScriptHandlers::find(resourcePage_, name);
  if (!handler) { return; }
  auto call = WebScriptHandlers::parseCall(script);
  if (!call) {
    std::fprintf(stderr, "velotrix: web view %s: %s(...) ignored, its arguments are not JSON\n", resourcePage_.c_str(),
                 name.c_str());
    return;
  }
  auto run = *handler;  // the handler may register handlers itself
  auto drawing = run(call->arguments);
  if (!drawing) {
    std::fprintf(stderr, "velotrix: web view %s: %s(...) ignored, its handler drew nothing\n", resourcePage_.c_str(),
                 name.c_str());
    return;
  }
  // Reached only with a drawing in hand, so a failed call leaves the previous drawing in place.
  canvas_->setDrawing(std::move(drawing));
  // Lifts the canvas above subviews that were added to the web view after it.
  bringSubviewToFront(canvas_);
}

std::string WebView::documentTitle() const {
  // Read from the page source at each call, so it follows html_ without a stored copy.
  return titleOf(html_);
}

std::string WebView::documentText() const {
  return visibleTextOf(html_);
}

void WebView::layoutSubviews() {
  Rect b = bounds();
  // The inset applies on both sides: a width of 320 leaves 304 for the text, and a view narrower
  // than 16 gives 0, not a negative width.
  double width = std::max(0.0, b.width() - 2 * kTextInset);
  Size size = textLabel_->text().empty() ? Size{} : textLabel_->sizeThatFits({width, 0});
  textLabel_->setFrame(Rect(kTextInset, kTextInset, width, size.height));
  // The height adds the inset above and below the text, so an empty page still has a content
  // height of 16.
  scrollView_->setContentSize({b.width(), size.height + 2 * kTextInset});
}

}  // namespace ui
