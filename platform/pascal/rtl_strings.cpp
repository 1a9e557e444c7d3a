// The classes unit: TStrings and TStringList.
#include "platform/pascal/rtl_classes_internal.h"

#include <cstring>

namespace vlx::pascal::rtlimpl {
// One line of a string list with its object.
struct TStrItem {
  QString FStr;
  TValue FObj;
};
}  // namespace vlx::pascal::rtlimpl
// Lets QList move items as raw memory when it grows. It holds only while both members can be moved
// bitwise, and it must stand before the first QList of this type is used.
Q_DECLARE_TYPEINFO(vlx::pascal::rtlimpl::TStrItem, Q_RELOCATABLE_TYPE);

namespace vlx::pascal::rtlclasses {

// The host object behind both TStrings and TStringList. FSorted promises that FItems is in Cmp
// order, which Find needs for its binary search. FDuplicates is consulted just for sorted lists.
// Additions go through AddObject, so loading text, assigning and adding all follow the same
// sorting and duplicate rules.
struct TStringsImpl : TPersistentImpl {
  using TItem = rtlimpl::TStrItem;
  QList<TItem> FItems;  // relocatable: grows without moving item by item
  bool FAbstract = false;
  bool FSorted = false;
  int FDuplicates = 0;  // dupIgnore, dupAccept, dupError
  int FUpdate = 0;
  // Just the number a script last set; it reserves no memory.
  std::int64_t FCapacity = 0;

