/*
 * Finds files, images and localized strings under one resource root, and reads property lists into
 * Value trees. The root is the one set by setResourceRoot, else the VELOTRIX_RESOURCES variable,
 * else the directory compiled in; it is looked up anew for each request, so a change takes effect
 * at once. Property list bytes are checked first, by a text scan for XML or an object walk for the
 * binary form, then parsed by libplist and copied node by node. The root and the string tables are
 * shared between threads behind one mutex; a root's tables are read on first use and kept.
 */
#include "Platform/base/Bundle.hpp"

#include "Platform/base/Files.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#ifndef VRQ_RESOURCES_DIR
#error "VRQ_RESOURCES_DIR must name the Resources/ directory (set by CMake)"
#endif

namespace base {

namespace fs = std::filesystem;

namespace {

constexpr int kBadPropertyList = 1;
constexpr double kAppleEpochOffset = 978307200.0;  // 2001-01-01 in seconds since 1970

struct RootState {
  std::mutex mutex;
  fs::path root;  // empty: not set by setResourceRoot
  // The string tables by resource root (tests switch roots).
  std::map<fs::path, std::map<std::string, std::string, std::less<>>> strings;
};

RootState& rootState() {
  static auto* state = new RootState;  // never destroyed: read until the process ends
  return *state;
}

bool isRegularFile(const fs::path& path) {
  // The error_code overload does not throw for a missing or unreadable path; such a path simply
  // answers false.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// plist_free releases a node together with its children, so only the root of a tree may be held
// this way.
struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Strings handed out by libplist are malloc()ed copies owned by the caller.
std::string takeString(char* s) {
  // A null pointer gives an empty text, and free accepts null as well.
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

// Copies a node and everything below it, one call per nesting level. Child nodes stay owned by
// their parent and are not freed here; the strings and data libplist hands out are copies and must
// be. A node of no known kind becomes null.
Value valueOfNode(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      // libplist 2.2 keeps every integer, negative ones too, in this 64-bit field.
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // The cast brings negative numbers back: 0xFFFFFFFFFFFFFFFF becomes -1.
      return Value(static_cast<long long>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      return Value(takeString(s));
    }
    case PLIST_KEY: {
      char* s = nullptr;
      plist_get_key_val(node, &s);
      return Value(takeString(s));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      // Data may contain zero bytes, so the size comes from length and not from a terminator.
      std::string out = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
      std::free(bytes);
      return Value(std::move(out));
    }
    case PLIST_DATE: {
      std::int32_t sec = 0;
      std::int32_t usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // libplist counts from 2001 and the result counts from 1970: a sec of 0 gives 978307200.
      return Value(kAppleEpochOffset + sec + usec / 1e6);
    }
    case PLIST_UID: {
      std::uint64_t u = 0;
      plist_get_uid_val(node, &u);
      return Value(static_cast<long long>(u));
    }
    case PLIST_ARRAY: {
      Value::Array items;
      std::uint32_t n = plist_array_get_size(node);
      items.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) { items.push_back(valueOfNode(plist_array_get_item(node, i))); }
      return Value(std::move(items));
    }
    case PLIST_DICT: {
      Value::Dictionary entries;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        // A null item marks the end of the dictionary. Any key handed out with it would not reach
        // takeString, so it is freed here.
        if (!item) {
          std::free(key);
          break;
        }
        // takeString frees the key after copying it; should a key come twice, the later value
        // stays.
        entries.insert_or_assign(takeString(key), valueOfNode(item));
      }
      // The iterator is a plain malloc()ed block, which the caller releases.
      std::free(iter);
      return Value(std::move(entries));
    }
    case PLIST_NONE:
      break;
  }
  return Value::null();
}

// libplist 2.2 trusts its input in two ways we cannot: a string holding U+0000 trips an
// assertion (aborting the process), and nesting is followed by recursion (a file of
// 20,000 nested arrays overflows the stack). Both are checked here before it parses;
// the depth limit is the JSON reader's.
constexpr int kMaxPlistDepth = 512;

// A "&#...;" reference at text[i] (just past "&#") that names U+0000.
bool isNulReference(std::string_view text, size_t i) {
  int base = 10;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  }
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    bool digit = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) { break; }
    // One non-zero digit makes it another character: "&#x00;" names U+0000, "&#10;" does not.
    if (c != '0') { return false; }
  }
  // Without a digit and the closing ";" this is no complete reference.
  return digits > 0 && i < text.size() && text[i] == ';';
}

