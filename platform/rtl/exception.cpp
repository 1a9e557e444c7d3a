/*
 * Keeps an exception's text as QString and as UTF-8 bytes, and reads message and class name from
 * any std::exception.
 */
#include "platform/rtl/exception.h"

namespace vlx::rtl {

// FWhat converts FMessage, which is initialised first, because aMessage has been moved from.
Exception::Exception(QString aMessage) : FMessage(std::move(aMessage)), FWhat(FMessage.toUtf8()) {}

void Exception::SetMessage(const QString& aMessage) {
  FMessage = aMessage;
  FWhat = aMessage.toUtf8();
}

QString ExceptionMessage(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return own->Message();
  return QString::fromUtf8(e.what());
}

QString ExceptionClassName(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName();
  return QStringLiteral("Exception");
}

}  // namespace vlx::rtl
