// The classes unit of the script run-time library: lists, bits, persistent objects and
// collections, string lists, streams, the text parser and components.
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "platform/pascal/compiler.h"
#include "platform/pascal/rtl.h"
#include "platform/pascal/rtl_internal.h"
#include "platform/pascal/runtime.h"
#include "platform/rtl/strings.h"

namespace vlx::pascal::rtlimpl {
// One line of a string list with its object.
struct TStrItem {
  QString FStr;
  TValue FObj;
};
}  // namespace vlx::pascal::rtlimpl
Q_DECLARE_TYPEINFO(vlx::pascal::rtlimpl::TStrItem, Q_RELOCATABLE_TYPE);

namespace vlx::pascal {

VLX_DECLARE_EXCEPTION(EStringListError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EBitsError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EStreamError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EFOpenError, EStreamError)
VLX_DECLARE_EXCEPTION(EFCreateError, EStreamError)
VLX_DECLARE_EXCEPTION(EReadError, EStreamError)
VLX_DECLARE_EXCEPTION(EWriteError, EStreamError)
VLX_DECLARE_EXCEPTION(EParserError, rtl::Exception)
VLX_DECLARE_EXCEPTION(EClassNotFound, rtl::Exception)
VLX_DECLARE_EXCEPTION(EResNotFound, rtl::Exception)
VLX_DECLARE_EXCEPTION(EAbstractError, rtl::Exception)

namespace {

using A = TCallArgs;

// Every host part of this unit derives from TRtlObject, so methods can check what they get.
struct TRtlObject {
  virtual ~TRtlObject() = default;
};
void DeleteRtl(void* p) { delete static_cast<TRtlObject*>(p); }

template <class T>
T* Me(A& a) {
  T* t = dynamic_cast<T*>(a.SelfHost<TRtlObject>());
  if (!t) a.RaiseAccessViolation();
  return t;
}
template <class T>
T* ArgObj(A& a, int i) {
  TObjectObj* o = a.Obj(i);
  if (!o || !o->FHost) return nullptr;
  return dynamic_cast<T*>(static_cast<TRtlObject*>(o->FHost));
}
void Init(A& a, TRtlObject* p) { a.InitHost(p, &DeleteRtl); }

[[noreturn]] void ListIndexError(std::int64_t i) { throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(i)); }
[[noreturn]] void NotSupported(const QString& what) { throw rtl::ENotSupportedException(what); }

// The position of an object in a list of references, -1 when absent.
std::int64_t IndexOfIdentity(const std::vector<TValue>& v, const TValue& x) {
  for (size_t i = 0; i < v.size(); ++i)
    if (SameIdentity(v[i], x)) return std::int64_t(i);
  return -1;
}
void RemoveIdentity(std::vector<TValue>& v, const TValue& x) {
  const std::int64_t i = IndexOfIdentity(v, x);
  if (i >= 0) v.erase(v.begin() + i);
}
void MoveIdentity(std::vector<TValue>& v, const TValue& x, std::int64_t to) {
  const std::int64_t i = IndexOfIdentity(v, x);
  if (i < 0) return;
  TValue keep = v[size_t(i)];
  v.erase(v.begin() + i);
  v.insert(v.begin() + to, keep);
}

THostMethod M(const char* decl, THostFn fn) { return {QString::fromLatin1(decl), std::move(fn)}; }
THostProperty P(const char* decl, THostFn get, THostFn set = nullptr, const char* acc = nullptr, bool def = false) {
  return {QString::fromLatin1(decl), std::move(get), std::move(set), acc ? QString::fromLatin1(acc) : QString(), def, false};
}

// Delphi's QuickSort, so that equal items end in the same order as there.
template <class TCmp, class TExch>
void QuickSort(std::int64_t L, std::int64_t R, const TCmp& cmp, const TExch& exch) {
  std::int64_t I, J, Pv;
  do {
    I = L;
    J = R;
    Pv = (L + R) >> 1;
    do {
      while (cmp(I, Pv) < 0) ++I;
      while (cmp(J, Pv) > 0) --J;
      if (I <= J) {
        if (I != J) exch(I, J);
        if (Pv == I) Pv = J;
        else if (Pv == J) Pv = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(L, J, cmp, exch);
    L = I;
  } while (I < R);
}

// ---- TList

struct TListImpl : TRtlObject {
  std::vector<TValue> FItems;
  std::int64_t FCapacity = 0;
  void Check(std::int64_t i) const {
    if (i < 0 || i >= std::int64_t(FItems.size())) ListIndexError(i);
  }
  std::int64_t IndexOf(const TValue& v) const { return IndexOfIdentity(FItems, v); }
};

THostClassDef ListClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TList");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TListImpl); }),
      M("function Add(Item: Pointer): Integer;", [](A& a) {
        auto* l = Me<TListImpl>(a);
        l->FItems.push_back(a.Arg(0));
        a.SetResult(std::int64_t(l->FItems.size() - 1));
      }),
      M("procedure Clear;", [](A& a) { Me<TListImpl>(a)->FItems.clear(); }),
      M("procedure Delete(Index: Integer);", [](A& a) {
        auto* l = Me<TListImpl>(a);
        l->Check(a.Int(0));
        l->FItems.erase(l->FItems.begin() + a.Int(0));
      }),
      M("procedure Exchange(Index1, Index2: Integer);", [](A& a) {
        auto* l = Me<TListImpl>(a);
        l->Check(a.Int(0));
        l->Check(a.Int(1));
        std::swap(l->FItems[size_t(a.Int(0))], l->FItems[size_t(a.Int(1))]);
      }),
      M("function Expand: TList;", [](A& a) { a.SetResult(a.Self()); }),
      M("function Extract(Item: Pointer): Pointer;", [](A& a) {
        auto* l = Me<TListImpl>(a);
        const std::int64_t i = l->IndexOf(a.Arg(0));
        if (i < 0) { a.SetResult(TValue()); return; }
        a.SetResult(l->FItems[size_t(i)]);
        l->FItems.erase(l->FItems.begin() + i);
      }),
      M("function First: Pointer;", [](A& a) { auto* l = Me<TListImpl>(a); l->Check(0); a.SetResult(l->FItems.front()); }),
      M("function IndexOf(Item: Pointer): Integer;", [](A& a) { a.SetResult(Me<TListImpl>(a)->IndexOf(a.Arg(0))); }),
      M("procedure Insert(Index: Integer; Item: Pointer);", [](A& a) {
        auto* l = Me<TListImpl>(a);
        if (a.Int(0) < 0 || a.Int(0) > std::int64_t(l->FItems.size())) ListIndexError(a.Int(0));
        l->FItems.insert(l->FItems.begin() + a.Int(0), a.Arg(1));
      }),
      M("function Last: Pointer;", [](A& a) {
        auto* l = Me<TListImpl>(a);
        l->Check(std::int64_t(l->FItems.size()) - 1);
        a.SetResult(l->FItems.back());
      }),
      M("procedure Move(CurIndex, NewIndex: Integer);", [](A& a) {
        auto* l = Me<TListImpl>(a);
        l->Check(a.Int(0));
        l->Check(a.Int(1));
        TValue v = l->FItems[size_t(a.Int(0))];
        l->FItems.erase(l->FItems.begin() + a.Int(0));
        l->FItems.insert(l->FItems.begin() + a.Int(1), v);
      }),
      M("function Remove(Item: Pointer): Integer;", [](A& a) {
        auto* l = Me<TListImpl>(a);
        const std::int64_t i = l->IndexOf(a.Arg(0));
        if (i >= 0) l->FItems.erase(l->FItems.begin() + i);
        a.SetResult(i);
      }),
      M("procedure Pack;", [](A& a) {
        auto& v = Me<TListImpl>(a)->FItems;
        v.erase(std::remove_if(v.begin(), v.end(), [](const TValue& x) { return x.IsEmpty(); }), v.end());
      }),
      M("procedure Sort(Compare: TListSortCompare);", [](A& a) {
        auto* l = Me<TListImpl>(a);
        TValue cmp = a.Arg(0);
        if (l->FItems.size() < 2) return;
        QuickSort(
            0, std::int64_t(l->FItems.size()) - 1,
            [&](std::int64_t i, std::int64_t j) { return int(a.Call(cmp, {l->FItems[size_t(i)], l->FItems[size_t(j)]}).AsInt()); },
            [&](std::int64_t i, std::int64_t j) { std::swap(l->FItems[size_t(i)], l->FItems[size_t(j)]); });
      }),
  };
  d.FProperties = {
      P("Capacity: Integer", [](A& a) { auto* l = Me<TListImpl>(a); a.SetResult(std::max<std::int64_t>(l->FCapacity, l->FItems.size())); },
        [](A& a) {
          auto* l = Me<TListImpl>(a);
          if (a.Int(0) < std::int64_t(l->FItems.size()) || a.Int(0) > 134217727)
            throw rtl::EListError(QStringLiteral("List capacity out of bounds (%1)").arg(a.Int(0)));
          l->FCapacity = a.Int(0);
        }),
      P("Count: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TListImpl>(a)->FItems.size())); }),
      P("Items[Index: Integer]: Pointer", [](A& a) { auto* l = Me<TListImpl>(a); l->Check(a.Int(0)); a.SetResult(l->FItems[size_t(a.Int(0))]); },
        [](A& a) { auto* l = Me<TListImpl>(a); l->Check(a.Int(0)); l->FItems[size_t(a.Int(0))] = a.Arg(1); }, "Item", true),
      P("List: PPointerList", [](A&) { NotSupported(QStringLiteral("TList.List gives raw memory, which scripts cannot reach; use Items")); }),
  };
  return d;
}

// ---- TBits

struct TBitsImpl : TRtlObject {
  std::vector<bool> FBits;
};

THostClassDef BitsClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TBits");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TBitsImpl); }),
      M("function OpenBit: Integer;", [](A& a) {
        auto& b = Me<TBitsImpl>(a)->FBits;
        auto it = std::find(b.begin(), b.end(), false);
        a.SetResult(std::int64_t(it - b.begin()));
      }),
  };
  d.FProperties = {
      P("Bits[Index: Integer]: Boolean",
        [](A& a) {
          auto& b = Me<TBitsImpl>(a)->FBits;
          if (a.Int(0) < 0) throw EBitsError(QStringLiteral("Bits index out of range"));
          a.SetResult(a.Int(0) < std::int64_t(b.size()) && b[size_t(a.Int(0))]);
        },
        [](A& a) {
          auto& b = Me<TBitsImpl>(a)->FBits;
          if (a.Int(0) < 0 || a.Int(0) > 134217727) throw EBitsError(QStringLiteral("Bits index out of range"));
          if (a.Int(0) >= std::int64_t(b.size())) b.resize(size_t(a.Int(0) + 1), false);
          b[size_t(a.Int(0))] = a.Bool(1);
        },
        "Bit", true),
      P("Size: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TBitsImpl>(a)->FBits.size())); }),
  };
  return d;
}

// ---- TPersistent, TCollection, TCollectionItem

struct TPersistentImpl : TRtlObject {};

[[noreturn]] void CannotAssign(A& a, const TValue& src) {
  const TObjectObj* s = AsObject(src);
  const QString self = a.SelfObj()->FClass->FName;
  throw rtl::EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(s ? s->FClass->FName : QStringLiteral("nil"), self));
}

