// The exceptions of the in-memory tables, deltas and binary forms.
#pragma once

#include "platform/rtl/exception.h"

namespace vlx::dataset {

// A refused table operation: a closed table, no current row, a field that is not there, a value
// that does not fit, a required field left null, a rule that refused the change.
VLX_DECLARE_EXCEPTION(EDatabaseError, rtl::Exception)
// A binary message that is damaged, truncated or of an unknown kind.
VLX_DECLARE_EXCEPTION(EDataStreamError, rtl::Exception)
// A typed read of a null number or date-time where no null is allowed.
VLX_DECLARE_EXCEPTION(EVariantTypeCastError, rtl::EConvertError)

}  // namespace vlx::dataset
