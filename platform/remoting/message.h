// One remoting message and its binary form (layout in remoting.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include "platform/remoting/values.h"

namespace vlx::remoting {

enum class TRoMessageKind : std::uint8_t { Request = 1, Response = 2, Exception = 3, Event = 4 };

struct TRoMessage {
  TRoMessageKind Kind = TRoMessageKind::Request;
  QUuid ClientId;
  QString LibraryName;
  QString InterfaceName;
  QString MessageName;       // the operation, "<Operation>Response", or the event
  QString ExceptionClass;    // exception messages only
  QString ExceptionMessage;  // exception messages only
  TRoParams Params;          // parameters, results, or the error's own fields

  bool operator==(const TRoMessage& aOther) const;
};

// Encodes a message; with aCompress the body is deflated when that makes it smaller. A message
// beyond RoLimits().MaxMessageBytes, a name beyond MaxNameBytes, nesting beyond MaxNesting or a
// non-finite DateTime raises EMessageFormatError. aRoom zero bytes come before the message (a
// frame the caller fills in), so that it need not be copied to get them.
QByteArray EncodeMessage(const TRoMessage& aMessage, bool aCompress = false, qsizetype aRoom = 0);
// The same bytes from a message given up: a large Binary value written last (the data of a
// response) becomes the message itself, the header written into the room before its bytes when
// they have it, instead of being copied after the header.
QByteArray EncodeMessage(TRoMessage&& aMessage, bool aCompress = false, qsizetype aRoom = 0);

// Decodes one whole message; raises EMessageFormatError naming what is wrong (bad mark, version,
// kind, flags or type byte, a count or length beyond the bytes that remain, invalid UTF-8, an
// out-of-range integer or Boolean, a duplicate name, a damaged or oversized compressed body, or
// bytes left over). aWasCompressed, when given, tells whether the body was compressed.
TRoMessage DecodeMessage(const QByteArray& aBytes, bool* aWasCompressed = nullptr);

// The kind byte of an encoded message, or 0 when the bytes do not start like a message.
std::uint8_t PeekMessageKind(const QByteArray& aBytes);

}  // namespace vlx::remoting