struct TCollectionImpl : TPersistentImpl {
  TClassInfo* FItemClass = nullptr;
  std::vector<TValue> FItems;
  std::int64_t FNextId = 0;
  int FUpdate = 0;
};

struct TCollectionItemImpl : TPersistentImpl {
  TValue FCollection;
  std::int64_t FId = 0;
  QString FDisplayName;
};

TCollectionImpl* CollOf(const TValue& v) {
  const TObjectObj* o = AsObject(v);
  return o && o->FHost ? dynamic_cast<TCollectionImpl*>(static_cast<TRtlObject*>(o->FHost)) : nullptr;
}

void DetachItem(const TValue& item, TCollectionItemImpl* it) {
  if (TCollectionImpl* c = CollOf(it->FCollection)) RemoveIdentity(c->FItems, item);
  it->FCollection.Clear();
}

void AttachItem(const TValue& item, TCollectionItemImpl* it, const TValue& coll) {
  if (TCollectionImpl* c = CollOf(coll)) {
    it->FCollection = coll;
    it->FId = c->FNextId++;
    c->FItems.push_back(item);
  }
}

THostClassDef PersistentClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TPersistent");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TPersistentImpl); }),
      M("procedure Assign(Source: TPersistent); virtual;", [](A& a) { CannotAssign(a, a.Arg(0)); }),
      M("function GetNamePath: string; virtual;", [](A& a) { a.SetResult(a.SelfObj()->FClass->FName); }),
  };
  return d;
}

THostClassDef CollectionItemClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TCollectionItem");
  d.FParent = QStringLiteral("TPersistent");
  d.FMethods = {
      M("constructor Create(Collection: TCollection); virtual;", [](A& a) {
        auto* it = new TCollectionItemImpl;
        Init(a, it);
        AttachItem(a.Self(), it, a.Arg(0));
      }),
      M("function GetNamePath: string; override;", [](A& a) {
        auto* it = Me<TCollectionItemImpl>(a);
        TCollectionImpl* c = CollOf(it->FCollection);
        a.SetResult(c ? AsObject(it->FCollection)->FClass->FName + QStringLiteral("[%1]").arg(IndexOfIdentity(c->FItems, a.Self()))
                      : a.SelfObj()->FClass->FName);
      }),
      M("destructor Destroy; override;", [](A& a) {
        if (auto* it = dynamic_cast<TCollectionItemImpl*>(static_cast<TRtlObject*>(a.SelfObj()->FHost))) DetachItem(a.Self(), it);
      }),
  };
  d.FProperties = {
      P("Collection: TCollection", [](A& a) { a.SetResult(Me<TCollectionItemImpl>(a)->FCollection); },
        [](A& a) {
          auto* it = Me<TCollectionItemImpl>(a);
          TValue coll = a.Arg(0);
          DetachItem(a.Self(), it);
          AttachItem(a.Self(), it, coll);
        }),
      P("ID: Integer", [](A& a) { a.SetResult(Me<TCollectionItemImpl>(a)->FId); }),
      P("Index: Integer",
        [](A& a) {
          TCollectionImpl* c = CollOf(Me<TCollectionItemImpl>(a)->FCollection);
          a.SetResult(c ? IndexOfIdentity(c->FItems, a.Self()) : -1);
        },
        [](A& a) {
          TCollectionImpl* c = CollOf(Me<TCollectionItemImpl>(a)->FCollection);
          if (!c) return;
          const std::int64_t to = a.Int(0);
          if (to < 0 || to >= std::int64_t(c->FItems.size())) ListIndexError(to);
          MoveIdentity(c->FItems, a.Self(), to);
        }),
      P("DisplayName: string",
        [](A& a) {
          auto* it = Me<TCollectionItemImpl>(a);
          a.SetResult(it->FDisplayName.isEmpty() ? a.SelfObj()->FClass->FName : it->FDisplayName);
        },
        [](A& a) { Me<TCollectionItemImpl>(a)->FDisplayName = a.Str(0); }),
  };
  return d;
}

