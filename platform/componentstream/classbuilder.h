// Filling a class's property table with typed getters and setters. Include it only where a
// class's table is built (a .cpp file); the property tables themselves live in componentstream.h.
//
//   static const TClassInfo& Info() {
//     static TClassInfo info(QStringLiteral("TShape"), &TBase::Info(), [] { return std::make_unique<TShape>(); });
//     static bool built = (TClassBuilder<TShape>(info)
//                              .Integer(u"Width", [](const TShape& s) { return s.Width; },
//                                       [](TShape& s, std::int64_t v) { s.Width = static_cast<int>(v); }, 0),
//                          true);
//     return info;
//   }
#pragma once

#include "platform/componentstream/componentstream.h"

namespace vlx::componentstream {

template <class T>
class TClassBuilder {
 public:
  explicit TClassBuilder(TClassInfo& aInfo) : FInfo(aInfo) {}

  template <class G, class S>
  TClassBuilder& Ordinal(TPropKind aKind, const QString& aName, G aGet, S aSet, std::optional<std::int64_t> aDefault,
                         const TIdentMap* aMap = nullptr) {
    TPropInfo p;
    p.Name = aName;
    p.Kind = aKind;
    p.Map = aMap;
    p.GetOrd = [aGet](const TStreamable& o) { return static_cast<std::int64_t>(aGet(static_cast<const T&>(o))); };
    p.SetOrd = [aSet](TStreamable& o, std::int64_t v) { aSet(static_cast<T&>(o), v); };
    p.DefaultOrd = aDefault;
    FLast = &FInfo.AddProperty(std::move(p));
    return *this;
  }
  template <class G, class S>
  TClassBuilder& Integer(const QString& aName, G aGet, S aSet, std::optional<std::int64_t> aDefault = {}) {
    return Ordinal(TPropKind::pkInteger, aName, aGet, aSet, aDefault);
  }
  template <class G, class S>
  TClassBuilder& Int64(const QString& aName, G aGet, S aSet, std::optional<std::int64_t> aDefault = {}) {
    return Ordinal(TPropKind::pkInt64, aName, aGet, aSet, aDefault);
  }
  template <class G, class S>
  TClassBuilder& Boolean(const QString& aName, G aGet, S aSet, std::optional<bool> aDefault = {}) {
    std::optional<std::int64_t> def;
    if (aDefault) def = *aDefault ? 1 : 0;
    return Ordinal(
        TPropKind::pkBoolean, aName, aGet, [aSet](T& o, std::int64_t v) { aSet(o, v != 0); }, def);
  }
  template <class G, class S>
  TClassBuilder& Enum(const QString& aName, const TIdentMap& aMap, G aGet, S aSet,
                      std::optional<std::int64_t> aDefault = {}) {
    return Ordinal(TPropKind::pkEnum, aName, aGet, aSet, aDefault, &aMap);
  }
  // Sets as bit masks; the map names the bits.
  template <class G, class S>
  TClassBuilder& Set(const QString& aName, const TIdentMap& aMap, G aGet, S aSet,
                     std::optional<std::int64_t> aDefault = {}) {
    return Ordinal(TPropKind::pkSet, aName, aGet, aSet, aDefault, &aMap);
  }
  // Integers written by name when the map has one (colours, charsets, cursors).
  template <class G, class S>
  TClassBuilder& Mapped(const QString& aName, const TIdentMap& aMap, G aGet, S aSet,
                        std::optional<std::int64_t> aDefault = {}) {
    return Ordinal(TPropKind::pkMapped, aName, aGet, aSet, aDefault, &aMap);
  }
  template <class G, class S>
  TClassBuilder& Currency(const QString& aName, G aGet, S aSet, std::optional<std::int64_t> aDefault = {}) {
    return Ordinal(TPropKind::pkCurrency, aName, aGet, aSet, aDefault);
  }
  template <class G, class S>
  TClassBuilder& String(const QString& aName, G aGet, S aSet, std::optional<QString> aDefault = {}) {
    TPropInfo p;
    p.Name = aName;
    p.Kind = TPropKind::pkString;
    p.GetStr = [aGet](const TStreamable& o) { return QString(aGet(static_cast<const T&>(o))); };
    p.SetStr = [aSet](TStreamable& o, const QString& v) { aSet(static_cast<T&>(o), v); };
    p.DefaultStr = aDefault;
    FLast = &FInfo.AddProperty(std::move(p));
    return *this;
  }
  // pkExtended, pkDouble, pkSingle or pkDate.
  template <class G, class S>
  TClassBuilder& Float(TPropKind aKind, const QString& aName, G aGet, S aSet, std::optional<double> aDefault = {}) {
    TPropInfo p;
    p.Name = aName;
    p.Kind = aKind;
    p.GetFloat = [aGet](const TStreamable& o) { return static_cast<double>(aGet(static_cast<const T&>(o))); };
    p.SetFloat = [aSet](TStreamable& o, double v) { aSet(static_cast<T&>(o), v); };
    p.DefaultFloat = aDefault;
    FLast = &FInfo.AddProperty(std::move(p));
    return *this;
  }
  // aGet answers the sub-object to write (nullptr: none); aForRead the one to read into.
  template <class G, class R>
  TClassBuilder& Object(const QString& aName, G aGet, R aForRead, TPropKind aKind = TPropKind::pkObject) {
    TPropInfo p;
    p.Name = aName;
    p.Kind = aKind;
    p.GetObject = [aGet](const TStreamable& o) -> const TStreamable* { return aGet(static_cast<const T&>(o)); };
    p.ObjectForRead = [aForRead](TStreamable& o) -> TStreamable* { return aForRead(static_cast<T&>(o)); };
    FLast = &FInfo.AddProperty(std::move(p));
    return *this;
  }
  template <class G, class R>
  TClassBuilder& Collection(const QString& aName, G aGet, R aForRead) {
    return Object(aName, aGet, aForRead, TPropKind::pkCollection);
  }
  // The stored rule of the property added last.
  template <class F>
  TClassBuilder& Stored(F aRule) {
    if (FLast) FLast->Stored = [aRule](const TStreamable& o) { return aRule(static_cast<const T&>(o)); };
    return *this;
  }

 private:
  TClassInfo& FInfo;
  TPropInfo* FLast = nullptr;
};

}  // namespace vlx::componentstream
