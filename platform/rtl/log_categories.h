// The Qt logging categories, one per layer ("vlx.<layer>"), for what a layer notes but cannot
// report to a caller: a failed clean-up, a sink or handler that raised, a file left unread.
#pragma once

#include <QLoggingCategory>

namespace vlx::rtl {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
Q_DECLARE_LOGGING_CATEGORY(lcPdf)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcServer)
Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcEditing)
Q_DECLARE_LOGGING_CATEGORY(lcShell)

// Inside a handler: warns "<where>: <message>" of the exception being handled in aCategory.
void WarnCurrentException(const QLoggingCategory& aCategory, const char* aWhere) noexcept;

}  // namespace vlx::rtl