THostClassDef CollectionClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TCollection");
  d.FParent = QStringLiteral("TPersistent");
  auto add = [](A& a) {
    auto* c = Me<TCollectionImpl>(a);
    if (!c->FItemClass) throw rtl::EListError(QStringLiteral("The collection has no item class"));
    return ConstructInstance(a.Runtime(), c->FItemClass, QStringLiteral("Create"), {a.Self()});
  };
  auto clear = [](A& a) {
    auto* c = Me<TCollectionImpl>(a);
    std::vector<TValue> items = c->FItems;
    for (const TValue& v : items) FreeObject(a.Runtime(), v);
    c->FItems.clear();
  };
  d.FMethods = {
      M("constructor Create(ItemClass: TCollectionItemClass);", [](A& a) {
        auto* c = new TCollectionImpl;
        c->FItemClass = a.Arg(0).C();
        Init(a, c);
      }),
      M("function Add: TCollectionItem;", [add](A& a) { a.SetResult(add(a)); }),
      M("procedure Assign(Source: TPersistent); override;", [add, clear](A& a) {
        TCollectionImpl* src = CollOf(a.Arg(0));
        if (!src) CannotAssign(a, a.Arg(0));
        std::vector<TValue> items = src->FItems;
        clear(a);
        for (const TValue& s : items) {
          TValue n = add(a);
          InvokeMethod(a.Runtime(), n, QStringLiteral("Assign"), {s});
        }
      }),
      M("procedure BeginUpdate; virtual;", [](A& a) { ++Me<TCollectionImpl>(a)->FUpdate; }),
      M("procedure Clear;", clear),
      M("procedure Delete(Index: Integer);", [](A& a) {
        auto* c = Me<TCollectionImpl>(a);
        if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FItems.size())) ListIndexError(a.Int(0));
        TValue item = c->FItems[size_t(a.Int(0))];
        FreeObject(a.Runtime(), item);
        RemoveIdentity(c->FItems, item);
      }),
      M("procedure EndUpdate; virtual;", [](A& a) { auto* c = Me<TCollectionImpl>(a); if (c->FUpdate > 0) --c->FUpdate; }),
      M("function FindItemID(ID: Integer): TCollectionItem;", [](A& a) {
        for (const TValue& v : Me<TCollectionImpl>(a)->FItems) {
          const TObjectObj* o = AsObject(v);
          auto* it = o && o->FHost ? dynamic_cast<TCollectionItemImpl*>(static_cast<TRtlObject*>(o->FHost)) : nullptr;
          if (it && it->FId == a.Int(0)) { a.SetResult(v); return; }
        }
        a.SetResult(TValue());
      }),
      M("function GetNamePath: string; override;", [](A& a) { a.SetResult(a.SelfObj()->FClass->FName); }),
      M("function Insert(Index: Integer): TCollectionItem;", [add](A& a) {
        auto* c = Me<TCollectionImpl>(a);
        const std::int64_t idx = a.Int(0);
        if (idx < 0 || idx > std::int64_t(c->FItems.size())) ListIndexError(idx);
        TValue n = add(a);
        c->FItems.pop_back();
        c->FItems.insert(c->FItems.begin() + idx, n);
        a.SetResult(n);
      }),
      M("destructor Destroy; override;", [clear](A& a) { if (a.SelfObj()->FHost) clear(a); }),
  };
  d.FProperties = {
      P("Count: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TCollectionImpl>(a)->FItems.size())); }),
      P("ItemClass: TCollectionItemClass", [](A& a) { a.SetResult(TValue::Class(Me<TCollectionImpl>(a)->FItemClass)); }),
      P("Items[Index: Integer]: TCollectionItem",
        [](A& a) {
          auto* c = Me<TCollectionImpl>(a);
          if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FItems.size())) ListIndexError(a.Int(0));
          a.SetResult(c->FItems[size_t(a.Int(0))]);
        },
        [](A& a) {
          auto* c = Me<TCollectionImpl>(a);
          if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FItems.size())) ListIndexError(a.Int(0));
          InvokeMethod(a.Runtime(), c->FItems[size_t(a.Int(0))], QStringLiteral("Assign"), {a.Arg(1)});
        },
        "Item"),
  };
  return d;
}

// ---- streams

struct TStreamImpl : TRtlObject {
  virtual qint64 Read(char* p, qint64 n) = 0;
  virtual qint64 Write(const char* p, qint64 n) = 0;
  virtual qint64 Seek(qint64 off, int origin) = 0;
  virtual qint64 Size() { const qint64 pos = Seek(0, 1); const qint64 s = Seek(0, 2); Seek(pos, 0); return s; }
  virtual void SetSize(qint64) { throw EStreamError(QStringLiteral("Stream size cannot be changed")); }
};

struct TMemStream : TStreamImpl {
  QByteArray FData;
  qint64 FPos = 0;
  qint64 Read(char* p, qint64 n) override {
    const qint64 k = std::max<qint64>(0, std::min(n, FData.size() - FPos));
    if (k > 0) std::memcpy(p, FData.constData() + FPos, size_t(k));
    FPos += k;
    return k;
  }
  qint64 Write(const char* p, qint64 n) override {
    if (FPos + n > FData.size()) FData.resize(FPos + n);
    std::memcpy(FData.data() + FPos, p, size_t(n));
    FPos += n;
    return n;
  }
  qint64 Seek(qint64 off, int origin) override {
    const qint64 base = origin == 1 ? FPos : origin == 2 ? FData.size() : 0;
    FPos = std::max<qint64>(0, base + off);
    return FPos;
  }
  qint64 Size() override { return FData.size(); }
  void SetSize(qint64 n) override {
    if (n < 0 || n > (qint64(1) << 30)) throw EStreamError(QStringLiteral("Out of memory while expanding memory stream"));
    FData.resize(n);
    if (FPos > n) FPos = n;
  }
};

struct TStringStreamImpl : TMemStream {};
struct TResourceStreamImpl : TMemStream {};

struct TFileStreamImpl : TStreamImpl {
  QFile* FFile = nullptr;  // owned when FOwn
  bool FOwn = false;
  int FHandle = -1;
  ~TFileStreamImpl() override {
    if (FOwn) delete FFile;
  }
  qint64 Read(char* p, qint64 n) override { const qint64 r = FFile->read(p, n); return r < 0 ? 0 : r; }
  qint64 Write(const char* p, qint64 n) override { const qint64 r = FFile->write(p, n); return r < 0 ? 0 : r; }
  qint64 Seek(qint64 off, int origin) override {
    const qint64 base = origin == 1 ? FFile->pos() : origin == 2 ? FFile->size() : 0;
    const qint64 np = std::max<qint64>(0, base + off);
    FFile->seek(np);
    return FFile->pos();
  }
  qint64 Size() override { return FFile->size(); }
  void SetSize(qint64 n) override {
    if (!FFile->resize(n)) throw EStreamError(QStringLiteral("Stream size cannot be changed"));
  }
};

TStreamImpl* StreamArg(A& a, int i) {
  auto* s = ArgObj<TStreamImpl>(a, i);
  if (!s) throw rtl::EArgumentException(QStringLiteral("A stream is required"));
  return s;
}

// Untyped buffers: a string takes or gives its characters as bytes, an ordinal its bytes.
QByteArray BufferBytes(const TValue& buf, qint64 count) {
  QByteArray b;
  if (buf.IsString()) b = buf.S().toLatin1();
  else {
    const std::int64_t v = buf.AsInt();
    for (int i = 0; i < 8; ++i) b += char((v >> (8 * i)) & 0xFF);
  }
  if (count < b.size()) b.truncate(count);
  return b;
}
void SetBuffer(TValue& buf, const QByteArray& bytes) {
  if (buf.IsString()) buf.SetStr(QString::fromLatin1(bytes));
  else {
    std::int64_t v = 0;
    for (int i = 0; i < bytes.size() && i < 8; ++i) v |= std::int64_t(std::uint8_t(bytes[i])) << (8 * i);
    buf.SetInt(v);
  }
}

QByteArray ReadAll(TStreamImpl* s) {
  QByteArray out;
  char buf[65536];
  qint64 n;
  while ((n = s->Read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

THostClassDef StreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TStream");
  d.FDeleter = &DeleteRtl;
  auto read = [](A& a) {
    auto* s = Me<TStreamImpl>(a);
    const qint64 n = std::max<std::int64_t>(0, std::min<std::int64_t>(a.Int(1), 1 << 30));
    QByteArray b(n, 0);
    const qint64 got = s->Read(b.data(), n);
    b.truncate(got);
    SetBuffer(a.Arg(0), b);
    return got;
  };
  auto write = [](A& a) {
    auto* s = Me<TStreamImpl>(a);
    const QByteArray b = BufferBytes(a.Arg(0), a.Int(1));
    return s->Write(b.constData(), b.size());
  };
  auto noComponents = [](A&) { NotSupported(QStringLiteral("Component streaming is not available to scripts")); };
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TMemStream); }),
      M("function Read(var Buffer; Count: Longint): Longint; virtual;", [read](A& a) { a.SetResult(read(a)); }),
      M("function Write(const Buffer; Count: Longint): Longint; virtual;", [write](A& a) { a.SetResult(write(a)); }),
      M("function Seek(Offset: Longint; Origin: Word): Longint; virtual;",
        [](A& a) { a.SetResult(Me<TStreamImpl>(a)->Seek(a.Int(0), int(a.Int(1)))); }),
      M("procedure ReadBuffer(var Buffer; Count: Longint);", [read](A& a) {
        if (read(a) != a.Int(1)) throw EReadError(QStringLiteral("Stream read error"));
      }),
      M("procedure WriteBuffer(const Buffer; Count: Longint);", [write](A& a) {
        if (write(a) != a.Int(1)) throw EWriteError(QStringLiteral("Stream write error"));
      }),
      M("function CopyFrom(Source: TStream; Count: Int64): Int64;", [](A& a) {
        auto* s = Me<TStreamImpl>(a);
        TStreamImpl* src = StreamArg(a, 0);
        qint64 count = a.Int(1);
        if (count == 0) {
          src->Seek(0, 0);
          count = src->Size();
        }
        char buf[65536];
        qint64 done = 0;
        while (done < count) {
          const qint64 n = src->Read(buf, std::min<qint64>(sizeof buf, count - done));
          if (n <= 0) throw EReadError(QStringLiteral("Stream read error"));
          s->Write(buf, n);
          done += n;
        }
        a.SetResult(std::int64_t(done));
      }),
      M("function ReadComponent(Instance: TComponent): TComponent;", noComponents),
      M("function ReadComponentRes(Instance: TComponent): TComponent;", noComponents),
      M("procedure WriteComponent(Instance: TComponent);", noComponents),
      M("procedure WriteResourceHeader(const ResName: string; out FixupInfo: Integer);", noComponents),
      M("procedure FixupResourceHeader(FixupInfo: Integer);", noComponents),
      M("procedure ReadResHeader;", noComponents),
  };
  d.FProperties = {
      P("Position: Int64", [](A& a) { a.SetResult(std::int64_t(Me<TStreamImpl>(a)->Seek(0, 1))); },
        [](A& a) { Me<TStreamImpl>(a)->Seek(a.Int(0), 0); }),
      P("Size: Int64", [](A& a) { a.SetResult(std::int64_t(Me<TStreamImpl>(a)->Size())); },
        [](A& a) { Me<TStreamImpl>(a)->SetSize(a.Int(0)); }),
  };
  return d;
}

