// Per-format tables of item writers, keyed by an item's style number.
//
// Design note. Items are data (document/model); how an item looks in a format is the format's
// business. Each format folder owns one table (html/htmlitemwriters.h, rtf/rtfitemwriters.h,
// docx/docxitemwriters.h, text/textitemwriters.h; zvf/ when the stored form of items comes) whose
// entries hold that format's operations for one item class. An entry is found by the item's style
// number; every text item (style number 0 or above) shares the key TextItemKey.
//
// Who fills the tables: the format fills its table for the model's own item classes in its
// Register<Format>ModelItemWriters function, which the table's accessor calls once on first use (so
// nothing depends on static initialisation order). The program's own items (editing/) call the
// accessor and Register their entries at start-up, before any document is written.
//
// Registering an item class: in the format's Register<Format>ModelItemWriters, add
//   aTable.Register(kMyItemStyleNo, {.Save = [](const TCustomZVItemInfo& aItem, TContext& aContext) {
//     const auto& item = static_cast<const TMyItemInfo&>(aItem); ... }});
// The writer may rely on the item being of the class registered for that style number.
//
// Unknown items: a style number with no entry, or an entry whose operation is empty, is written by
// the rule for unknown items of the base item class: nothing is written and text forms are empty.
// Never a crash, never an exception.
#pragma once

#include <map>
#include <utility>

namespace vlx::model {
class TCustomZVItemInfo;
class TCustomZVData;
}  // namespace vlx::model

namespace vlx::formats {

template <class TEntry>
class TZVItemWriterTable {
 public:
  static constexpr int TextItemKey = 0;
  static int KeyOf(int aStyleNo) { return aStyleNo >= 0 ? TextItemKey : aStyleNo; }

  // A later registration for the same key replaces the earlier one.
  void Register(int aStyleNo, TEntry aEntry) { FEntries[KeyOf(aStyleNo)] = std::move(aEntry); }
  void Unregister(int aStyleNo) { FEntries.erase(KeyOf(aStyleNo)); }
  // nullptr when the style number has no entry.
  const TEntry* Find(int aStyleNo) const {
    const auto it = FEntries.find(KeyOf(aStyleNo));
    return it == FEntries.end() ? nullptr : &it->second;
  }
  bool Contains(int aStyleNo) const { return Find(aStyleNo) != nullptr; }

 private:
  std::map<int, TEntry> FEntries;
};

// The process-wide table of one format (one per table type), filled by aFill once on first use.
template <class TTable>
TTable& FormatItemWriterTable(void (*aFill)(TTable&)) {
  static TTable table = [aFill] {
    TTable t;
    aFill(t);
    return t;
  }();
  return table;
}

}  // namespace vlx::formats
