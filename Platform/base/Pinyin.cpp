#include "Platform/base/Pinyin.hpp"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace base {
namespace {

// The global filter [:Han:] hands the steps only runs of Han characters, so the
// text around them is left alone. Han-Latin writes "lǚ" and separates syllables
// with spaces; ü and its toned forms become "v" before Latin-ASCII would make
// them "u"; then upper case, then the spaces go.
constexpr char16_t kRules[] =
    u":: [:Han:] ;"
    u":: Han-Latin ;"
    u"ü > v ; ǖ > v ; ǘ > v ; ǚ > v ; ǜ > v ;"
    u":: Latin-ASCII ;"
    u":: Upper ;"
    u"' ' > ;";

struct Converter {
  std::mutex mutex;  // ICU does not promise that one transliterator serves two threads
  std::unique_ptr<icu::Transliterator> transliterator;

  Converter() {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    transliterator.reset(icu::Transliterator::createFromRules("velotrix-pinyin", icu::UnicodeString(kRules),
                                                              UTRANS_FORWARD, where, status));
    if (U_FAILURE(status)) {
      std::fprintf(stderr, "pinyin: ICU transliterator unavailable (%s); Han text passes unchanged\n",
                   u_errorName(status));
      transliterator.reset();
    }
  }
};

Converter& converter() {
  static Converter instance;  // built on first use: loading the tables is slow
  return instance;
}

}  // namespace

std::string pinyin(std::string_view text) {
  if (text.empty()) { return {}; }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  Converter& c = converter();
  {
    std::lock_guard lock(c.mutex);
    if (!c.transliterator) { return std::string(text); }
    c.transliterator->transliterate(u);
  }
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace base