THostClassDef HandleStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("THandleStream");
  d.FParent = QStringLiteral("TStream");
  d.FMethods = {
      M("constructor Create(AHandle: Integer);", [](A& a) {
        QFile* f = rtlimpl::HandleFile(int(a.Int(0)));
        if (!f) throw EFOpenError(QStringLiteral("Invalid file handle %1").arg(a.Int(0)));
        auto* s = new TFileStreamImpl;
        s->FFile = f;
        s->FHandle = int(a.Int(0));
        Init(a, s);
      }),
  };
  d.FProperties = {P("Handle: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TFileStreamImpl>(a)->FHandle)); })};
  return d;
}

THostClassDef FileStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TFileStream");
  d.FParent = QStringLiteral("THandleStream");
  d.FMethods = {
      M("constructor Create(const FileName: string; Mode: Word);", [](A& a) {
        const QString name = a.Str(0);
        const int mode = int(a.Int(1));
        auto f = std::make_unique<QFile>(name);
        bool ok;
        if ((mode & 0xFF00) == 0xFF00) {
          ok = f->open(QIODevice::ReadWrite | QIODevice::Truncate);
          if (!ok) throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(name).absoluteFilePath(), f->errorString()));
        } else {
          const int rw = mode & 3;
          ok = f->open(rw == 1 ? (QIODevice::WriteOnly | QIODevice::ExistingOnly)
                       : rw == 2 ? (QIODevice::ReadWrite | QIODevice::ExistingOnly) : QIODevice::ReadOnly);
          if (!ok) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(QFileInfo(name).absoluteFilePath(), f->errorString()));
        }
        auto* s = new TFileStreamImpl;
        s->FFile = f.release();
        s->FOwn = true;
        Init(a, s);
      }),
  };
  return d;
}

THostClassDef CustomMemoryStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TCustomMemoryStream");
  d.FParent = QStringLiteral("TStream");
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TMemStream); }),
      M("procedure SaveToStream(Stream: TStream);", [](A& a) {
        auto* m = Me<TMemStream>(a);
        StreamArg(a, 0)->Write(m->FData.constData(), m->FData.size());
      }),
      M("procedure SaveToFile(const FileName: string);", [](A& a) {
        QFile f(a.Str(0));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
          throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(a.Str(0), f.errorString()));
        f.write(Me<TMemStream>(a)->FData);
      }),
  };
  d.FProperties = {P("Memory: Pointer", [](A&) { NotSupported(QStringLiteral("TCustomMemoryStream.Memory gives raw memory, which scripts cannot reach")); })};
  return d;
}

THostClassDef MemoryStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TMemoryStream");
  d.FParent = QStringLiteral("TCustomMemoryStream");
  d.FMethods = {
      M("constructor Create;", [](A& a) { Init(a, new TMemStream); }),
      M("procedure Clear;", [](A& a) { auto* m = Me<TMemStream>(a); m->FData.clear(); m->FPos = 0; }),
      M("procedure LoadFromStream(Stream: TStream);", [](A& a) {
        auto* m = Me<TMemStream>(a);
        TStreamImpl* src = StreamArg(a, 0);
        src->Seek(0, 0);
        m->FData = ReadAll(src);
        m->FPos = 0;
      }),
      M("procedure LoadFromFile(const FileName: string);", [](A& a) {
        QFile f(a.Str(0));
        if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(a.Str(0), f.errorString()));
        auto* m = Me<TMemStream>(a);
        m->FData = f.readAll();
        m->FPos = 0;
      }),
      M("procedure SetSize(NewSize: Longint);", [](A& a) { Me<TMemStream>(a)->SetSize(a.Int(0)); }),
  };
  return d;
}

THostClassDef StringStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TStringStream");
  d.FParent = QStringLiteral("TStream");
  d.FMethods = {
      M("constructor Create(const AString: string);", [](A& a) {
        auto* s = new TStringStreamImpl;
        s->FData = a.Str(0).toUtf8();
        Init(a, s);
      }),
      M("function ReadString(Count: Longint): string;", [](A& a) {
        auto* s = Me<TMemStream>(a);
        const qint64 n = std::max<qint64>(0, std::min<qint64>(a.Int(0), s->FData.size() - s->FPos));
        a.SetResult(QString::fromUtf8(s->FData.mid(s->FPos, n)));
        s->FPos += n;
      }),
      M("procedure WriteString(const AString: string);", [](A& a) {
        const QByteArray b = a.Str(0).toUtf8();
        Me<TMemStream>(a)->Write(b.constData(), b.size());
      }),
  };
  d.FProperties = {P("DataString: string", [](A& a) { a.SetResult(QString::fromUtf8(Me<TMemStream>(a)->FData)); })};
  return d;
}

THostClassDef ResourceStreamClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TResourceStream");
  d.FParent = QStringLiteral("TCustomMemoryStream");
  auto refuse = [](A& a) {
    throw EResNotFound(QStringLiteral("Resource %1 not found: this system has no module resources").arg(a.Str(1)));
  };
  d.FMethods = {
      M("constructor Create(Instance: THandle; const ResName: string; ResType: PChar);", refuse),
      M("constructor CreateFromID(Instance: THandle; ResID: Integer; ResType: PChar);", refuse),
      M("function Write(const Buffer; Count: Longint): Longint; override;",
        [](A&) { throw EStreamError(QStringLiteral("Can't write to a read-only resource stream")); }),
  };
  return d;
}

// ---- TStrings and TStringList

struct TStringsImpl : TPersistentImpl {
  using TItem = rtlimpl::TStrItem;
  QList<TItem> FItems;  // relocatable: grows without moving item by item
  bool FAbstract = false;
  bool FSorted = false;
  int FDuplicates = 0;  // dupIgnore, dupAccept, dupError
  int FUpdate = 0;
  std::int64_t FCapacity = 0;