  // The one ordering of the list: Find, IndexOf and name lookup use it, and the keys in Sort must
  // give the same order.
  static int Cmp(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }
  // A TStrings created directly is abstract: adding, inserting and its Clear raise, while reading
  // finds an empty list.
  void CheckConcrete() const {
    if (FAbstract) throw EAbstractError(QStringLiteral("Abstract Error"));
  }
  // Accepts 0 to count - 1. The script methods call it before indexing or erasing, which do no
  // range check of their own. InsertItem has its own check, since it also allows count.
  void Check(std::int64_t i) const {
    if (i < 0 || i >= std::int64_t(FItems.size()))
      throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(i));
  }
  // Binary search that needs a sorted list. On a miss, index is where the text belongs: looking
  // for B in A, C gives false and 1.
  bool Find(const QString& s, std::int64_t& index) const {
    bool found = false;
    std::int64_t L = 0, H = std::int64_t(FItems.size()) - 1;
    while (L <= H) {
      const std::int64_t I = (L + H) >> 1;
      const int c = Cmp(FItems[size_t(I)].FStr, s);
      if (c < 0) L = I + 1;
      else {
        H = I - 1;
        if (c == 0) {
          found = true;
          if (FDuplicates != 1) L = I;
        }
      }
    }
    index = L;
    return found;
  }
  std::int64_t IndexOf(const QString& s) const {
    // The sorted search is logarithmic; an unsorted list is scanned from the front and gives the
    // first match.
    if (FSorted) {
      std::int64_t i;
      return Find(s, i) ? i : -1;
    }
    for (qsizetype i = 0; i < FItems.size(); ++i)
      if (Cmp(FItems[i].FStr, s) == 0) return std::int64_t(i);
    return -1;
  }
  // The item count and text length where a list reports "Out of memory" instead of growing on.
  static constexpr qsizetype MaxItems = qsizetype(1) << 24;
  // Counted in UTF-16 units, line breaks included.
  static constexpr qsizetype MaxText = qsizetype(1) << 28;
  void CheckRoom() const {
    if (FItems.size() >= MaxItems) throw std::bad_alloc();
  }
  void InsertItem(std::int64_t i, const QString& s, const TValue& obj) {
    CheckConcrete();
    CheckRoom();
    // An index equal to the count is allowed and appends. Sorting is not checked here: script
    // methods refuse sorted lists first, and AddObject passes the index from Find.
    if (i < 0 || i > std::int64_t(FItems.size()))
      throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    FItems.insert(FItems.begin() + i, TItem{s, obj});
  }
  std::int64_t AddObject(const QString& s, const TValue& obj) {
    CheckConcrete();
    // An unsorted list appends without looking for duplicates, whatever FDuplicates says.
    if (!FSorted) {
      CheckRoom();
      FItems.push_back({s, obj});
      return std::int64_t(FItems.size()) - 1;
    }
    std::int64_t i;
    if (Find(s, i)) {
      // With dupIgnore the existing item stays as it is and the new object is dropped; the caller
      // gets the existing item's index.
      if (FDuplicates == 0) return i;
      if (FDuplicates == 2) throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    // Find has set i to the insertion place. With dupAccept that is in front of the items equal to
    // s.
    InsertItem(i, s, obj);
    return i;
  }
  // Text that case folding changes; ASCII text folds to its lower case, so text without
  // capital letters and non-ASCII characters needs no folded copy.
  static bool NeedsFolding(const QString& s) {
    for (const QChar c : s)
      if (c.unicode() >= 0x80 || (c.unicode() >= u'A' && c.unicode() <= u'Z')) return true;
    return false;
  }
  void Sort() {
    if (FItems.size() < 2) return;
    // case-folded keys once, compared as code units: the same order as Cmp; the first eight
    // units are packed inline (big-endian, so integer order is code-unit order) and most
    // comparisons never touch the strings
    struct TKey {
      std::uint64_t FHead[2];
      const char16_t* FData;
      qsizetype FSize;
      size_t FIndex;
    };
    const size_t count = size_t(FItems.size());
    std::vector<QString> folded;  // only the texts folding changes
    std::vector<TKey> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      // A text that needs no folding is keyed by its own characters, so the items must not change
      // until the comparisons are done.
      const QString* f = &FItems[qsizetype(i)].FStr;
      if (NeedsFolding(*f)) {
        if (folded.empty()) folded.reserve(count);  // never reallocates: FData points inside
        folded.push_back(f->toCaseFolded());
        f = &folded.back();
      }
      TKey k{{0, 0}, reinterpret_cast<const char16_t*>(f->constData()), f->size(), i};
      // Each head holds four units, the first in the top 16 bits: "ab" becomes 0x0061006200000000.
      // Unused units are 0, so a shorter text comes before a longer one that starts with it.
      for (qsizetype u = 0; u < 8 && u < f->size(); ++u)
        k.FHead[u / 4] |= std::uint64_t(k.FData[u]) << (16 * (3 - u % 4));
      keys.push_back(k);
    }
    // Only the small keys are swapped here; the items keep their places until the order is known.
    QuickSort(
        0, std::int64_t(count) - 1,
        [&keys](std::int64_t i, std::int64_t j) {
          const TKey& a = keys[size_t(i)];
          const TKey& b = keys[size_t(j)];
          if (a.FHead[0] != b.FHead[0]) return a.FHead[0] < b.FHead[0] ? -1 : 1;
          if (a.FHead[1] != b.FHead[1]) return a.FHead[1] < b.FHead[1] ? -1 : 1;
          const qsizetype n = std::min(a.FSize, b.FSize);
          // Equal heads mean the first eight units agree, so comparing resumes at the ninth. The
          // lengths decide last, which also separates texts whose heads match only through zero
          // padding.
          for (qsizetype k = 8; k < n; ++k)
            if (a.FData[k] != b.FData[k]) return a.FData[k] < b.FData[k] ? -1 : 1;
          return a.FSize < b.FSize ? -1 : a.FSize > b.FSize ? 1 : 0;
        },
        [&keys](std::int64_t i, std::int64_t j) { std::swap(keys[size_t(i)], keys[size_t(j)]); });
    // items moved into their sorted places in place, one cycle of the permutation at a time
    std::vector<size_t> from(count);
    // from[p] is the old index of the item that belongs at p. For C, A, B it is 1, 2, 0.
    for (size_t i = 0; i < count; ++i) from[i] = keys[i].FIndex;
    keys.clear();
    folded.clear();
    TItem* items = FItems.data();
    for (size_t start = 0; start < count; ++start) {
      // An item already in place needs no move, and count, which is no valid index, marks places
      // handled by an earlier cycle.
      if (from[start] == start || from[start] == count) continue;
      TItem keep = std::move(items[start]);
      size_t j = start;
      // Fills each hole from its source, which becomes the next hole. With 1, 2, 0, C is kept
      // aside, A moves to 0, B to 1, and the loop stops at 2, where C goes. Each item is moved
      // rather than copied.
      while (from[j] != start) {
        const size_t src = from[j];
        items[j] = std::move(items[src]);
        from[j] = count;
        j = src;
      }
      items[j] = std::move(keep);
      from[j] = count;
    }
  }
  QString Text() const {
    qsizetype size = 0;
    for (const TItem& it : FItems) {
      size += it.FStr.size() + 2;
      // The size is added up before anything is built, so text that is too long is refused without
      // allocating it.
      if (size > MaxText) throw std::bad_alloc();
    }
    QString r;
    r.reserve(size);
    for (const TItem& it : FItems) {
      r += it.FStr;
      // Every line gets a break, the last one too: a, b gives "a\r\nb\r\n", and an empty list
      // gives an empty string.
      r += QStringLiteral("\r\n");
    }
    return r;
  }
  void SetText(const QString& t) {
    FItems.clear();
    qsizetype i = 0;
    while (i < t.size()) {
      qsizetype j = i;
      while (j < t.size() && t[j] != u'\r' && t[j] != u'\n') ++j;
      // Goes through AddObject, so in a sorted list the lines may end up in another order, and
      // dupIgnore drops repeated ones.
      AddObject(t.mid(i, j - i), TValue());
      // CR, LF and CR LF each count as one break. "a\r\n\r\nb" gives a, an empty line and b, while
      // a break at the very end adds no empty line.
      if (j < t.size() && t[j] == u'\r') ++j;
      if (j < t.size() && t[j] == u'\n') ++j;
      i = j;
    }
  }
  QString CommaText() const {
    // A single empty item would otherwise give the same empty text as an empty list.
    if (FItems.size() == 1 && FItems[0].FStr.isEmpty()) return QStringLiteral("\"\"");
    QString r;
    for (qsizetype k = 0; k < FItems.size(); ++k) {
      const QString& s = FItems[k].FStr;
      bool quote = false;
      for (QChar c : s)
        if (c.unicode() <= u' ' || c == u'"' || c == u',') {
          quote = c.unicode() != 0 || true;
          break;
        }
      if (k) r += u',';
      if (quote) {
        r += u'"';
        // A quote inside an item is doubled, which SetCommaText undoes: the item c"d is written as
        // "c""d".
        for (QChar c : s) {
          r += c;
          if (c == u'"') r += c;
        }
        r += u'"';
      } else {
        r += s;
      }
    }
    return r;
  }
  void SetCommaText(const QString& v) {
    FItems.clear();
    qsizetype p = 0;
    const qsizetype n = v.size();
    // Tests k against the length first, so the loops below may run up to the end of the text.
    auto blank = [&](qsizetype k) { return k < n && v[k].unicode() >= 1 && v[k].unicode() <= u' '; };
    while (blank(p)) ++p;
    while (p < n) {
      QString s;
      if (v[p] == u'"') {
        ++p;
        while (p < n) {
          if (v[p] == u'"') {
            // Two quotes in a row stand for one quote in the item; a single one closes it. If no
            // closing quote comes, the item takes the rest of the text.
            if (p + 1 < n && v[p + 1] == u'"') {
              s += u'"';
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += v[p++];
        }
      } else {
        // An unquoted item ends at a blank as well as at a comma, so a b,c gives three items.
        const qsizetype b = p;
        while (p < n && v[p].unicode() > u' ' && v[p] != u',') ++p;
        s = v.mid(b, p - b);
      }
      AddObject(s, TValue());
      while (blank(p)) ++p;
      if (p < n && v[p] == u',') {
        // A comma that ends the text has an empty item after it, so "a," gives a and an empty one.
        // This matches CommaText, which writes an empty last item as nothing after its comma.
        if (p + 1 >= n) AddObject(QString(), TValue());
        // Steps over the comma itself, then over blanks after it. A second comma is left for the
        // next round, which adds an empty item for it.
        do ++p;
        while (blank(p));
      }
    }
  }
  std::int64_t IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < FItems.size(); ++i) {
      const qsizetype eq = FItems[i].FStr.indexOf(u'=');
      // The first line whose part before the first '=' matches without regard to case wins; lines
      // without '=' are passed over.
      if (eq >= 0 && Cmp(FItems[i].FStr.left(eq), name) == 0) return std::int64_t(i);
    }
    return -1;
  }
};

