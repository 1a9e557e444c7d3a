// The regular expressions of the find and replace window, on PCRE2 (16-bit code units, so a
// QString is searched as it is). Every match runs under a match limit and a depth limit: a
// pattern that would backtrack without end gives up and counts as no match. Patterns are
// multi-line, with CR, LF and CR LF as line ends; \w, \b and letter case follow Unicode; invalid
// UTF-16 in a subject is never matched.
#pragma once

#include <QString>
#include <memory>

namespace vlx::app {

class TVlxFindRegex {
 public:
  // The limits every match runs under.
  static constexpr unsigned kMatchLimit = 2'000'000;
  static constexpr unsigned kDepthLimit = 20'000;
  static constexpr unsigned kHeapLimitKiB = 64 * 1024;

  struct TMatch {
    bool Found = false;
    // A limit stopped the match; Found is then false.
    bool LimitHit = false;
    int Start = -1;
    int Length = 0;
  };

  TVlxFindRegex();
  ~TVlxFindRegex();
  TVlxFindRegex(const TVlxFindRegex&) = delete;
  TVlxFindRegex& operator=(const TVlxFindRegex&) = delete;

  // False when the pattern does not compile; ErrorMessage() then holds PCRE2's message.
  bool Compile(const QString& aPattern, bool doMatchCase);
  bool IsValid() const;
  const QString& ErrorMessage() const { return FError; }

  // The first match of length above 0 starting at or after anIndex (0-based) of aSubject.
  TMatch Match(const QString& aSubject, int anIndex) const;

 private:
  struct TPrivate;
  std::unique_ptr<TPrivate> d;
  QString FError;
};

}  // namespace vlx::app