  static int Cmp(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }
  void CheckConcrete() const {
    if (FAbstract) throw EAbstractError(QStringLiteral("Abstract Error"));
  }
  void Check(std::int64_t i) const {
    if (i < 0 || i >= std::int64_t(FItems.size())) throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(i));
  }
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
    if (FSorted) {
      std::int64_t i;
      return Find(s, i) ? i : -1;
    }
    for (qsizetype i = 0; i < FItems.size(); ++i)
      if (Cmp(FItems[i].FStr, s) == 0) return std::int64_t(i);
    return -1;
  }
  void InsertItem(std::int64_t i, const QString& s, const TValue& obj) {
    CheckConcrete();
    if (i < 0 || i > std::int64_t(FItems.size())) throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(i));
    FItems.insert(FItems.begin() + i, TItem{s, obj});
  }
  std::int64_t AddObject(const QString& s, const TValue& obj) {
    CheckConcrete();
    if (!FSorted) {
      FItems.push_back({s, obj});
      return std::int64_t(FItems.size()) - 1;
    }
    std::int64_t i;
    if (Find(s, i)) {
      if (FDuplicates == 0) return i;
      if (FDuplicates == 2) throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(i, s, obj);
    return i;
  }
  void Sort() {
    if (FItems.size() < 2) return;
    // case-folded keys once, compared as code units: the same order as Cmp
    struct TKey {
      QString FKey;
      size_t FIndex;
    };
    std::vector<TKey> keys;
    keys.reserve(FItems.size());
    for (qsizetype i = 0; i < FItems.size(); ++i) keys.push_back({FItems[i].FStr.toCaseFolded(), size_t(i)});
    QuickSort(
        0, std::int64_t(keys.size()) - 1,
        [&keys](std::int64_t i, std::int64_t j) {
          const QString& a = keys[size_t(i)].FKey;
          const QString& b = keys[size_t(j)].FKey;
          const QChar* x = a.constData();
          const QChar* y = b.constData();
          const qsizetype n = std::min(a.size(), b.size());
          for (qsizetype k = 0; k < n; ++k)
            if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
          return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
        },
        [&keys](std::int64_t i, std::int64_t j) { std::swap(keys[size_t(i)], keys[size_t(j)]); });
    QList<TItem> sorted;
    sorted.reserve(FItems.size());
    for (const TKey& k : keys) sorted.push_back(std::move(FItems[k.FIndex]));
    FItems.swap(sorted);
  }
  QString Text() const {
    QString r;
    for (const TItem& it : FItems) r += it.FStr + QStringLiteral("\r\n");
    return r;
  }
  void SetText(const QString& t) {
    FItems.clear();
    qsizetype i = 0;
    while (i < t.size()) {
      qsizetype j = i;
      while (j < t.size() && t[j] != u'\r' && t[j] != u'\n') ++j;
      AddObject(t.mid(i, j - i), TValue());
      if (j < t.size() && t[j] == u'\r') ++j;
      if (j < t.size() && t[j] == u'\n') ++j;
      i = j;
    }
  }
  QString CommaText() const {
    if (FItems.size() == 1 && FItems[0].FStr.isEmpty()) return QStringLiteral("\"\"");
    QString r;
    for (qsizetype k = 0; k < FItems.size(); ++k) {
      const QString& s = FItems[k].FStr;
      bool quote = false;
      for (QChar c : s)
        if (c.unicode() <= u' ' || c == u'"' || c == u',') { quote = c.unicode() != 0 || true; break; }
      if (k) r += u',';
      if (quote) {
        r += u'"';
        for (QChar c : s) { r += c; if (c == u'"') r += c; }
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
    auto blank = [&](qsizetype k) { return k < n && v[k].unicode() >= 1 && v[k].unicode() <= u' '; };
    while (blank(p)) ++p;
    while (p < n) {
      QString s;
      if (v[p] == u'"') {
        ++p;
        while (p < n) {
          if (v[p] == u'"') {
            if (p + 1 < n && v[p + 1] == u'"') { s += u'"'; p += 2; continue; }
            ++p;
            break;
          }
          s += v[p++];
        }
      } else {
        const qsizetype b = p;
        while (p < n && v[p].unicode() > u' ' && v[p] != u',') ++p;
        s = v.mid(b, p - b);
      }
      AddObject(s, TValue());
      while (blank(p)) ++p;
      if (p < n && v[p] == u',') {
        if (p + 1 >= n) AddObject(QString(), TValue());
        do ++p; while (blank(p));
      }
    }
  }
  std::int64_t IndexOfName(const QString& name) const {
    for (qsizetype i = 0; i < FItems.size(); ++i) {
      const qsizetype eq = FItems[i].FStr.indexOf(u'=');
      if (eq >= 0 && Cmp(FItems[i].FStr.left(eq), name) == 0) return std::int64_t(i);
    }
    return -1;
  }
};

QString DecodeText(const QByteArray& b) {
  if (b.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(b.mid(3));
  if (b.startsWith("\xFF\xFE")) return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
  if (b.startsWith("\xFE\xFF")) {
    QString s;
    for (qsizetype i = 2; i + 1 < b.size(); i += 2) s += QChar(char16_t((std::uint8_t(b[i]) << 8) | std::uint8_t(b[i + 1])));
    return s;
  }
  return QString::fromUtf8(b);
}

THostClassDef StringsClass(bool list) {
  THostClassDef d;
  d.FName = list ? QStringLiteral("TStringList") : QStringLiteral("TStrings");
  d.FParent = list ? QStringLiteral("TStrings") : QStringLiteral("TPersistent");
  auto create = [list](A& a) {
    auto* s = new TStringsImpl;
    s->FAbstract = !list;
    Init(a, s);
  };
  if (list) {
    d.FMethods = {
        M("constructor Create;", create),
        M("function Add(const S: string): Integer; override;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->AddObject(a.Str(0), TValue())); }),
        M("procedure Clear; override;", [](A& a) { Me<TStringsImpl>(a)->FItems.clear(); }),
        M("procedure Delete(Index: Integer); override;", [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          s->Check(a.Int(0));
          s->FItems.erase(s->FItems.begin() + a.Int(0));
        }),
        M("procedure Exchange(Index1, Index2: Integer); override;", [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          s->Check(a.Int(0));
          s->Check(a.Int(1));
          std::swap(s->FItems[size_t(a.Int(0))], s->FItems[size_t(a.Int(1))]);
        }),
        M("function Find(const S: string; var Index: Integer): Boolean; virtual;", [](A& a) {
          std::int64_t i = 0;
          a.SetResult(Me<TStringsImpl>(a)->Find(a.Str(0), i));
          a.SetVar(1, TValue::Int(i));
        }),
        M("function IndexOf(const S: string): Integer; override;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->IndexOf(a.Str(0))); }),
        M("procedure Insert(Index: Integer; const S: string); override;", [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          if (s->FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
          s->InsertItem(a.Int(0), a.Str(1), TValue());
        }),
        M("procedure Sort; virtual;", [](A& a) { Me<TStringsImpl>(a)->Sort(); }),
        M("procedure CustomSort(Compare: TStringListSortCompare); virtual;", [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          TValue cmp = a.Arg(0);
          TValue self = a.Self();
          if (s->FItems.size() < 2) return;
          QuickSort(
              0, std::int64_t(s->FItems.size()) - 1,
              [&](std::int64_t i, std::int64_t j) { return int(a.Call(cmp, {self, TValue::Int(i), TValue::Int(j)}).AsInt()); },
              [&](std::int64_t i, std::int64_t j) { std::swap(s->FItems[size_t(i)], s->FItems[size_t(j)]); });
        }),
    };
    d.FProperties = {
        P("Duplicates: TDuplicates", [](A& a) { a.SetResult(std::int64_t(Me<TStringsImpl>(a)->FDuplicates)); },
          [](A& a) { Me<TStringsImpl>(a)->FDuplicates = int(a.Int(0)); }),
        P("Sorted: Boolean", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->FSorted); },
          [](A& a) {
            auto* s = Me<TStringsImpl>(a);
            if (a.Bool(0) && !s->FSorted) s->Sort();
            s->FSorted = a.Bool(0);
          }),
    };
    return d;
  }
  d.FMethods = {
      M("constructor Create;", create),
      M("function Add(const S: string): Integer; virtual;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->AddObject(a.Str(0), TValue())); }),
      M("function AddObject(const S: string; AObject: TObject): Integer; virtual;",
        [](A& a) { a.SetResult(Me<TStringsImpl>(a)->AddObject(a.Str(0), a.Arg(1))); }),
      M("procedure Append(const S: string);", [](A& a) { Me<TStringsImpl>(a)->AddObject(a.Str(0), TValue()); }),
      M("procedure AddStrings(Strings: TStrings); virtual;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        auto* src = ArgObj<TStringsImpl>(a, 0);
        if (!src) return;
        const auto items = src->FItems;
        for (const auto& it : items) s->AddObject(it.FStr, it.FObj);
      }),
      M("procedure Assign(Source: TPersistent); override;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        auto* src = ArgObj<TStringsImpl>(a, 0);
        if (!src) CannotAssign(a, a.Arg(0));
        const auto items = src->FItems;
        s->FItems.clear();
        for (const auto& it : items) s->AddObject(it.FStr, it.FObj);
      }),
      M("procedure BeginUpdate;", [](A& a) { ++Me<TStringsImpl>(a)->FUpdate; }),
      M("procedure Clear; virtual;", [](A& a) { auto* s = Me<TStringsImpl>(a); s->CheckConcrete(); s->FItems.clear(); }),
      M("procedure Delete(Index: Integer); virtual; abstract;", nullptr),
      M("procedure EndUpdate;", [](A& a) { auto* s = Me<TStringsImpl>(a); if (s->FUpdate > 0) --s->FUpdate; }),
      M("function Equals(Strings: TStrings): Boolean;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        auto* o = ArgObj<TStringsImpl>(a, 0);
        bool eq = o && o->FItems.size() == s->FItems.size();
        for (qsizetype i = 0; eq && i < s->FItems.size(); ++i) eq = s->FItems[i].FStr == o->FItems[i].FStr;
        a.SetResult(eq);
      }),
      M("procedure Exchange(Index1, Index2: Integer); virtual;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        s->Check(a.Int(0));
        s->Check(a.Int(1));
        std::swap(s->FItems[size_t(a.Int(0))], s->FItems[size_t(a.Int(1))]);
      }),
      M("function GetText: PChar; virtual;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->Text()); }),
      M("function IndexOf(const S: string): Integer; virtual;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->IndexOf(a.Str(0))); }),
      M("function IndexOfName(const Name: string): Integer; virtual;", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->IndexOfName(a.Str(0))); }),
      M("function IndexOfObject(AObject: TObject): Integer; virtual;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        for (qsizetype i = 0; i < s->FItems.size(); ++i)
          if (SameIdentity(s->FItems[i].FObj, a.Arg(0))) { a.SetResult(std::int64_t(i)); return; }
        a.SetResult(-1);
      }),
      M("procedure Insert(Index: Integer; const S: string); virtual; abstract;", nullptr),
      M("procedure InsertObject(Index: Integer; const S: string; AObject: TObject); virtual;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        if (s->FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
        s->InsertItem(a.Int(0), a.Str(1), a.Arg(2));
      }),
      M("procedure LoadFromFile(const FileName: string); virtual;", [](A& a) {
        QFile f(a.Str(0));
        if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(a.Str(0), f.errorString()));
        Me<TStringsImpl>(a)->SetText(DecodeText(f.readAll()));
      }),
      M("procedure LoadFromStream(Stream: TStream); virtual;", [](A& a) {
        Me<TStringsImpl>(a)->SetText(DecodeText(ReadAll(StreamArg(a, 0))));
      }),
      M("procedure Move(CurIndex, NewIndex: Integer); virtual;", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        if (a.Int(0) == a.Int(1)) return;
        s->Check(a.Int(0));
        s->Check(a.Int(1));
        auto item = s->FItems[size_t(a.Int(0))];
        s->FItems.erase(s->FItems.begin() + a.Int(0));
        s->FItems.insert(s->FItems.begin() + a.Int(1), item);
      }),
      M("procedure SaveToFile(const FileName: string); virtual;", [](A& a) {
        QFile f(a.Str(0));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
          throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(a.Str(0), f.errorString()));
        f.write(Me<TStringsImpl>(a)->Text().toUtf8());
      }),
      M("procedure SaveToStream(Stream: TStream); virtual;", [](A& a) {
        const QByteArray b = Me<TStringsImpl>(a)->Text().toUtf8();
        StreamArg(a, 0)->Write(b.constData(), b.size());
      }),
      M("procedure SetText(Text: PChar); virtual;", [](A& a) { Me<TStringsImpl>(a)->SetText(a.Str(0)); }),
  };
  d.FProperties = {
      P("Capacity: Integer", [](A& a) { auto* s = Me<TStringsImpl>(a); a.SetResult(std::max<std::int64_t>(s->FCapacity, s->FItems.size())); },
        [](A& a) { Me<TStringsImpl>(a)->FCapacity = a.Int(0); }),
      P("CommaText: string", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->CommaText()); },
        [](A& a) { Me<TStringsImpl>(a)->SetCommaText(a.Str(0)); }),
      P("Count: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TStringsImpl>(a)->FItems.size())); }),
      P("Names[Index: Integer]: string", [](A& a) {
        auto* s = Me<TStringsImpl>(a);
        s->Check(a.Int(0));
        const QString& v = s->FItems[size_t(a.Int(0))].FStr;
        const qsizetype eq = v.indexOf(u'=');
        a.SetResult(eq < 0 ? QString() : v.left(eq));
      }, nullptr, "Name"),
      P("Objects[Index: Integer]: TObject",
        [](A& a) { auto* s = Me<TStringsImpl>(a); s->Check(a.Int(0)); a.SetResult(s->FItems[size_t(a.Int(0))].FObj); },
        [](A& a) { auto* s = Me<TStringsImpl>(a); s->Check(a.Int(0)); s->FItems[size_t(a.Int(0))].FObj = a.Arg(1); }, "Object"),
      P("Values[const Name: string]: string",
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          const std::int64_t i = s->IndexOfName(a.Str(0));
          a.SetResult(i < 0 ? QString() : s->FItems[size_t(i)].FStr.mid(a.Str(0).size() + 1));
        },
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          const QString name = a.Str(0), value = a.Str(1);
          std::int64_t i = s->IndexOfName(name);
          if (!value.isEmpty()) {
            if (i < 0) {
              s->AddObject(name + u'=' + value, TValue());
            } else {
              s->FItems[size_t(i)].FStr = name + u'=' + value;
            }
          } else if (i >= 0) {
            s->FItems.erase(s->FItems.begin() + i);
          }
        },
        "Value"),
      P("Strings[Index: Integer]: string",
        [](A& a) { auto* s = Me<TStringsImpl>(a); s->Check(a.Int(0)); a.SetResult(s->FItems[size_t(a.Int(0))].FStr); },
        [](A& a) {
          auto* s = Me<TStringsImpl>(a);
          if (s->FSorted) throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
          s->Check(a.Int(0));
          s->FItems[size_t(a.Int(0))].FStr = a.Str(1);
        },
        "String", true),
      P("Text: string", [](A& a) { a.SetResult(Me<TStringsImpl>(a)->Text()); }, [](A& a) { Me<TStringsImpl>(a)->SetText(a.Str(0)); }),
  };
  return d;
}