// Makes two passes, one for U+0000 written raw or as a reference, one counting how deep the tags
// nest. Broken markup can still answer true, because judging the syntax is left to the parser.
bool xmlPlistIsSafe(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) { return false; }
  for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    if (isNulReference(text, at + 2)) { return false; }
  }
  // Every element counts (not only arrays and dictionaries): a little stricter, much simpler.
  int depth = 0;
  for (size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
    std::string_view rest = text.substr(i);
    // Comments and CDATA are jumped over whole, since a "<" inside them opens no element. The
    // search then goes on just past the first character of the end mark.
    if (rest.starts_with("<!--")) {
      i = text.find("-->", i);
      if (i == std::string_view::npos) { return true; }  // unterminated: libplist refuses it
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      i = text.find("]]>", i);
      if (i == std::string_view::npos) { return true; }
      continue;
    }
    // The XML declaration and the DOCTYPE have no closing tag, so counting them would raise the
    // depth for good.
    if (rest.starts_with("<?") || rest.starts_with("<!")) { continue; }
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) { return true; }
    // A closing tag lowers the depth, a self-closing one such as <true/> leaves it alone, and an
    // opening tag raises it. With the limit of 512 plus 2, depth 514 passes and 515 is refused.
    if (rest.starts_with("</")) {
      --depth;
    } else if (text[close - 1] != '/' && ++depth > kMaxPlistDepth + 2) {  // + <plist> and a leaf
      return false;
    }
  }
  return true;
}

// Binary property lists: objects reached from the top one, walked without recursion.
class BinaryPlistCheck {
 public:
  // Keeps a view and no copy: the bytes must outlive the check.
  explicit BinaryPlistCheck(std::string_view bytes) : bytes_(bytes) {}

