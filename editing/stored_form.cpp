/*
 * Writes and reads a document model through the global format registry, pairing the data with its
 * own style and turning stream errors into a false result.
 */
#include "editing/stored_form.h"

#include "document/formats/registry.h"
#include "document/model/zvdata.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/warnings.h"

namespace vlx::editing {

bool WriteStoredForm(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                     const vlx::formats::TZVZvfWriteOptions& aOptions) {
  try {
    vlx::formats::TZVFormatRegistry::Global().Write(aStream, {aData.GetZVStyle(), &aData}, aOptions);
  } catch (const vlx::rtl::EWriteError&) {
    // Other exception types still reach the caller, and the stream is not rewound here.
    return false;
  }
  return true;
}

bool ReadStoredForm(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                    const vlx::formats::TZVZvfReadOptions& aOptions) {
  // Collected warnings are dropped on return; a caller that needs them passes its own list to the
  // overload below.
  vlx::rtl::TReadWarnings warnings;
  return ReadStoredForm(aData, aStream, aOptions, warnings);
}

bool ReadStoredForm(vlx::model::TCustomZVData& aData, vlx::rtl::TStream& aStream,
                    const vlx::formats::TZVZvfReadOptions& aOptions, vlx::rtl::TReadWarnings& aWarnings) {
  try {
    vlx::formats::TZVFormatRegistry::Global().Read(aStream, {aData.GetZVStyle(), &aData}, aOptions, aWarnings);
  } catch (const vlx::rtl::EReadError&) {
    // Nothing here restores aData, so do not rely on its earlier content after false.
    return false;
  }
  return true;
}

}  // namespace vlx::editing