// ---- TParser

struct TParserImpl : TRtlObject {
  QString FText;
  qsizetype FPos = 0, FTokenStart = 0;
  int FLine = 1;
  QChar FToken;
  QString FTokenText;   // raw text, or the decoded value of string tokens
  QChar FFloatType;

  [[noreturn]] void ErrorStr(const QString& msg) const {
    throw EParserError(QStringLiteral("%1 on line %2").arg(msg).arg(FLine));
  }
  QChar NextToken() {
    const qsizetype n = FText.size();
    while (FPos < n && FText[FPos].unicode() <= u' ') {
      if (FText[FPos] == u'\n') ++FLine;
      ++FPos;
    }
    FTokenStart = FPos;
    FFloatType = QChar();
    if (FPos >= n) {
      FToken = QChar(0);
      FTokenText.clear();
      return FToken;
    }
    const QChar c = FText[FPos];
    auto isIdent = [](QChar x) { return x == u'_' || (x.unicode() < 128 && x.isLetterOrNumber()); };
    if (c == u'_' || (c.unicode() < 128 && c.isLetter())) {
      while (FPos < n && isIdent(FText[FPos])) ++FPos;
      FToken = QChar(1);
      FTokenText = FText.mid(FTokenStart, FPos - FTokenStart);
    } else if (c == u'\'' || c == u'#') {
      QString v;
      bool wide = false;
      while (FPos < n && (FText[FPos] == u'\'' || FText[FPos] == u'#')) {
        if (FText[FPos] == u'#') {
          ++FPos;
          int code = 0;
          if (FPos < n && FText[FPos] == u'$') {
            ++FPos;
            while (FPos < n && QStringLiteral("0123456789abcdefABCDEF").contains(FText[FPos])) code = code * 16 + QString(FText[FPos++]).toInt(nullptr, 16);
          } else {
            while (FPos < n && FText[FPos].isDigit()) code = code * 10 + (FText[FPos++].unicode() - u'0');
          }
          if (code > 255) wide = true;
          v += QChar(char16_t(code & 0xFFFF));
        } else {
          ++FPos;
          while (true) {
            if (FPos >= n || FText[FPos] == u'\n') ErrorStr(QStringLiteral("Unterminated string"));
            if (FText[FPos] == u'\'') {
              if (FPos + 1 < n && FText[FPos + 1] == u'\'') { v += u'\''; FPos += 2; continue; }
              ++FPos;
              break;
            }
            if (FText[FPos].unicode() > 255) wide = true;
            v += FText[FPos++];
          }
        }
      }
      FToken = QChar(wide ? 5 : 2);
      FTokenText = v;
    } else if (c == u'$') {
      ++FPos;
      while (FPos < n && QStringLiteral("0123456789abcdefABCDEF").contains(FText[FPos])) ++FPos;
      FToken = QChar(3);
      FTokenText = FText.mid(FTokenStart, FPos - FTokenStart);
    } else if (c == u'-' || c.isDigit()) {
      ++FPos;
      bool isFloat = false;
      while (FPos < n && FText[FPos].isDigit()) ++FPos;
      if (FPos < n && FText[FPos] == u'.') { isFloat = true; ++FPos; while (FPos < n && FText[FPos].isDigit()) ++FPos; }
      if (FPos < n && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
        isFloat = true;
        ++FPos;
        if (FPos < n && (FText[FPos] == u'+' || FText[FPos] == u'-')) ++FPos;
        while (FPos < n && FText[FPos].isDigit()) ++FPos;
      }
      FTokenText = FText.mid(FTokenStart, FPos - FTokenStart);
      if (FPos < n && QStringLiteral("cCdDsSfF").contains(FText[FPos])) {
        FFloatType = FText[FPos++];
        isFloat = true;
      }
      FToken = QChar(isFloat ? 4 : 3);
    } else {
      ++FPos;
      FToken = c;
      FTokenText = QString(c);
    }
    return FToken;
  }
};

