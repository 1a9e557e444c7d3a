// A root document over its own style sheet with style templates on and the program's RTF import
// settings, for the import tests.
#pragma once

#include "document/formats/rtf/rtfimport.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::testing {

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
