// The remoting layer: binary messages between a client and a server, sessions, dispatch, and
// the in-process (DLL) and TCP channels.
//
// Message format (version 1; all integers little-endian):
//   "VXRM", version byte 1, kind byte (1 request, 2 response, 3 exception, 4 event), flags byte
//   (bit 0: body compressed; other bits must be 0), the client id (16 bytes, RFC 4122 order), then
//   the body. A compressed body is the body's byte count as a varint followed by one zlib stream.
//   Body: library name, interface name, message name; for an exception the class name and the
//   message; then a count of named parameters and each name and value. Names are UTF-8 with a
//   varint byte count. A value is a type byte (values.h) and its data: UTF-16LE code units or
//   UTF-8 bytes after a varint count for the two string kinds, zigzag varints for 32- and 64-bit
//   integers, one byte 0/1 for Boolean, 8-byte IEEE doubles for Double and DateTime, a varint
//   byte count and the bytes for Binary, a varint count and the elements for arrays, a type name,
//   a varint count and named fields for records.
//   The reader is strict (message.h): every count and length is checked against the bytes that
//   remain, nesting and sizes are bounded by TRoLimits, and anything unknown, truncated, left over
//   or out of range raises EMessageFormatError before anything large is allocated.
//
// A call: the client's proxy (shared/remoting) builds a request through TRemoteService
// (channel.h), which stamps the client id, encodes it and hands the bytes to a channel. On the
// server TDispatcher (dispatcher.h) decodes the request, checks the caller's session, runs the
// operation's handler with a TCallContext and encodes a response named "<Operation>Response" or,
// when the handler raised, an exception message carrying the class name, the message and the
// error's own fields (exceptions.h); the client raises that class again with the same message.
//
// Sessions (session.h): TSessionManager keeps one TSession per client id, with named string
// values; sessions are created by the login service, end by deletion, by expiry after a period
// without use, or when the manager is cleared, and every ending runs the deleted-callback so the
// server can release what the session held.
//
// Channels:
//   - TLocalChannel: calls a TDispatcher in the same process (tests, direct binding).
//   - TDllChannel (dll_channel.h): loads a server library with dlopen by ABSOLUTE path only and
//     calls its exports (dll_abi.h). Request and response are blocks of a 32-bit byte count and
//     the message; the request block is the caller's, the server copies it; the response block is
//     allocated by the library and the caller frees it through the library's DLLFreeMessage, so
//     each side frees only what its own allocator made. dll_server.h gives the library the
//     bodies of those exports on top of its dispatcher (VLX_REMOTING_DLL_EXPORTS).
//   - TTcpChannel / TTcpServer (tcp.h): the same messages as frames of a 32-bit byte count and the
//     message over one TCP connection; events travel as frames the server sends unasked.
//
// Ownership: messages and values are plain values; each side owns and frees its own copies.
#pragma once

#include <QString>
#include <QUuid>
#include <cstdint>

#include "platform/rtl/exception.h"

namespace vlx::remoting {

// Base of the layer's own failures.
VLX_DECLARE_EXCEPTION(ERemotingError, vlx::rtl::Exception)
// A message that is damaged, truncated, oversized or of an unknown kind or type.
VLX_DECLARE_EXCEPTION(EMessageFormatError, ERemotingError)
// A channel that cannot reach its server (library or export missing, connection failures).
VLX_DECLARE_EXCEPTION(EChannelError, ERemotingError)
// The interface or operation of a request is not served.
VLX_DECLARE_EXCEPTION(EUnknownServiceError, ERemotingError)
VLX_DECLARE_EXCEPTION(EUnknownOperationError, ERemotingError)
// A call of a service that needs a session from a client id that has none.
VLX_DECLARE_EXCEPTION(ESessionNotFoundError, ERemotingError)
// The session manager's limit on sessions is reached.
VLX_DECLARE_EXCEPTION(ESessionLimitError, ERemotingError)
// A service object that does not support the interface an invoker asks for.
VLX_DECLARE_EXCEPTION(EIntfCastError, vlx::rtl::Exception)

// A socket failure of the TCP channel with the error number of the Windows socket layer
// (10053 aborted, 10054 reset, 10060 timed out, 10061 refused, 11001 host not found, 0 other).
class ESocketError : public EChannelError {
  VLX_CLASS_NAME(ESocketError)
 public:
  ESocketError(const QString& aMessage, int aErrorCode) : EChannelError(aMessage), FErrorCode(aErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// Bounds of the message reader and writer; process-wide, set once at start-up (tests lower them).
struct TRoLimits {
  std::int64_t MaxMessageBytes = 512 * 1024 * 1024;  // an encoded or a decompressed message
  int MaxNesting = 32;                               // arrays and records inside one another
  int MaxNameBytes = 1024;                           // one name in UTF-8
};

TRoLimits RoLimits();
void SetRoLimits(const TRoLimits& aLimits);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case (38 characters).
QString GuidToString(const QUuid& aGuid);

}  // namespace vlx::remoting
