/*
 * Builds filters as trees of immutable nodes and evaluates them against rows in a flat, resolved
 * form. Tests and operators make new nodes that share their operands, so copying or combining
 * filters copies no subtree. Compiling walks the tree once: it finds field indexes, converts
 * values to the fields' types, collects the mask of fields used and looks for an equality test an
 * index could answer. Matches then evaluates the terms from term 0 without looking up names. An
 * empty filter has no node and compiles to nothing, which accepts every row.
 */
#include "platform/dataset/filter.h"

#include <vector>

#include "platform/dataset/errors.h"

namespace vlx::dataset {

enum class TFilterOp : std::uint8_t {
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  IsNull,
  StartsWith,
  EndsWith,
  Contains,
  And,
  Or,
  Not,
  None
};

// And and Or use both children. Not uses Left alone, where null stands for a negated empty filter.
// Tests have no children and use Field and Value.
struct TFilter::TNode {
  TFilterOp Op = TFilterOp::None;
  QString Field;
  TValue Value;
  bool CaseInsensitive = false;
  std::shared_ptr<const TNode> Left, Right;
};

namespace {

using TNodePtr = std::shared_ptr<const TFilter::TNode>;

bool IsTextTest(TFilterOp aOp) {
  return aOp == TFilterOp::StartsWith || aOp == TFilterOp::EndsWith || aOp == TFilterOp::Contains;
}

const char* OpText(TFilterOp aOp) {
  switch (aOp) {
    case TFilterOp::Equal: return " = ";
    case TFilterOp::NotEqual: return " <> ";
    case TFilterOp::Less: return " < ";
    case TFilterOp::LessOrEqual: return " <= ";
    case TFilterOp::Greater: return " > ";
    case TFilterOp::GreaterOrEqual: return " >= ";
    case TFilterOp::StartsWith: return " STARTS WITH ";
    case TFilterOp::EndsWith: return " ENDS WITH ";
    case TFilterOp::Contains: return " CONTAINS ";
    default: return " ";
  }
}

// Each AND and OR gets its own parentheses, so the text shows the grouping of the tree: a test
// joined with an OR of two others reads "(a = 1 AND (b = 2 OR c = 3))".
QString NodeText(const TFilter::TNode& n) {
  switch (n.Op) {
    case TFilterOp::And:
      return QLatin1Char('(') + NodeText(*n.Left) + QStringLiteral(" AND ") + NodeText(*n.Right) + QLatin1Char(')');
    case TFilterOp::Or:
      return QLatin1Char('(') + NodeText(*n.Left) + QStringLiteral(" OR ") + NodeText(*n.Right) + QLatin1Char(')');
    case TFilterOp::Not: return QStringLiteral("NOT ") + (n.Left ? NodeText(*n.Left) : QStringLiteral("TRUE"));
    case TFilterOp::IsNull: return n.Field + QStringLiteral(" IS NULL");
    case TFilterOp::None: return QStringLiteral("TRUE");
    default:
      return n.Field + QLatin1String(OpText(n.Op)) + n.Value.ToString() +
             (n.CaseInsensitive ? QStringLiteral(" (any case)") : QString());
  }
}

bool SameNode(const TFilter::TNode* a, const TFilter::TNode* b) {
  // The same pointer means the same immutable subtree, so shared parts need no walk. The
  // comparison goes by position: "a AND b" differs from "b AND a" although both match the same
  // rows.
  if (a == b) return true;
  if (!a || !b) return false;
  return a->Op == b->Op && a->Field == b->Field && a->Value == b->Value && a->CaseInsensitive == b->CaseInsensitive &&
         SameNode(a->Left.get(), b->Left.get()) && SameNode(a->Right.get(), b->Right.get());
}

}  // namespace

// TFilter's constructor from a node is private. This friend opens it to the helpers in the unnamed
// namespaces, which cannot be named as friends in the header.
struct TFilterFactory {
  static TFilter Make(std::shared_ptr<const TFilter::TNode> aNode) { return TFilter(std::move(aNode)); }
};

namespace {
TFilter MakeTest(TFilterOp aOp, const QString& aField, const TValue& aValue, TFilterOptions aOptions) {
  auto n = std::make_shared<TFilter::TNode>();
  n->Op = aOp;
  n->Field = aField;
  n->Value = aValue;
  n->CaseInsensitive = (aOptions & foCaseInsensitive) != 0;
  return TFilterFactory::Make(std::move(n));
}
}  // namespace

TFilter TFilter::Equal(const QString& f, const TValue& v, TFilterOptions o) {
  return MakeTest(TFilterOp::Equal, f, v, o);
}
TFilter TFilter::NotEqual(const QString& f, const TValue& v, TFilterOptions o) {
  return MakeTest(TFilterOp::NotEqual, f, v, o);
}
TFilter TFilter::Less(const QString& f, const TValue& v, TFilterOptions o) {
  return MakeTest(TFilterOp::Less, f, v, o);
}
TFilter TFilter::LessOrEqual(const QString& f, const TValue& v, TFilterOptions o) {
  return MakeTest(TFilterOp::LessOrEqual, f, v, o);
}
TFilter TFilter::Greater(const QString& f, const TValue& v, TFilterOptions o) {
  return MakeTest(TFilterOp::Greater, f, v, o);
}
TFilter TFilter::GreaterOrEqual(const QString& f, const TValue& v, TFilterOptions o) {
  return MakeTest(TFilterOp::GreaterOrEqual, f, v, o);
}
TFilter TFilter::IsNull(const QString& f) { return MakeTest(TFilterOp::IsNull, f, TValue(), 0); }
TFilter TFilter::StartsWith(const QString& f, const QString& t, TFilterOptions o) {
  return MakeTest(TFilterOp::StartsWith, f, t, o);
}
TFilter TFilter::EndsWith(const QString& f, const QString& t, TFilterOptions o) {
  return MakeTest(TFilterOp::EndsWith, f, t, o);
}
TFilter TFilter::Contains(const QString& f, const QString& t, TFilterOptions o) {
  return MakeTest(TFilterOp::Contains, f, t, o);
}

namespace {
// The nodes come as separate arguments because FNode is private: the two operators are friends and
// can read it, this helper cannot.
TFilter Combine(TFilterOp aOp, const TFilter& a, const TFilter& b, const TNodePtr& na, const TNodePtr& nb) {
  if (!na) return b;
  if (!nb) return a;
  auto n = std::make_shared<TFilter::TNode>();
  n->Op = aOp;
  n->Left = na;
  n->Right = nb;
  return TFilterFactory::Make(std::move(n));
}
}  // namespace

TFilter operator&&(const TFilter& a, const TFilter& b) { return Combine(TFilterOp::And, a, b, a.FNode, b.FNode); }
TFilter operator||(const TFilter& a, const TFilter& b) { return Combine(TFilterOp::Or, a, b, a.FNode, b.FNode); }

TFilter operator!(const TFilter& a) {
  auto n = std::make_shared<TFilter::TNode>();
  n->Op = TFilterOp::Not;
  n->Left = a.FNode;  // null: NOT TRUE
  return TFilter(std::move(n));
}

QString TFilter::Text() const { return FNode ? NodeText(*FNode) : QString(); }

bool operator==(const TFilter& a, const TFilter& b) { return SameNode(a.FNode.get(), b.FNode.get()); }

// ---- compiled form ----

namespace {

struct TTerm {
  TFilterOp Op;
  int Field = -1;
  TValue Value;  // converted to the field's type
  bool CaseInsensitive = false;
  int Left = -1, Right = -1;  // child terms of And, Or, Not
};

}  // namespace

struct TCompiledFilter::TImpl {
  std::vector<TTerm> Terms;  // Terms[0] is the root
  std::uint64_t Mask = 0;
  int HintField = -1;
  TValue HintValue;
  bool HintCaseInsensitive = false;