  // Reads the trailer, then walks depth first from the top object with a stack of its own, so the
  // walk does not use up the call stack. False means a bad range, a reference cycle, U+0000 in a
  // string or a path that is too long.
  bool safe() {
    // The trailer: offset size, reference size, object count, top object, offset table.
    if (bytes_.size() < 8 + 32) { return true; }  // too short to parse: libplist refuses it
    std::string_view trailer = bytes_.substr(bytes_.size() - 32);
    offsetSize_ = static_cast<unsigned char>(trailer[6]);
    refSize_ = static_cast<unsigned char>(trailer[7]);
    std::uint64_t count = readUnsigned(trailer.substr(8, 8));
    std::uint64_t top = readUnsigned(trailer.substr(16, 8));
    tableOffset_ = readUnsigned(trailer.substr(24, 8));
    // These bounds come before any table access. The offset is compared with the size before it is
    // subtracted, and the division avoids count * offsetSize_, which could overflow. Holding count
    // to the file's size also limits how much memory state_ can take.
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count == 0 || count > bytes_.size() ||
        top >= count || tableOffset_ > bytes_.size() || (bytes_.size() - tableOffset_) / offsetSize_ < count) {
      return false;
    }
    count_ = count;
    state_.assign(count, 0);
    std::vector<Frame> stack;
    stack.push_back(Frame{top, {}, 0});
    state_[top] = kOnPath;
    while (!stack.empty()) {
      // This reference dies when the stack grows or shrinks, so nothing may use frame after the
      // push_back or pop_back below.
      Frame& frame = stack.back();
      // No progress and no children means a first visit. An object that turns out to have none is
      // popped in the same round, so it is not read twice.
      if (frame.next == 0 && frame.children.empty() && !expand(frame)) { return false; }
      if (frame.next == frame.children.size()) {
        state_[frame.object] = kDone;
        stack.pop_back();
        continue;
      }
      std::uint64_t child = frame.children[frame.next++];
      if (state_[child] == kOnPath) { return false; }  // a cycle: libplist would recurse for ever
      if (state_[child] == kDone) { continue; }        // shared: checked once
      // The stack holds the path from the top object down to the current one, so its size is the
      // current depth.
      if (stack.size() >= kMaxPlistDepth) { return false; }
      state_[child] = kOnPath;
      stack.push_back(Frame{child, {}, 0});
    }
    return true;
  }

 private:
  // An object is kNew until reached, kOnPath while its frame is on the stack, and kDone once its
  // children have been walked. Meeting kOnPath again is what reveals a cycle.
  enum : unsigned char { kNew = 0, kOnPath = 1, kDone = 2 };
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    size_t next;
  };

  static std::uint64_t readUnsigned(std::string_view b) {
    // The most significant byte comes first: 0x01 0x02 reads as 258. Callers pass at most 8 bytes,
    // which is what the result can hold.
    std::uint64_t v = 0;
    for (char c : b) { v = (v << 8) | static_cast<unsigned char>(c); }
    return v;
  }

  // Reads the object's marker; checks its strings for U+0000 and lists its references.
  bool expand(Frame& frame) {
    // The entry lies inside the file because object is below count_: safe() tests the top object
    // and the loop below tests each reference.
    std::string_view table = bytes_.substr(tableOffset_ + frame.object * offsetSize_, offsetSize_);
    std::uint64_t offset = readUnsigned(table);
    // Objects must start before the offset table, which serves as the end for the reads that
    // follow.
    if (offset >= tableOffset_) { return false; }
    size_t at = static_cast<size_t>(offset);
    unsigned char marker = static_cast<unsigned char>(bytes_[at++]);
    // The high half of the marker is the type and the low half the length; 0xF there means that an
    // integer with the real length follows. 0xA3 is an array of 3, while 0xAF 0x10 0x20 is an
    // array of 32.
    unsigned type = marker >> 4;
    std::uint64_t length = marker & 0xF;
    bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
    if (!counted) { return true; }  // scalars hold no strings and no references
    if (length == 0xF) {
      if (at >= tableOffset_) { return false; }
      unsigned char intMarker = static_cast<unsigned char>(bytes_[at++]);
      size_t width = size_t{1} << (intMarker & 0xF);
      // The following object must be an integer of 1, 2, 4 or 8 bytes that ends before the table.
      if ((intMarker >> 4) != 0x1 || width > 8 || tableOffset_ - at < width) { return false; }
      length = readUnsigned(bytes_.substr(at, width));
      at += width;
    }
    // at has not passed tableOffset_ at this point, so the subtraction cannot wrap.
    std::uint64_t available = tableOffset_ - at;
    switch (type) {
      case 0x4:
        // Raw data may hold zero bytes, so just its length is tested.
        return length <= available;
      case 0x5:
        return length <= available && bytes_.substr(at, length).find('\0') == std::string_view::npos;
      case 0x6: {
        // The length counts two-byte units. Dividing the room by 2 avoids doubling a length that
        // could overflow.
        if (length > available / 2) { return false; }
        for (std::uint64_t i = 0; i < length; ++i) {
          if (bytes_[at + 2 * i] == 0 && bytes_[at + 2 * i + 1] == 0) { return false; }
        }
        return true;
      }
      default: {
        // A dictionary stores its key references and then its value references, so 3 entries with
        // one-byte references take 6 bytes. If doubling a huge length wraps, the test of length
        // itself still refuses it.
        std::uint64_t refs = type == 0xD ? 2 * length : length;
        if (length > available || refs > available / refSize_) { return false; }
        frame.children.reserve(refs);
        for (std::uint64_t i = 0; i < refs; ++i) {
          std::uint64_t ref = readUnsigned(bytes_.substr(at + i * refSize_, refSize_));
          if (ref >= count_) { return false; }
          frame.children.push_back(ref);
        }
        return true;
      }
    }
  }

  std::string_view bytes_;
  size_t offsetSize_ = 0;
  size_t refSize_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::uint64_t count_ = 0;
  std::vector<unsigned char> state_;
};

bool plistIsSafe(std::string_view bytes) {
  // Bytes without the binary signature are checked as XML text.
  if (bytes.starts_with("bplist00")) { return BinaryPlistCheck(bytes).safe(); }
  return xmlPlistIsSafe(bytes);
}

