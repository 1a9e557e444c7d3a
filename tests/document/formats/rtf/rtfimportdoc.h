// Test pictures, and a root document over its own style sheet with style templates on and the program's RTF import
// settings, for the import tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::testing {

// A PNG of aWidth x aHeight pixels in one colour.
inline QByteArray SolidPng(int aWidth, int aHeight, Qt::GlobalColor aColor) {
  QImage image(aWidth, aHeight, QImage::Format_RGB32);
  image.fill(aColor);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

struct TRtfImportDoc {
  vlx::model::TZVStyle Sheet;
  vlx::model::TZVRootData Data{&Sheet};
  TRtfImportDoc() {
    vlx::formats::InstallRTFReading();
    Data.RootProperties()->UseStyleTemplates = true;
    vlx::formats::SetProgramRTFReadingSettings(Props());
  }
  vlx::formats::TZVRTFReaderProperties& Props() {
    return *static_cast<vlx::formats::TZVRTFReaderProperties*>(Data.GetRTFProperties());
  }
  vlx::formats::TZVRTFErrorCode Read(const QByteArray& aRtf) {
    vlx::rtl::TBytesStream in(aRtf);
    return Props().ReadFromStream(in, Data, false);
  }
};

}  // namespace vlx::testing