  int Add(const TFilter::TNode& n, const TTableSchema& s) {
    TTerm t;
    t.Op = n.Op;
    t.CaseInsensitive = n.CaseInsensitive;
    const int index = int(Terms.size());
    // The place is taken before the children are added, so the root is term 0 and "a AND b"
    // becomes 0 = And, 1 = a, 2 = b. The term is filled in a local and stored last, because the
    // recursive calls can move the vector and a reference into it would dangle.
    Terms.push_back(TTerm{});
    if (n.Op == TFilterOp::And || n.Op == TFilterOp::Or) {
      t.Left = Add(*n.Left, s);
      t.Right = Add(*n.Right, s);
    } else if (n.Op == TFilterOp::Not) {
      t.Left = n.Left ? Add(*n.Left, s) : -1;
    } else {
      t.Field = s.FieldIndexOrRaise(n.Field);
      const TFieldDef& def = s.Field(t.Field);
      // The shift is defined for field indexes 0 to 63 only.
      Mask |= std::uint64_t(1) << t.Field;
      if (IsTextTest(n.Op)) {
        if (!IsTextType(def.DataType))
          throw EDatabaseError(
              QStringLiteral("A text test needs a text field; '%1' is %2").arg(def.Name, DataTypeName(def.DataType)));
        t.Value = n.Value;
      } else if (n.Op != TFilterOp::IsNull) {
        if (def.DataType == datBlob && !n.Value.IsNull())
          throw EDatabaseError(QStringLiteral("Blob field '%1' can only be tested for null").arg(def.Name));
        // Sizes do not limit what a filter compares against.
        TFieldDef loose = def;
        loose.Size = 0;
        t.Value = CoerceForField(loose, n.Value);
      }
    }
    Terms[size_t(index)] = std::move(t);
    return index;
  }

