// Recoverable damage a reader met and got past: the document still opens, and the list says what
// was repaired or left out. Failures that stop a read are exceptions; bugs are assertions.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vlx::rtl {

enum class TReadWarningKind {
  Repaired,     // damaged data replaced by a sound form (an unclosed group closed, a bad value reset)
  Skipped,      // a part that could not be read was left out
  Truncated,    // data cut at a read limit or at the end of the input
  Unsupported,  // a well-formed construct the reader does not know, ignored
};

// Where the damage is: a byte or character offset, or a line and column (1-based); unknown
// parts stay -1 / 0.
struct TReadPosition {
  std::int64_t Offset = -1;
  int Line = 0;
  int Column = 0;

  static TReadPosition AtOffset(std::int64_t aOffset) { return {aOffset, 0, 0}; }
  static TReadPosition AtLine(int aLine, int aColumn = 0) { return {-1, aLine, aColumn}; }
  // "line 3, column 7", "line 3", "offset 120" or "".
  QString ToString() const;
  bool operator==(const TReadPosition&) const = default;
};

struct TReadWarning {
  TReadWarningKind Kind = TReadWarningKind::Repaired;
  TReadPosition Position;
  QString Text;
  // "<kind> at <position>: <text>" ("<kind>: <text>" without a position).
  QString ToString() const;
};

QString ReadWarningKindName(TReadWarningKind aKind);

// The warnings of one read. It keeps at most ReadLimits().MaxWarnings entries so that a hostile
// input cannot fill memory with them; the rest are only counted.
class TReadWarnings {
 public:
  void Add(TReadWarningKind aKind, const TReadPosition& aPosition, const QString& aText);
  // Another read's warnings (a nested document), each text prefixed with aContext and ": ".
  void Append(const TReadWarnings& aOther, const QString& aContext = QString());

  bool IsEmpty() const { return Total() == 0; }
  const std::vector<TReadWarning>& Items() const { return FItems; }
  // Every warning added, also those not kept.
  std::int64_t Total() const { return std::int64_t(FItems.size()) + FDropped; }
  // One line per warning, and "... and <n> more" when some were not kept.
  QStringList ToLines() const;
  void Clear();

 private:
  std::vector<TReadWarning> FItems;
  std::int64_t FDropped = 0;
};

}  // namespace vlx::rtl