QString TokenName(QChar t) {
  switch (t.unicode()) {
    case 1: return QStringLiteral("Identifier");
    case 2:
    case 5: return QStringLiteral("String");
    case 3:
    case 4: return QStringLiteral("Number");
    default: return QStringLiteral("'%1'").arg(t);
  }
}

THostClassDef ParserClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TParser");
  d.FDeleter = &DeleteRtl;
  d.FMethods = {
      M("constructor Create(Stream: TStream);", [](A& a) {
        auto* p = new TParserImpl;
        p->FText = DecodeText(ReadAll(StreamArg(a, 0)));
        Init(a, p);
        p->NextToken();
      }),
      M("procedure CheckToken(T: Char);", [](A& a) {
        auto* p = Me<TParserImpl>(a);
        const QChar t(char16_t(a.Int(0)));
        if (p->FToken != t) p->ErrorStr(QStringLiteral("%1 expected").arg(TokenName(t)));
      }),
      M("procedure CheckTokenSymbol(const S: string);", [](A& a) {
        auto* p = Me<TParserImpl>(a);
        if (!(p->FToken == QChar(1) && rtl::SameText(p->FTokenText, a.Str(0)))) p->ErrorStr(QStringLiteral("'%1' expected").arg(a.Str(0)));
      }),
      M("procedure Error(const Ident: string);", [](A& a) { Me<TParserImpl>(a)->ErrorStr(a.Str(0)); }),
      M("procedure ErrorStr(const Message: string);", [](A& a) { Me<TParserImpl>(a)->ErrorStr(a.Str(0)); }),
      M("procedure HexToBinary(Stream: TStream);", [](A& a) {
        auto* p = Me<TParserImpl>(a);
        TStreamImpl* out = StreamArg(a, 0);
        QByteArray bytes;
        auto hex = [](QChar c) { return QStringLiteral("0123456789abcdef").indexOf(c.toLower()); };
        while (p->FPos < p->FText.size() && p->FText[p->FPos].unicode() <= u' ') ++p->FPos;
        while (p->FPos + 1 < p->FText.size() && hex(p->FText[p->FPos]) >= 0 && hex(p->FText[p->FPos + 1]) >= 0) {
          bytes += char(hex(p->FText[p->FPos]) * 16 + hex(p->FText[p->FPos + 1]));
          p->FPos += 2;
          while (p->FPos < p->FText.size() && p->FText[p->FPos].unicode() <= u' ') ++p->FPos;
        }
        out->Write(bytes.constData(), bytes.size());
        p->NextToken();
      }),
      M("function NextToken: Char;", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->NextToken().unicode())); }),
      M("function SourcePos: Longint;", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FTokenStart)); }),
      M("function TokenComponentIdent: string;", [](A& a) {
        auto* p = Me<TParserImpl>(a);
        if (p->FToken != QChar(1)) p->ErrorStr(QStringLiteral("Identifier expected"));
        QString r = p->FTokenText;
        while (p->FPos < p->FText.size() && p->FText[p->FPos] == u'.') {
          ++p->FPos;
          p->NextToken();
          if (p->FToken != QChar(1)) p->ErrorStr(QStringLiteral("Identifier expected"));
          r += u'.' + p->FTokenText;
        }
        a.SetResult(r);
      }),
      M("function TokenFloat: Extended;", [](A& a) {
        auto* p = Me<TParserImpl>(a);
        double v = 0;
        if (!TryTextToFloat(p->FTokenText, v)) p->ErrorStr(QStringLiteral("Invalid floating point value"));
        a.SetResult(v);
      }),
      M("function TokenString: string;", [](A& a) { a.SetResult(Me<TParserImpl>(a)->FTokenText); }),
      M("function TokenSymbolIs(const S: string): Boolean;", [](A& a) {
        auto* p = Me<TParserImpl>(a);
        a.SetResult(p->FToken == QChar(1) && rtl::SameText(p->FTokenText, a.Str(0)));
      }),
  };
  d.FProperties = {
      P("FloatType: Char", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FFloatType.unicode())); }),
      P("SourceLine: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FLine)); }),
      P("Token: Char", [](A& a) { a.SetResult(std::int64_t(Me<TParserImpl>(a)->FToken.unicode())); }),
  };
  return d;
}

// ---- TComponent

struct TComponentImpl : TPersistentImpl {
  TValue FOwner;
  std::vector<TValue> FComponents;
  QString FName;
  std::int64_t FDesignInfo = 0;
  bool FDestroying = false;
};

TComponentImpl* CompOf(const TValue& v) {
  const TObjectObj* o = AsObject(v);
  return o && o->FHost && !o->FFreed ? dynamic_cast<TComponentImpl*>(static_cast<TRtlObject*>(o->FHost)) : nullptr;
}

void RemoveFromOwner(const TValue& self, TComponentImpl* c) {
  if (TComponentImpl* o = CompOf(c->FOwner)) RemoveIdentity(o->FComponents, self);
  c->FOwner.Clear();
}

void InsertIntoOwner(const TValue& self, TComponentImpl* c, const TValue& owner) {
  if (TComponentImpl* o = CompOf(owner)) {
    o->FComponents.push_back(self);
    c->FOwner = owner;
  }
}

void DestroyComponents(TRuntime& rt, TComponentImpl* c) {
  while (!c->FComponents.empty()) {
    TValue child = c->FComponents.back();
    c->FComponents.pop_back();
    if (TComponentImpl* cc = CompOf(child)) cc->FOwner.Clear();
    FreeObject(rt, child);
  }
}

THostClassDef ComponentClass() {
  THostClassDef d;
  d.FName = QStringLiteral("TComponent");
  d.FParent = QStringLiteral("TPersistent");
  auto falseFn = [](A& a) { a.SetResult(false); };
  d.FMethods = {
      M("constructor Create(AOwner: TComponent); virtual;", [](A& a) {
        auto* c = new TComponentImpl;
        Init(a, c);
        InsertIntoOwner(a.Self(), c, a.Arg(0));
      }),
      M("destructor Destroy; override;", [](A& a) {
        if (auto* c = CompOf(a.Self())) {
          c->FDestroying = true;
          DestroyComponents(a.Runtime(), c);
          RemoveFromOwner(a.Self(), c);
        }
      }),
      M("procedure BeforeDestruction; override;", [](A& a) { if (auto* c = CompOf(a.Self())) c->FDestroying = true; }),
      M("procedure DestroyComponents;", [](A& a) { DestroyComponents(a.Runtime(), Me<TComponentImpl>(a)); }),
      M("procedure Destroying;", [](A& a) { Me<TComponentImpl>(a)->FDestroying = true; }),
      M("function ExecuteAction(Action: TBasicAction): Boolean; virtual;", falseFn),
      M("function FindComponent(const AName: string): TComponent;", [](A& a) {
        for (const TValue& v : Me<TComponentImpl>(a)->FComponents)
          if (TComponentImpl* cc = CompOf(v); cc && !cc->FName.isEmpty() && rtl::SameText(cc->FName, a.Str(0))) { a.SetResult(v); return; }
        a.SetResult(TValue());
      }),
      M("procedure FreeNotification(AComponent: TComponent);", [](A&) {}),
      M("procedure RemoveFreeNotification(AComponent: TComponent);", [](A&) {}),
      M("procedure FreeOnRelease;", [](A&) {}),
      M("function GetParentComponent: TComponent; virtual;", [](A& a) { a.SetResult(TValue()); }),
      M("function GetNamePath: string; override;", [](A& a) { a.SetResult(Me<TComponentImpl>(a)->FName); }),
      M("function HasParent: Boolean; virtual;", falseFn),
      M("procedure InsertComponent(AComponent: TComponent);", [](A& a) {
        TValue child = a.Arg(0);
        TComponentImpl* cc = CompOf(child);
        if (!cc) return;
        RemoveFromOwner(child, cc);
        InsertIntoOwner(child, cc, a.Self());
      }),
      M("procedure RemoveComponent(AComponent: TComponent);", [](A& a) {
        TValue child = a.Arg(0);
        if (TComponentImpl* cc = CompOf(child); cc && SameIdentity(cc->FOwner, a.Self())) RemoveFromOwner(child, cc);
      }),
      M("function SafeCallException(ExceptObject: TObject; ExceptAddr: Pointer): HResult; virtual;",
        [](A& a) { a.SetResult(std::int64_t(std::int32_t(0x8000FFFF))); }),
      M("function UpdateAction(Action: TBasicAction): Boolean; virtual;", falseFn),
  };
  d.FProperties = {
      P("Components[Index: Integer]: TComponent", [](A& a) {
        auto* c = Me<TComponentImpl>(a);
        if (a.Int(0) < 0 || a.Int(0) >= std::int64_t(c->FComponents.size())) ListIndexError(a.Int(0));
        a.SetResult(c->FComponents[size_t(a.Int(0))]);
      }, nullptr, "Component"),
      P("ComponentCount: Integer", [](A& a) { a.SetResult(std::int64_t(Me<TComponentImpl>(a)->FComponents.size())); }),
      P("ComponentIndex: Integer",
        [](A& a) {
          TComponentImpl* o = CompOf(Me<TComponentImpl>(a)->FOwner);
          a.SetResult(o ? IndexOfIdentity(o->FComponents, a.Self()) : -1);
        },
        [](A& a) {
          TComponentImpl* o = CompOf(Me<TComponentImpl>(a)->FOwner);
          if (!o) return;
          MoveIdentity(o->FComponents, a.Self(), std::clamp<std::int64_t>(a.Int(0), 0, std::int64_t(o->FComponents.size()) - 1));
        }),
      P("ComponentState: TComponentState", [](A& a) {
        auto* s = new TSetObj;
        TValue v = TValue::Heap(s);
        if (Me<TComponentImpl>(a)->FDestroying) s->Include(3);
        a.SetResult(v);
      }),
      P("ComponentStyle: TComponentStyle", [](A& a) {
        auto* s = new TSetObj;
        TValue v = TValue::Heap(s);
        s->Include(0);
        s->Include(1);
        a.SetResult(v);
      }),
      P("DesignInfo: Longint", [](A& a) { a.SetResult(Me<TComponentImpl>(a)->FDesignInfo); },
        [](A& a) { Me<TComponentImpl>(a)->FDesignInfo = a.Int(0); }),
      P("Owner: TComponent", [](A& a) { a.SetResult(Me<TComponentImpl>(a)->FOwner); }),
  };
  return d;
}