  // Descends through And alone. An equality below Or or Not need not hold for a matching row, so
  // using it would lose rows. "a = 1 AND (b = 2 OR c = 3)" hints at a, "a = 1 OR b = 2" gives no
  // hint. The leftmost suitable test wins.
  void FindHint(int aTerm) {
    const TTerm& t = Terms[size_t(aTerm)];
    if (HintField >= 0) return;
    if (t.Op == TFilterOp::And) {
      FindHint(t.Left);
      FindHint(t.Right);
    } else if (t.Op == TFilterOp::Equal && !t.Value.IsNull() && t.Value.Kind() != TValue::vkBytes) {
      HintField = t.Field;
      HintValue = t.Value;
      HintCaseInsensitive = t.CaseInsensitive;
    }
  }

  // aRow must have the layout of the schema the filter was compiled for, since terms hold bare
  // field indexes. The right side of And and Or is evaluated only when the left has not decided
  // the result.
  bool Eval(int aTerm, const TValue* aRow) const {
    const TTerm& t = Terms[size_t(aTerm)];
    switch (t.Op) {
      case TFilterOp::And: return Eval(t.Left, aRow) && Eval(t.Right, aRow);
      case TFilterOp::Or: return Eval(t.Left, aRow) || Eval(t.Right, aRow);
      // A missing child is a negated empty filter, which matches no row.
      case TFilterOp::Not: return t.Left >= 0 && !Eval(t.Left, aRow);
      case TFilterOp::None: return true;
      default: break;
    }
    const TValue& cell = aRow[t.Field];
    switch (t.Op) {
      case TFilterOp::IsNull: return cell.IsNull();
      case TFilterOp::StartsWith:
      case TFilterOp::EndsWith:
      case TFilterOp::Contains: {
        // A null cell fails the text test itself, so the negated test accepts it.
        if (cell.Kind() != TValue::vkText) return false;
        const Qt::CaseSensitivity cs = t.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (t.Op == TFilterOp::StartsWith) return cell.Text().startsWith(t.Value.Text(), cs);
        if (t.Op == TFilterOp::EndsWith) return cell.Text().endsWith(t.Value.Text(), cs);
        return cell.Text().contains(t.Value.Text(), cs);
      }
      case TFilterOp::Equal:
      case TFilterOp::NotEqual: {
        bool same;
        // Only two texts can be compared without case. A null on either side goes to
        // CompareValues, so NotEqual still accepts a null cell when the filter's value is not
        // null.
        if (cell.Kind() == TValue::vkText && t.Value.Kind() == TValue::vkText && t.CaseInsensitive)
          same = cell.Text().size() == t.Value.Text().size() &&
                 QString::compare(cell.Text(), t.Value.Text(), Qt::CaseInsensitive) == 0;
        else same = CompareValues(cell, t.Value) == 0;
        return t.Op == TFilterOp::Equal ? same : !same;
      }
      default: break;
    }
    const int c = CompareValues(cell, t.Value, t.CaseInsensitive);
    switch (t.Op) {
      case TFilterOp::Less: return c < 0;
      case TFilterOp::LessOrEqual: return c <= 0;
      case TFilterOp::Greater: return c > 0;
      case TFilterOp::GreaterOrEqual: return c >= 0;
      default: return false;
    }
  }
};

TCompiledFilter::TCompiledFilter(const TFilter& aFilter, const TTableSchema& aSchema) {
  if (!aFilter.FNode) return;
  auto impl = std::make_unique<TImpl>();
  impl->Add(*aFilter.FNode, aSchema);
  // Needs the finished term list, so it runs after Add. If Add raises, no compiled filter comes
  // into being.
  impl->FindHint(0);
  FImpl = std::move(impl);
}

// These members are defaulted here and not in the header because unique_ptr needs the complete
// TImpl to destroy it.
TCompiledFilter::TCompiledFilter() = default;
TCompiledFilter::~TCompiledFilter() = default;
TCompiledFilter::TCompiledFilter(TCompiledFilter&&) noexcept = default;
TCompiledFilter& TCompiledFilter::operator=(TCompiledFilter&&) noexcept = default;

bool TCompiledFilter::Matches(const TValue* aRow) const { return !FImpl || FImpl->Eval(0, aRow); }
std::uint64_t TCompiledFilter::FieldsMask() const { return FImpl ? FImpl->Mask : 0; }

// On false the three arguments keep what they held. The hint only narrows the candidates: the
// caller must still pass them through Matches, because other terms may refuse them.
bool TCompiledFilter::IndexHint(int& aField, TValue& aValue, bool& aCaseInsensitive) const {
  if (!FImpl || FImpl->HintField < 0) return false;
  aField = FImpl->HintField;
  aValue = FImpl->HintValue;
  aCaseInsensitive = FImpl->HintCaseInsensitive;
  return true;
}

}  // namespace vlx::dataset