// Picks the encoding from the byte order mark and leaves the mark out of the text; without one the
// bytes are taken as UTF-8.
QString DecodeText(const QByteArray& b) {
  if (b.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(b.mid(3));
  if (b.startsWith("\xFF\xFE"))
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
  if (b.startsWith("\xFE\xFF")) {
    QString s;
    // Big-endian units are put together by hand, so 00 41 gives "A". An odd byte at the end is
    // dropped.
    for (qsizetype i = 2; i + 1 < b.size(); i += 2)
      s += QChar(char16_t((std::uint8_t(b[i]) << 8) | std::uint8_t(b[i + 1])));
    return s;
  }
  return QString::fromUtf8(b);
}

// Builds both script classes on the one TStringsImpl. TStringList declares only what it adds or
// overrides and gets the rest from its parent TStrings, so methods in the lower half work on
// string lists too.
THostClassDef StringsClass(bool list) {
  THostClassDef d;
  d.FName = list ? QStringLiteral("TStringList") : QStringLiteral("TStrings");
  d.FParent = list ? QStringLiteral("TStrings") : QStringLiteral("TPersistent");
  auto create = [list](A& a) {
    auto* s = new TStringsImpl;
    // Only a directly created TStrings is marked abstract.
    s->FAbstract = !list;
    Init(a, s);
  };
  if (list) {
    d.FMethods = {
        M("constructor Create;", create),
        M("function Add(const S: string): Integer; override;",
          [](A& a) { a.SetResult(Me<TStringsImpl>(a)->AddObject(a.Str(0), TValue())); }),
        M("procedure Clear; override;", [](A& a) { Me<TStringsImpl>(a)->FItems.clear(); }),
        M("procedure Delete(Index: Integer); override;",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            s->Check(a.Int(0));
            s->FItems.erase(s->FItems.begin() + a.Int(0));
          }),
        M("procedure Exchange(Index1, Index2: Integer); override;",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            s->Check(a.Int(0));
            s->Check(a.Int(1));
            std::swap(s->FItems[size_t(a.Int(0))], s->FItems[size_t(a.Int(1))]);
          }),
        M("function Find(const S: string; var Index: Integer): Boolean; virtual;",
          [](A& a) {
            // Index is handed back on a miss too, as the place where the text belongs. That is
            // meaningful only when the list is in order.
            std::int64_t i = 0;
            a.SetResult(Me<TStringsImpl>(a)->Find(a.Str(0), i));
            a.SetVar(1, TValue::Int(i));
          }),
        M("function IndexOf(const S: string): Integer; override;",
          [](A& a) { a.SetResult(Me<TStringsImpl>(a)->IndexOf(a.Str(0))); }),
        M("procedure Insert(Index: Integer; const S: string); override;",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            // A caller's index could break the order the binary search needs, so sorted lists take
            // new text only through adding.
            if (s->FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
            s->InsertItem(a.Int(0), a.Str(1), TValue());
          }),
        M("procedure Sort; virtual;", [](A& a) { Me<TStringsImpl>(a)->Sort(); }),
        M("procedure CustomSort(Compare: TStringListSortCompare); virtual;",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            TValue cmp = a.Arg(0);
            TValue self = a.Self();
            if (s->FItems.size() < 2) return;
            // The script's compare function gets the list and two indexes, not texts, so the items
            // themselves are swapped as the sort goes; the indexes then refer to the current
            // order.
            QuickSort(
                0, std::int64_t(s->FItems.size()) - 1,
                [&](std::int64_t i, std::int64_t j) {
                  return int(a.Call(cmp, {self, TValue::Int(i), TValue::Int(j)}).AsInt());
                },
                [&](std::int64_t i, std::int64_t j) { std::swap(s->FItems[size_t(i)], s->FItems[size_t(j)]); });
          }),
    };
    d.FProperties = {
        P(
            "Duplicates: TDuplicates", [](A& a) { a.SetResult(std::int64_t(Me<TStringsImpl>(a)->FDuplicates)); },
            [](A& a) { Me<TStringsImpl>(a)->FDuplicates = int(a.Int(0)); }),
        P(
            "Sorted: Boolean", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->FSorted); },
            [](A& a) {
              auto* s = Me<TStringsImpl>(a);
              // The items are sorted before the flag is set, as Find depends on their order from
              // then on. Setting True again does not sort anew, and turning the flag off keeps the
              // order.
              if (a.Bool(0) && !s->FSorted) s->Sort();
              s->FSorted = a.Bool(0);
            }),
    };
    return d;
  }
  d.FMethods = {
      M("constructor Create;", create),
      M("function Add(const S: string): Integer; virtual;",
        [](A& a) { a.SetResult(Me<TStringsImpl>(a)->AddObject(a.Str(0), TValue())); }),
      M("function AddObject(const S: string; AObject: TObject): Integer; virtual;",
        [](A& a) { a.SetResult(Me<TStringsImpl>(a)->AddObject(a.Str(0), a.Arg(1))); }),
      M("procedure Append(const S: string);", [](A& a) { Me<TStringsImpl>(a)->AddObject(a.Str(0), TValue()); }),
      M("procedure AddStrings(Strings: TStrings); virtual;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          auto* src = ArgObj<TStringsImpl>(a, 0);
          // A nil source adds nothing and raises no error.
          if (!src) return;
          // Adding a list to itself would change FItems during the loop. The copy shares its data
          // until one side is written to, so it costs little.
          const auto items = src->FItems;
          for (const auto& it : items) s->AddObject(it.FStr, it.FObj);
        }),
      M("procedure Assign(Source: TPersistent); override;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          auto* src = ArgObj<TStringsImpl>(a, 0);
          // CannotAssign must not return, since src is used right after it.
          if (!src) CannotAssign(a, a.Arg(0));
          // Taken before the clear, so assigning a list to itself keeps its items. Sorted and
          // Duplicates are not copied: the target's own settings decide order and repeats.
          const auto items = src->FItems;
          s->FItems.clear();
          for (const auto& it : items) s->AddObject(it.FStr, it.FObj);
        }),
      M("procedure BeginUpdate;", [](A& a) { ++Me<TStringsImpl>(a)->FUpdate; }),
      M("procedure Clear; virtual;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          s->CheckConcrete();
          s->FItems.clear();
        }),
      M("procedure Delete(Index: Integer); virtual; abstract;", nullptr),
      M("procedure EndUpdate;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          // An EndUpdate without a matching BeginUpdate leaves the counter at 0.
          if (s->FUpdate > 0) --s->FUpdate;
        }),
      M("function Equals(Strings: TStrings): Boolean;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          auto* o = ArgObj<TStringsImpl>(a, 0);
          bool eq = o && o->FItems.size() == s->FItems.size();
          // Texts are compared exactly, so case matters here, unlike in IndexOf. Objects are not
          // compared, and a nil list is never equal.
          for (qsizetype i = 0; eq && i < s->FItems.size(); ++i) eq = s->FItems[i].FStr == o->FItems[i].FStr;
          a.SetResult(eq);
        }),
      M("procedure Exchange(Index1, Index2: Integer); virtual;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          s->Check(a.Int(0));
          s->Check(a.Int(1));
          std::swap(s->FItems[size_t(a.Int(0))], s->FItems[size_t(a.Int(1))]);
        }),
      M("function GetText: PChar; virtual;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->Text()); }),
      M("function IndexOf(const S: string): Integer; virtual;",
        [](A& a) { a.SetResult(Me<TStringsImpl>(a)->IndexOf(a.Str(0))); }),
      M("function IndexOfName(const Name: string): Integer; virtual;",
        [](A& a) { a.SetResult(Me<TStringsImpl>(a)->IndexOfName(a.Str(0))); }),
      M("function IndexOfObject(AObject: TObject): Integer; virtual;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          for (qsizetype i = 0; i < s->FItems.size(); ++i)
            if (SameIdentity(s->FItems[i].FObj, a.Arg(0))) {
              a.SetResult(std::int64_t(i));
              return;
            }
          a.SetResult(-1);
        }),
      M("procedure Insert(Index: Integer; const S: string); virtual; abstract;", nullptr),
      M("procedure InsertObject(Index: Integer; const S: string; AObject: TObject); virtual;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          if (s->FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
          s->InsertItem(a.Int(0), a.Str(1), a.Arg(2));
        }),
      M("procedure LoadFromFile(const FileName: string); virtual;",
        [](A& a) {
          QFile f(a.Str(0));
          if (!f.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(a.Str(0), f.errorString()));
          // Reached only once the file is open, so a failed open leaves the list as it was.
          Me<TStringsImpl>(a)->SetText(DecodeText(f.readAll()));
        }),
      M("procedure LoadFromStream(Stream: TStream); virtual;",
        [](A& a) { Me<TStringsImpl>(a)->SetText(DecodeText(ReadAll(StreamArg(a, 0)))); }),
      M("procedure Move(CurIndex, NewIndex: Integer); virtual;",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          // Equal indexes return before the range checks, so they raise nothing even when out of
          // range.
          if (a.Int(0) == a.Int(1)) return;
          s->Check(a.Int(0));
          s->Check(a.Int(1));
          auto item = s->FItems[size_t(a.Int(0))];
          s->FItems.erase(s->FItems.begin() + a.Int(0));
          // NewIndex is the item's final position, counted after its removal: moving 0 to 2 in A,
          // B, C, D gives B, C, A, D. The last index is still valid for the shortened list and
          // appends.
          s->FItems.insert(s->FItems.begin() + a.Int(1), item);
        }),
      M("procedure SaveToFile(const FileName: string); virtual;",
        [](A& a) {
          QFile f(a.Str(0));
          if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(a.Str(0), f.errorString()));
          // Written as UTF-8 without a byte order mark, which DecodeText reads back by default.
          f.write(Me<TStringsImpl>(a)->Text().toUtf8());
        }),
      M("procedure SaveToStream(Stream: TStream); virtual;",
        [](A& a) {
          const QByteArray b = Me<TStringsImpl>(a)->Text().toUtf8();
          StreamArg(a, 0)->Write(b.constData(), b.size());
        }),
      M("procedure SetText(Text: PChar); virtual;", [](A& a) { Me<TStringsImpl>(a)->SetText(a.Str(0)); }),
  };
  d.FProperties = {
      P(
          "Capacity: Integer",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            // Never reports less than the number of items, even when a script set a smaller value.
            a.SetResult(std::max<std::int64_t>(s->FCapacity, s->FItems.size()));
          },
          [](A& a) { Me<TStringsImpl>(a)->FCapacity = a.Int(0); }),
      P(
          "CommaText: string", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->CommaText()); },
          [](A& a) { Me<TStringsImpl>(a)->SetCommaText(a.Str(0)); }),
      P("Count: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TStringsImpl>(a)->FItems.size())); }),
      P(
          "Names[Index: Integer]: string",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            s->Check(a.Int(0));
            const QString& v = s->FItems[size_t(a.Int(0))].FStr;
            const qsizetype eq = v.indexOf(u'=');
            // A line without '=' has no name and gives an empty string, not the whole line.
            a.SetResult(eq < 0 ? QString() : v.left(eq));
          },
          nullptr, "Name"),
      P(
          "Objects[Index: Integer]: TObject",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            s->Check(a.Int(0));
            a.SetResult(s->FItems[size_t(a.Int(0))].FObj);
          },
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            s->Check(a.Int(0));
            s->FItems[size_t(a.Int(0))].FObj = a.Arg(1);
          },
          "Object"),
      P(
          "Values[const Name: string]: string",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            const std::int64_t i = s->IndexOfName(a.Str(0));
            // The name and its '=' are skipped by length: for "host" and the line "Host=abc",
            // mid(5) gives "abc". A missing name and an empty value both read as an empty string.
            a.SetResult(i < 0 ? QString() : s->FItems[size_t(i)].FStr.mid(a.Str(0).size() + 1));
          },
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            const QString name = a.Str(0), value = a.Str(1);
            std::int64_t i = s->IndexOfName(name);
            // An empty value deletes the line instead of storing "name=".
            if (!value.isEmpty()) {
              if (i < 0) {
                s->AddObject(name + u'=' + value, TValue());
              } else {
                // Replaces the whole line with the caller's spelling of the name; position and
                // object stay.
                s->FItems[size_t(i)].FStr = name + u'=' + value;
              }
            } else if (i >= 0) {
              s->FItems.erase(s->FItems.begin() + i);
            }
          },
          "Value"),
      P(
          "Strings[Index: Integer]: string",
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            s->Check(a.Int(0));
            a.SetResult(s->FItems[size_t(a.Int(0))].FStr);
          },
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            // A new text could belong somewhere else in the order, so a sorted list refuses it;
            // changing an object, which plays no part in sorting, is allowed.
            if (s->FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
            s->Check(a.Int(0));
            s->FItems[size_t(a.Int(0))].FStr = a.Str(1);
          },
          "String", true),
      P(
          "Text: string", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->Text()); },
          [](A& a) { Me<TStringsImpl>(a)->SetText(a.Str(0)); }),
  };
  return d;
}

}  // namespace vlx::pascal::rtlclasses