bool endsWith(std::string_view s, std::string_view suffix) {
  // The size test must come first, or the unsigned subtraction would wrap for a short name.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

void Bundle::setResourceRoot(Path root) {
  std::lock_guard lock(rootState().mutex);
  // An empty path undoes an earlier setting and brings back the environment variable or the
  // compiled-in directory.
  rootState().root = std::move(root);
}

Bundle::Path Bundle::resourcePath() {
  {
    std::lock_guard lock(rootState().mutex);
    if (!rootState().root.empty()) { return rootState().root; }
  }
  // A variable set to nothing counts as not set.
  if (const char* env = std::getenv("VELOTRIX_RESOURCES"); env && *env) { return env; }
  return VRQ_RESOURCES_DIR;
}

std::string Bundle::localizedString(std::string_view key) {
  // Fetched before locking: resourcePath takes the same mutex, and a std::mutex must not be locked
  // twice by one thread.
  const Path root = resourcePath();
  std::lock_guard lock(rootState().mutex);
  auto& tables = rootState().strings;
  auto found = tables.find(root);
  if (found == tables.end()) {
    // The entry is made before any file is read, so a root without usable tables keeps an empty
    // one and is not scanned again.
    auto& table = tables[root];
    std::vector<Path> files;
    std::error_code ec;
    for (fs::directory_iterator it(root / "zh-Hans.lproj", ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() == ".json") { files.push_back(it->path()); }
    }
    // Directory order is unspecified. Sorting makes the result repeatable: when two files define a
    // key, the one later in path order wins.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      auto text = Files::readFile(file);
      if (!text.ok()) { continue; }
      auto parsed = Value::parseJson(text.value());
      if (!parsed.ok()) { continue; }  // a broken table adds nothing
      for (const auto& [name, value] : parsed.value().entries()) {
        if (value.isText()) { table[name] = value.text(); }
      }
    }
    found = tables.find(root);
  }
  auto text = found->second.find(key);
  // A key without a translation is answered as its own text.
  return text == found->second.end() ? std::string(key) : text->second;
}

std::optional<Bundle::Path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                    std::string_view subdirectory) {
  if (name.empty()) { return std::nullopt; }
  std::string fileName(name);
  if (!type.empty()) {
    // Both "plist" and ".plist" work as the type.
    if (type.front() != '.') { fileName += '.'; }
    fileName += type;
  }
  Path path = resourcePath();
  if (!subdirectory.empty()) { path /= subdirectory; }
  path /= fileName;
  if (!isRegularFile(path)) { return std::nullopt; }
  return path;
}

std::optional<Bundle::ImageFile> Bundle::pathForImageNamed(std::string_view name) {
  if (name.empty()) { return std::nullopt; }
  Path named(name);
  std::string stem = named.stem().string();
  std::string extension = named.extension().string();  // with its dot
  if (extension.empty()) {
    extension = ".png";  // as the original's image lookup: no extension means PNG
  }
  // The name may include a folder, which is kept relative to the root.
  Path folder = resourcePath() / named.parent_path();
  // A name that already asks for @2x gets no second suffix and does not fall back to the plain
  // file.
  if (endsWith(stem, "@2x")) {
    Path path = folder / (stem + extension);
    if (isRegularFile(path)) { return ImageFile{path, 2}; }
    return std::nullopt;
  }
  // The screen's scale is 2: prefer the @2x file as the device would.
  if (Path path = folder / (stem + "@2x" + extension); isRegularFile(path)) { return ImageFile{path, 2}; }
  if (Path path = folder / (stem + extension); isRegularFile(path)) { return ImageFile{path, 1}; }
  return std::nullopt;
}

Result<Value> Bundle::readPropertyList(const Path& file) {
  auto bytes = Files::readFile(file);
  if (!bytes.ok()) { return bytes.error(); }
  auto value = propertyListFromBytes(bytes.value());
  // The path is put before the text, since the parser sees bytes alone and cannot say which file
  // failed.
  if (!value.ok()) { return Error{value.error().code, file.string() + ": " + value.error().text}; }
  return value;
}

Result<Value> Bundle::propertyListFromBytes(std::string_view bytes) {
  // libplist takes a 32-bit length, so the cast below would cut a larger size short.
  if (bytes.empty() || bytes.size() > UINT32_MAX) { return Error{kBadPropertyList, "not a property list"}; }
  if (!plistIsSafe(bytes)) { return Error{kBadPropertyList, "not a property list (U+0000 or nested too deeply)"}; }
  plist_t raw = nullptr;
  // Broken input gives no root (libplist 2.2 reports nothing else).
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  PlistPtr root(raw);
  if (!root) { return Error{kBadPropertyList, "not a property list"}; }
  // The values are copies, so the libplist tree can go when root leaves scope.
  return valueOfNode(root.get());
}

// Answers a dictionary in every case: an absent file, an unreadable one or one with another kind
// of root gives an empty one. The file is read again on each call.
Value Bundle::infoDictionary() {
  auto path = pathForResource("Info", "plist");
  if (!path) { return Value::dictionary(); }
  auto info = readPropertyList(*path);
  if (!info.ok() || !info.value().isDictionary()) { return Value::dictionary(); }
  return info.value();
}

}  // namespace base
