/*
 * Compiles one search pattern at a time with PCRE2 and runs it over UTF-16 strings. A successful
 * Compile leaves the code, its limits and a result block in the private struct, and Match needs
 * all three; before that, or after a failed Compile, Match finds nothing. Match is const yet
 * writes into the shared result block, so it copies the offsets out before returning, and one
 * object must not run two matches at once.
 */
#include "app/editor/find_replace_regex.h"

// Must precede the include: it maps the unsuffixed pcre2 names to the 16-bit library.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <type_traits>

namespace vlx::app {

static_assert(std::is_same_v<PCRE2_UCHAR16, char16_t> || sizeof(PCRE2_UCHAR16) == sizeof(char16_t));

struct TVlxFindRegex::TPrivate {
  pcre2_code* Code = nullptr;
  pcre2_match_context* Context = nullptr;
  pcre2_match_data* Data = nullptr;
  ~TPrivate() { Reset(); }
  // PCRE2's free functions accept null, so a partly filled state is fine; clearing the pointers
  // keeps the destructor from freeing twice.
  void Reset() {
    pcre2_match_data_free(Data);
    pcre2_match_context_free(Context);
    pcre2_code_free(Code);
    Data = nullptr;
    Context = nullptr;
    Code = nullptr;
  }
};

namespace {

QString ErrorText(int aCode) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(aCode, buffer, sizeof buffer / sizeof buffer[0]);
  if (length < 0) return QStringLiteral("error %1").arg(aCode);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

}  // namespace

TVlxFindRegex::TVlxFindRegex() : d(std::make_unique<TPrivate>()) {}
TVlxFindRegex::~TVlxFindRegex() = default;

bool TVlxFindRegex::IsValid() const { return d->Code != nullptr; }

bool TVlxFindRegex::Compile(const QString& aPattern, bool doMatchCase) {
  d->Reset();
  FError.clear();
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANYCRLF);
  std::uint32_t options = PCRE2_MULTILINE | PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (!doMatchCase) options |= PCRE2_CASELESS;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  d->Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(aPattern.utf16()), PCRE2_SIZE(aPattern.size()), options,
                          &errorCode, &errorOffset, compileContext);
  pcre2_compile_context_free(compileContext);
  if (!d->Code) {
    FError = ErrorText(errorCode);
    return false;
  }
  d->Context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(d->Context, kMatchLimit);
  pcre2_set_depth_limit(d->Context, kDepthLimit);
  pcre2_set_heap_limit(d->Context, kHeapLimitKiB);
  d->Data = pcre2_match_data_create_from_pattern(d->Code, nullptr);
  return true;
}

// The whole subject goes in with a start offset, so ^, \b and lookbehind still see the text before
// anIndex: ^b finds nothing in "ab" from 1.
TVlxFindRegex::TMatch TVlxFindRegex::Match(const QString& aSubject, int anIndex) const {
  TMatch match;
  if (!d->Code || anIndex < 0 || anIndex >= aSubject.size()) return match;
  // NOTEMPTY: an empty match is no hit; the engine looks for a longer one, then further on.
  const int rc = pcre2_match(d->Code, reinterpret_cast<PCRE2_SPTR>(aSubject.utf16()), PCRE2_SIZE(aSubject.size()),
                             PCRE2_SIZE(anIndex), PCRE2_NOTEMPTY, d->Data, d->Context);
  if (rc < 0) {
    match.LimitHit = rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT;
    return match;
  }
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(d->Data);
  if (vector[1] <= vector[0]) return match;
  match.Found = true;
  // Offsets count UTF-16 units from the subject's start, end exclusive: b+ in "abbc" gives 1 and
  // 3, so Start 1, Length 2.
  match.Start = int(vector[0]);
  match.Length = int(vector[1] - vector[0]);
  return match;
}

}  // namespace vlx::app
