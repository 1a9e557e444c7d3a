// The outline (bookmark) tree: a root and one item object per entry, linked by /Parent, /Prev,
// /Next, /First and /Last; top-level items are shown open, deeper ones closed.
#include "pdf/pwpdfengine.h"

namespace vlx::pdf {

namespace {

// The next entry at or after aStart whose parent is aParent; -1 when none.
int FindOutlineChild(const std::vector<TpwTOCItem>& aItems, int aStart, int aParent) {
  for (int i = std::max(aStart, 0); i < int(aItems.size()); ++i)
    if (aItems[std::size_t(i)].ParentNode == aParent) return i;
  return -1;
}

}  // namespace

QByteArray TpwCustomPDFEngine::OutlineTarget(const TpwTOCItem& aItem, int aObjNo) {
  if (aItem.PageNumber == 0) return "/A <</S /URI /URI<" + UriHex(aItem.URL, aObjNo) + "> >>";
  const TpwPageInfo* page = PageInfo(aItem.PageNumber);
  if (!page) return {};
  // The position is in the measurement unit, like the drawing; destinations lie outside the
  // content stream's scaling.
  return "/Dest [" + Ref(page->ObjNo) + " /XYZ " + FormatPdfNumber(ToPageX(ToNativeX(aItem.X))) + " " +
         FormatPdfNumber(ToPageY(aItem.PageNumber, ToNativeY(aItem.Y))) + " null]";
}

std::pair<int, int> TpwCustomPDFEngine::WriteOutlineLevel(int aStart, int aParentObj, int& aCount) {
  const std::vector<TpwTOCItem>& items = TOCItems();
  const int first = NewObjectNumber();
  int objNo = first, previous = 0, last = first;
  for (int i = aStart; i >= 0;) {
    const TpwTOCItem& item = items[std::size_t(i)];
    QByteArray body = "/Title <" + EncodeTextString(item.Title, objNo) + ">" + OutlineTarget(item, objNo);
    body += "/Parent " + Ref(aParentObj);
    if (previous > 0) body += "/Prev " + Ref(previous);
    const int next = FindOutlineChild(items, i + 1, item.ParentNode);
    int nextObj = 0;
    if (next >= 0) {
      nextObj = NewObjectNumber();
      ++aCount;
      body += "/Next " + Ref(nextObj);
    }
    const int child = FindOutlineChild(items, i + 1, i);
    if (child >= 0) {
      int childCount = 1;
      const auto [childFirst, childLast] = WriteOutlineLevel(child, objNo, childCount);
      body += "/First " + Ref(childFirst) + "/Last " + Ref(childLast) + "/Count " + (item.ParentNode == -1 ? "" : "-") +
              QByteArray::number(childCount);
    }
    WriteObject(body + "\r\n", objNo, true);
    last = previous = objNo;
    objNo = nextObj;
    i = next;
  }
  return {first, last};
}

void TpwCustomPDFEngine::WriteOutlines() {
  const int start = FindOutlineChild(TOCItems(), 0, -1);
  int count = 1;
  QByteArray root;
  if (start >= 0) {
    const auto [first, last] = WriteOutlineLevel(start, FOutlines, count);
    root = "/First " + Ref(first) + "/Last " + Ref(last);
  } else {
    count = 0;
  }
  WriteObject(root + "/Count " + QByteArray::number(count) + "\r\n", FOutlines, true);
}

}  // namespace vlx::pdf
