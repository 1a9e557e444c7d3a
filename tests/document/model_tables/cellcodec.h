// A stand-in for the stored form of cell contents (the tests' and the fuzz target's): per item its
// style, paragraph, options and text; a table as its own component stream.
#pragma once

#include <QtEndian>

#include "document/model/zvitemregistry.h"
#include "document/model/zvtable.h"
#include "platform/rtl/readlimits.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::model::test {

// Installs itself as the model's formats; puts the former ones back when it goes.
class TStandInCellCodec : public IZVDocumentFormats {
 public:
  // SetDocumentFormats returns the formats it replaces. Nested codecs must therefore be destroyed
  // in reverse order, or a dead one would be put back.
  TStandInCellCodec() : FSaved(SetDocumentFormats(this)) {}
  ~TStandInCellCodec() override { SetDocumentFormats(FSaved); }
  // A copy would restore the saved formats a second time when it is destroyed.
  TStandInCellCodec(const TStandInCellCodec&) = delete;
  TStandInCellCodec& operator=(const TStandInCellCodec&) = delete;

  void AddTextNLW(TCustomZVData&, const QString&, std::int32_t, std::int32_t, std::int32_t, bool,
                  const QString&) override {}
  bool LoadRTF(TCustomZVData&, vlx::rtl::TStream&, const QString&, vlx::rtl::TReadWarnings&) override {
    return false;
  }
  // Writes the item count, then four 32-bit fields and the UTF-8 text per item. LoadZVF must read
  // in exactly this order.
  void SaveZVF(TCustomZVData& d, vlx::rtl::TStream& s, const TZVPageSave*) override {
    Put(s, d.ItemCount());
    for (int i = 0; i < d.ItemCount(); ++i) {
      TCustomZVItemInfo* item = d.GetItem(i);
      Put(s, item->StyleNo);
      Put(s, item->ParaNo);
      Put(s, static_cast<std::int32_t>(item->ItemOptions.Bits()));
      const QByteArray text = item->ItemText.toUtf8();
      Put(s, static_cast<std::int32_t>(text.size()));
      s.WriteBytes(text);
      if (auto* t = dynamic_cast<TZVTableItemInfo*>(item)) {
        // The table goes to a temporary stream first because its size has to be written ahead of
        // its bytes.
        vlx::rtl::TBytesStream inner;
        t->SaveToStream(inner);
        Put(s, static_cast<std::int32_t>(inner.Size()));
        s.WriteBytes(inner.Bytes());
      }
    }
  }
  bool LoadZVF(TCustomZVData& d, vlx::rtl::TStream& s) override {
    const std::int32_t n = Get(s);
    // 16 is the size of the four fixed fields, the least an item can take. With 100 bytes left, no
    // more than 6 items are possible, so a larger count is bogus.
    vlx::rtl::CheckStoredCount(n, 16, s.Remaining(), QStringLiteral("items"));
    for (int i = 0; i < n; ++i) {
      // Declarators are initialised from left to right, so the fields are read in stored order.
      const std::int32_t styleNo = Get(s), paraNo = Get(s), options = Get(s), len = Get(s);
      vlx::rtl::CheckStoredCount(len, 1, s.Remaining(), QStringLiteral("text bytes"));
      const QString text = QString::fromUtf8(s.ReadBytes(len));
      std::unique_ptr<TCustomZVItemInfo> item = CreateItemByStyleNo(styleNo, &d);
      // Items read before this point stay in the document, so a false result can leave it partly
      // filled.
      if (!item) return false;
      item->ParaNo = paraNo;
      item->ItemOptions = TZVItemOptions::FromBits(static_cast<std::uint64_t>(options));
      if (auto* t = dynamic_cast<TZVTableItemInfo*>(item.get())) {
        const std::int32_t size = Get(s);
        vlx::rtl::CheckStoredCount(size, 1, s.Remaining(), QStringLiteral("table bytes"));
        // The table gets a stream of just its own bytes, so reading it cannot run into the next
        // item.
        vlx::rtl::TBytesStream inner(s.ReadBytes(size));
        t->LoadFromStream(inner);
      }
      d.AddItem(text, std::move(item));
    }
    return true;
  }

 private:
  static void Put(vlx::rtl::TStream& s, std::int32_t v) {
    v = qToLittleEndian(v);
    s.WriteBuffer(&v, 4);
  }
  static std::int32_t Get(vlx::rtl::TStream& s) {
    // Checking first turns a cut-off stream into an exception instead of a half-read number.
    if (s.Remaining() < 4) throw vlx::rtl::EReadError(QStringLiteral("Stream read error"));
    std::int32_t v = 0;
    s.ReadBuffer(&v, 4);
    return qFromLittleEndian(v);
  }
  IZVDocumentFormats* FSaved;
};

}  // namespace vlx::model::test
