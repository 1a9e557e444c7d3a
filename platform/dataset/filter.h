// Typed row predicates for table filters.
//
// A TFilter is built from field names and values, never from filter text, so a value is always
// compared as one whole value whatever characters it holds:
//   TFilter::Equal("idparent", id) && TFilter::Less("order", 5)
// Comparisons use the order of CompareValues: null is below every value and equal only to null,
// so "order < 5" takes rows with a null order, "caption <> 'x'" takes rows with a null caption,
// and Equal(field, null) is the same as IsNull(field). The text tests (StartsWith, EndsWith,
// Contains) never match a null cell. TFilter is a cheap immutable value; an empty TFilter
// matches every row. Field names are resolved when a table applies the filter: an unknown field,
// a text test on a non-text field or a value that does not convert to the field's type raises
// EDatabaseError there.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/dataset/value.h"

namespace vlx::dataset {

enum TFilterOption : unsigned {
  foCaseInsensitive = 1,  // texts compared by their case-folded form
};
using TFilterOptions = unsigned;

class TFilter {
 public:
  TFilter() = default;

  static TFilter Equal(const QString& aField, const TValue& aValue, TFilterOptions aOptions = 0);
  static TFilter NotEqual(const QString& aField, const TValue& aValue, TFilterOptions aOptions = 0);
  static TFilter Less(const QString& aField, const TValue& aValue, TFilterOptions aOptions = 0);
  static TFilter LessOrEqual(const QString& aField, const TValue& aValue, TFilterOptions aOptions = 0);
  static TFilter Greater(const QString& aField, const TValue& aValue, TFilterOptions aOptions = 0);
  static TFilter GreaterOrEqual(const QString& aField, const TValue& aValue, TFilterOptions aOptions = 0);
  static TFilter IsNull(const QString& aField);
  static TFilter StartsWith(const QString& aField, const QString& aText, TFilterOptions aOptions = 0);
  static TFilter EndsWith(const QString& aField, const QString& aText, TFilterOptions aOptions = 0);
  static TFilter Contains(const QString& aField, const QString& aText, TFilterOptions aOptions = 0);

  // Combining with an empty filter gives the other operand; negating an empty filter matches
  // no row.
  friend TFilter operator&&(const TFilter& a, const TFilter& b);
  friend TFilter operator||(const TFilter& a, const TFilter& b);
  friend TFilter operator!(const TFilter& a);

  bool IsEmpty() const { return !FNode; }
  // A readable description for logs ("idparent = 'A1' AND order < 5"); never parsed.
  QString Text() const;
  // Same tree of the same tests and values.
  friend bool operator==(const TFilter& a, const TFilter& b);

  struct TNode;

 private:
  explicit TFilter(std::shared_ptr<const TNode> aNode) : FNode(std::move(aNode)) {}
  std::shared_ptr<const TNode> FNode;
  friend class TCompiledFilter;
  friend struct TFilterFactory;
};

// A filter resolved against one schema; what a table evaluates per row.
class TCompiledFilter {
 public:
  TCompiledFilter();
  // Raises EDatabaseError as described above.
  TCompiledFilter(const TFilter& aFilter, const TTableSchema& aSchema);
  ~TCompiledFilter();
  TCompiledFilter(TCompiledFilter&&) noexcept;
  TCompiledFilter& operator=(TCompiledFilter&&) noexcept;

  bool IsEmpty() const { return !FImpl; }
  // aRow points at the row's FieldCount cells.
  bool Matches(const TValue* aRow) const;
  // Bit i set when field i takes part.
  std::uint64_t FieldsMask() const;
  // An equality test that every matching row passes (one side of a top-level AND): the table
  // can take candidates from a hash index on that field. False when there is none.
  bool IndexHint(int& aField, TValue& aValue, bool& aCaseInsensitive) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::dataset
