#include "document/model/zvlistmarkers.h"

#include <QtEndian>

#include <algorithm>

#include "document/model/zvliststyles.h"
#include "document/model/zvpattern.h"
#include "document/model/zvstyle.h"
#include "document/model/zvsymbolfonts.h"

namespace vlx::model {

namespace {

constexpr int kLevelArgs = 256;
constexpr int kRecordSize = 17;

const TZVListInfo* ListOf(const TZVStyle& aZVStyle, int aListNo) {
  const TZVListInfos& lists = aZVStyle.ListStyles();
  if (aListNo < 0 || aListNo >= lists.Count()) return nullptr;
  return &lists.ListAt(aListNo);
}

// The argument place of a level: levels beyond the last place share it.
int ArgSlot(int aLevel) { return std::clamp(aLevel, 0, kLevelArgs - 1); }

bool IsAlphaOrRoman(TZVListType aType) {
  const int t = static_cast<int>(aType);
  return t >= static_cast<int>(TZVListType::zvlstLowerAlpha) && t <= static_cast<int>(TZVListType::zvlstUpperRoman);
}

}  // namespace

const TZVListLevel* TZVMarker::GetLevelInfo(const TZVStyle& aZVStyle) const {
  const TZVListInfo* list = ListOf(aZVStyle, ListNo);
  if (!list || Level < 0 || list->LevelCount() == 0) return nullptr;
  return &list->Level(std::min(Level, list->LevelCount() - 1));
}

QString MarkerAsText(const TZVMarker& aMarker, const TZVStyle& aZVStyle, bool aPlain) {
  const TZVListLevel* v = aMarker.GetLevelInfo(aZVStyle);
  if (!v) return {};
  switch (v->ListType) {
    case TZVListType::zvlstPicture:
    case TZVListType::zvlstImageList:
    case TZVListType::zvlstImageListCounter: return QStringLiteral("* ");
    case TZVListType::zvlstUnicodeBullet: return ConvertSymbolFontText(v->FormatStringW, aPlain, v->FontName()) + u' ';
    default: return ConvertSymbolFontText(aMarker.DisplayString, aPlain, v->FontName()) + u' ';
  }
}

void TZVMarkerList::Insert(int aIndex, TZVMarker* aMarker) {
  FItems.insert(FItems.begin() + std::clamp(aIndex, 0, Count()), aMarker);
}

void TZVMarkerList::Delete(int aIndex) {
  if (aIndex >= 0 && aIndex < Count()) FItems.erase(FItems.begin() + aIndex);
}

int TZVMarkerList::IndexOf(const TZVMarker* aMarker) const {
  const auto it = std::find(FItems.begin(), FItems.end(), aMarker);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TZVMarkerList::RecalcCounters(int aIndex, const TZVStyle& aZVStyle, bool aForAllLists) {
  if (aIndex < 0 || aIndex >= Count()) return;
  if (FLockCount > 0) {
    FNeedRecalc = true;
    return;
  }
  int listNo = FItems[static_cast<std::size_t>(aIndex)]->ListNo;
  if (listNo < 0 && !aForAllLists) return;
  for (int i = aIndex; i < Count(); ++i) {
    TZVMarker& m = *FItems[static_cast<std::size_t>(i)];
    if (aForAllLists) listNo = m.ListNo;
    else if (m.ListNo != listNo) continue;
    if (m.Reset) {
      m.Counter = m.StartFrom;
    } else if (const TZVListLevel* v = m.GetLevelInfo(aZVStyle); !v) {
      m.Counter = 0;
    } else {
      m.Counter = v->StartFrom;
      for (int j = i - 1; j >= 0; --j) {
        const TZVMarker& p = *FItems[static_cast<std::size_t>(j)];
        if (p.ListNo != listNo) continue;
        if (p.Level == m.Level) {
          m.Counter = p.Counter + 1;
          break;
        }
        if ((v->Options & zvloLevelReset) && p.Level < m.Level) {
          m.Counter = v->StartFrom;
          break;
        }
        if (p.Level > m.Level) m.Counter = v->StartFrom + 1;
      }
    }
    UpdateDisplayString(aZVStyle, i);
  }
}

void TZVMarkerList::RecalcDisplayStrings(const TZVStyle& aZVStyle) {
  for (int i = 0; i < Count(); ++i) UpdateDisplayString(aZVStyle, i);
}

void TZVMarkerList::LockRecalc() {
  if (FLockCount == 0) FNeedRecalc = false;
  ++FLockCount;
}

void TZVMarkerList::UnlockRecalc(const TZVStyle& aZVStyle) {
  if (FLockCount == 0) return;
  if (--FLockCount == 0 && FNeedRecalc) {
    FNeedRecalc = false;
    RecalcCounters(0, aZVStyle, true);
  }
}

bool TZVMarkerList::FindParentMarker(int aIndex, const TZVMarker* aMarker, int& aParentIndex,
                                     TZVMarkerList*& aParentList) const {
  if (!aMarker) aMarker = aIndex >= 0 && aIndex < Count() ? FItems[static_cast<std::size_t>(aIndex)] : nullptr;
  aParentIndex = -1;
  aParentList = nullptr;
  if (!aMarker) return false;
  const TZVMarkerList* list = this;
  int start = std::min(aIndex, Count()) - 1;
  int guard = 0;  // a chain that comes back to itself ends the search
  while (list && guard++ < 1024) {
    for (int j = start; j >= 0; --j) {
      const TZVMarker& p = *list->FItems[static_cast<std::size_t>(j)];
      if (p.ListNo == aMarker->ListNo && p.Level < aMarker->Level) {
        aParentIndex = j;
        aParentList = const_cast<TZVMarkerList*>(list);
        return true;
      }
    }
    list = list->PrevMarkerList;
    if (list) start = list->Count() - 1;
  }
  return false;
}

void TZVMarkerList::UpdateDisplayString(const TZVStyle& aZVStyle, int aIndex) {
  if (aIndex < 0 || aIndex >= Count()) return;
  TZVMarker& m = *FItems[static_cast<std::size_t>(aIndex)];
  const TZVListLevel* v = m.GetLevelInfo(aZVStyle);
  if (!v) {
    m.DisplayString.clear();
    return;
  }
  if (v->ListType == TZVListType::zvlstBullet) {
    m.DisplayString = SubstitutePattern(v->FormatString, QStringList());
    return;
  }
  if (!v->HasNumbering() || v->ListType == TZVListType::zvlstImageListCounter) {
    m.DisplayString.clear();
    return;
  }
  const TZVListInfo& style = *ListOf(aZVStyle, m.ListNo);
  const bool legal = (v->Options & zvloLegalStyleNumbering) != 0;
  const int mSlot = ArgSlot(m.Level);
  QStringList args;
  args.resize(mSlot + 1);
  const TZVMarker* c = &m;
  const TZVMarkerList* cList = this;
  int cIndex = aIndex;
  while (true) {
    const int slot = ArgSlot(c->Level);
    if (const TZVListLevel* cv = c->GetLevelInfo(aZVStyle)) {
      TZVListType type = cv->ListType;
      if (c->Level < m.Level && legal && IsAlphaOrRoman(type)) type = TZVListType::zvlstDecimal;
      args[slot] = ZVListNumberText(c->Counter, type);
    }
    if (c->Level <= 0) break;
    int parentIndex = -1;
    TZVMarkerList* parentList = nullptr;
    cList->FindParentMarker(cIndex, c, parentIndex, parentList);
    const int pl = parentList ? (*parentList)[parentIndex]->Level : -1;
    // Levels between the parent and c that have no marker of their own show their StartFrom.
    for (int lev = std::min(c->Level - 1, kLevelArgs - 1); lev > pl && lev >= 0; --lev) {
      const TZVListLevel& lv = style.Level(std::min(lev, style.LevelCount() - 1));
      args[ArgSlot(lev)] = ZVListNumberText(lv.StartFrom, lv.ListType);
    }
    if (!parentList) break;
    c = (*parentList)[parentIndex];
    cList = parentList;
    cIndex = parentIndex;
  }
  m.DisplayString = SubstitutePattern(v->FormatString, args);
}

QByteArray TZVMarkerList::SaveToBytes(int aCount, bool aIncludeSize) const {
  const int n = std::clamp(aCount, 0, Count());
  QByteArray result;
  const auto put32 = [&result](qint32 aValue) {
    char b[4];
    qToLittleEndian(aValue, b);
    result.append(b, 4);
  };
  if (aIncludeSize) put32(kRecordSize * n + 8);
  put32(0);
  put32(n);
  for (int i = 0; i < n; ++i) {
    const TZVMarker& m = *FItems[static_cast<std::size_t>(i)];
    put32(m.ListNo);
    put32(m.Level);
    result.append(static_cast<char>(m.Reset ? 1 : 0));
    put32(m.StartFrom);
    put32(m.Counter);
  }
  return result;
}

QString TZVMarkerList::SaveText(int aCount) const {
  return QString::fromLatin1(SaveToBytes(aCount, false).toHex().toUpper()) + QStringLiteral("\r\n");
}

std::vector<std::unique_ptr<TZVMarker>> TZVMarkerList::LoadBinary(const QByteArray& aBytes) {
  std::vector<std::unique_ptr<TZVMarker>> result;
  if (aBytes.size() < 8) return result;
  const auto get32 = [&aBytes](qsizetype aPos) { return qFromLittleEndian<qint32>(aBytes.constData() + aPos); };
  const qint32 n = get32(4);
  // The count is trusted only as far as the bytes reach.
  if (n <= 0 || n > (aBytes.size() - 8) / kRecordSize) return result;
  result.reserve(static_cast<std::size_t>(n));
  for (qint32 i = 0; i < n; ++i) {
    const qsizetype p = 8 + qsizetype(i) * kRecordSize;
    auto m = std::make_unique<TZVMarker>(get32(p), get32(p + 4), get32(p + 9), aBytes[p + 8] != 0);
    m->Counter = get32(p + 13);
    result.push_back(std::move(m));
  }
  return result;
}

std::vector<std::unique_ptr<TZVMarker>> TZVMarkerList::LoadText(const QString& aHexText) {
  return LoadBinary(QByteArray::fromHex(aHexText.trimmed().toLatin1()));
}

}  // namespace vlx::model
