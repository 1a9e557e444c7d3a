// An engine for tests: the base engine whose render operations log what they receive.
#pragma once

#include <QBuffer>
#include <QStringList>

#include "pdf/pwdocengine.h"
#include "pdf/pwpdfengine.h"

namespace vlx::pdf::testing {

inline QString N(double a) { return vlx::canvas::DumpNumber(a); }

template <class TBase>
class TRecording : public TBase {
 public:
  // Sets the engine up to run without a dialog and with memory as its stream. The sink is opened
  // before it is handed over, so it can take bytes at once.
  TRecording() {
    this->Preferences().SetShowSetupDialog(false);
    Sink.open(QIODevice::WriteOnly);
    this->SetUserStream(&Sink);
  }
  QBuffer Sink;  // the output when it goes to the user's stream
  QStringList Log;
  QStringList Items;  // the item dump of each rendered page
  // The log has only a bitmap's size and place, so the pixels are kept here for tests that look at
  // them.
  std::vector<QImage> Bitmaps;
  using TBase::ImageItemToBitmap;
  using TBase::RenderTextInBox;

 protected:
  // The base opens the page first. Pages count from one but page items from zero, hence the minus
  // one.
  void StartPageOutput() override {
    TBase::StartPageOutput();
    Log << QStringLiteral("page %1").arg(this->CurrentPage());
    if (TpwPageItem* page = this->GetPageItem(this->CurrentPage() - 1)) Items << DumpItems(page->DocumentItems);
  }
  // Logs the first line only, with its variables expanded; an item without lines logs an empty
  // text.
  void RenderText(TpwTextItem& aItem) override {
    TBase::RenderText(aItem);
    QString line;
    this->ExpandVariables(aItem.Lines.value(0), true, line);
    Log << QStringLiteral("text %1,%2 %3").arg(N(aItem.X), N(aItem.Y), line);
  }
  // Unlike RenderText, this and the operations below do not call the base, so their output exists
  // only in the log.
  void RenderImage(TpwImageItem& aItem) override {
    Log << QStringLiteral("image %1,%2 %3x%4 #%5")
               .arg(N(aItem.X), N(aItem.Y), N(aItem.Width), N(aItem.Height))
               .arg(aItem.IndexNo);
  }
  void RenderLine(const TPen&, const TpwPoint& a, const TpwPoint& b) override {
    Log << QStringLiteral("line %1,%2 %3,%4").arg(N(a.X), N(a.Y), N(b.X), N(b.Y));
  }
  // A clear pen means that no outline is drawn, which the log marks with "fill". The brush itself
  // is not logged.
  void RenderRectangle(const TPen& aPen, const TBrush*, const TpwPoint& a, const TpwPoint& b) override {
    Log << QStringLiteral("rect %1,%2 %3,%4%5")
               .arg(N(a.X), N(a.Y), N(b.X), N(b.Y),
                    aPen.Style == TZVPenStyle::psClear ? QStringLiteral(" fill") : QString());
  }
  void RenderBitmap(const QImage& aBitmap, double aX, double aY) override {
    Bitmaps.push_back(aBitmap);
    Log << QStringLiteral("bitmap %1,%2 %3x%4").arg(N(aX), N(aY)).arg(aBitmap.width()).arg(aBitmap.height());
  }
};

using TRecordingEngine = TRecording<TpwCustomDocumentEngine>;
using TRecordingPdfEngine = TRecording<TpwPDFEngine>;

}  // namespace vlx::pdf::testing