// Classes registered by RegisterClass, for the current run only.
QHash<QString, TClassInfo*>& RegisteredClasses() {
  static QHash<QString, TClassInfo*> map;
  static std::uint64_t run = 0;
  if (run != CurrentRunId()) {
    map.clear();
    run = CurrentRunId();
  }
  return map;
}

}  // namespace

void RegisterClassesUnit(TPascalRegistry& reg) {
  if (reg.TestAndSet(QStringLiteral("classes"))) return;
  reg.RegisterDeclarations(QStringLiteral(
      "const\n"
      "  MaxListSize = 134217727; soFromBeginning = 0; soFromCurrent = 1; soFromEnd = 2; fmCreate = $FF00;\n"
      "  toEOF = #0; toSymbol = #1; toString = #2; toInteger = #3; toFloat = #4; toWString = #5;\n"
      "type\n"
      "  TAlignment = (taLeftJustify, taRightJustify, taCenter);\n"
      "  TLeftRight = taLeftJustify..taRightJustify;\n"
      "  TBiDiMode = (bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly);\n"
      "  TShiftStateItem = (ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);\n"
      "  TShiftState = set of TShiftStateItem;\n"
      "  THelpContext = -MaxLongint..MaxLongint;\n"
      "  TDuplicates = (dupIgnore, dupAccept, dupError);\n"
      "  TComponent = class;\n"
      "  TStream = class;\n"
      "  TFiler = class;\n"
      "  TReader = class;\n"
      "  TWriter = class;\n"
      "  TPointerList = array[0..134217726] of Pointer;\n"
      "  PPointerList = ^TPointerList;\n"
      "  TListSortCompare = function(Item1, Item2: Pointer): Integer;\n"
      "  TListNotification = (lnAdded, lnExtracted, lnDeleted);\n"
      "  TPoint = record X, Y: Integer; end;\n"
      "  TRect = record Left, Top, Right, Bottom: Integer; end;\n"));
  for (const char* name : {"TFiler", "TReader", "TWriter"}) {
    THostClassDef d;
    d.FName = QString::fromLatin1(name);
    d.FParent = QString::fromLatin1(name) == QLatin1String("TFiler") ? QString() : QStringLiteral("TFiler");
    reg.RegisterClass(d);
  }
  reg.RegisterClass(ListClass());
  reg.RegisterClass(BitsClass());
  reg.RegisterClass(PersistentClass());
  reg.RegisterDeclarations(QStringLiteral("type TPersistentClass = class of TPersistent; TCollection = class;"));
  reg.RegisterClass(CollectionItemClass());
  reg.RegisterDeclarations(QStringLiteral("type TCollectionItemClass = class of TCollectionItem;"));
  reg.RegisterClass(CollectionClass());
  reg.RegisterClass(StreamClass());
  reg.RegisterClass(StringsClass(false));
  reg.RegisterDeclarations(QStringLiteral("type TStringList = class; TStringListSortCompare = function(List: TStringList; Index1, Index2: Integer): Integer;"));
  reg.RegisterClass(StringsClass(true));
  reg.RegisterClass(HandleStreamClass());
  reg.RegisterClass(FileStreamClass());
  reg.RegisterClass(CustomMemoryStreamClass());
  reg.RegisterClass(MemoryStreamClass());
  reg.RegisterClass(StringStreamClass());
  reg.RegisterClass(ResourceStreamClass());
  reg.RegisterClass(ParserClass());
  {
    THostClassDef d;
    d.FName = QStringLiteral("TBasicAction");
    d.FParent = QStringLiteral("TComponent");
    // TBasicAction derives from TComponent, which is completed below; register it after.
    reg.RegisterDeclarations(QStringLiteral(
        "type\n"
        "  TComponentStateItem = (csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,\n"
        "    csFixups, csFreeNotification, csInline, csDesignInstance);\n"
        "  TComponentState = set of TComponentStateItem;\n"
        "  TComponentStyleItem = (csInheritable, csCheckPropAvail, csSubComponent, csTransient);\n"
        "  TComponentStyle = set of TComponentStyleItem;\n"
        "  TBasicAction = class;\n"));
    reg.RegisterClass(ComponentClass());
    reg.RegisterClass(d);
  }
  const TType* pointType = reg.FindType(QStringLiteral("TPoint"));
  const TType* rectType = reg.FindType(QStringLiteral("TRect"));
  reg.RegisterRoutine(QStringLiteral("function Point(AX, AY: Integer): TPoint;"), [pointType](A& a) {
    TValue r = NewRecordValue(pointType);
    RecordField(r, 0) = TValue::Int(a.Int(0));
    RecordField(r, 1) = TValue::Int(a.Int(1));
    a.SetResult(r);
  });
  reg.RegisterRoutine(QStringLiteral("function Rect(ALeft, ATop, ARight, ABottom: Integer): TRect;"), [rectType](A& a) {
    TValue r = NewRecordValue(rectType);
    for (int i = 0; i < 4; ++i) RecordField(r, i) = TValue::Int(a.Int(i));
    a.SetResult(r);
  });
  reg.RegisterRoutine(QStringLiteral("function Bounds(ALeft, ATop, AWidth, AHeight: Integer): TRect;"), [rectType](A& a) {
    TValue r = NewRecordValue(rectType);
    RecordField(r, 0) = TValue::Int(a.Int(0));
    RecordField(r, 1) = TValue::Int(a.Int(1));
    RecordField(r, 2) = TValue::Int(a.Int(0) + a.Int(2));
    RecordField(r, 3) = TValue::Int(a.Int(1) + a.Int(3));
    a.SetResult(r);
  });
  reg.RegisterRoutine(QStringLiteral("procedure RegisterClass(AClass: TPersistentClass);"), [](A& a) {
    if (TClassInfo* c = a.Arg(0).C()) RegisteredClasses().insert(c->FName.toLower(), c);
  });
  reg.RegisterRoutine(QStringLiteral("procedure UnRegisterClass(AClass: TPersistentClass);"), [](A& a) {
    if (TClassInfo* c = a.Arg(0).C()) RegisteredClasses().remove(c->FName.toLower());
  });
  reg.RegisterRoutine(QStringLiteral("function FindClass(const ClassName: string): TPersistentClass;"), [](A& a) {
    TClassInfo* c = RegisteredClasses().value(a.Str(0).toLower(), nullptr);
    if (!c) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(a.Str(0)));
    a.SetResult(TValue::Class(c));
  });
  reg.RegisterRoutine(QStringLiteral("function GetClass(const AClassName: string): TPersistentClass;"),
                      [](A& a) { a.SetResult(TValue::Class(RegisteredClasses().value(a.Str(0).toLower(), nullptr))); });
}

}  // namespace vlx::pascal
