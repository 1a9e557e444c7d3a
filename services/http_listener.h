// The seam between the preview server and the HTTP library it runs on. The library (and the TLS
// and compression libraries it brings) lives in the module "vlx6http.so", which the preview server
// loads when it first starts, so that runs that never serve pages do not load it. Both sides are
// built together: only standard types cross.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vlx::services {

// The answer to one GET request.
struct TVlxHttpReply {
  int Status = 200;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string ContentType;
  std::string Body;
  // When set, the body is ProviderSize bytes read in pieces: the provider fills aChunk with up to
  // aLength bytes from anOffset on and answers false when it cannot.
  std::function<bool(std::size_t anOffset, std::size_t aLength, std::string& aChunk)> Provider;
  std::size_t ProviderSize = 0;
};

// Called on the library's connection threads with the decoded path of a request.
using TVlxHttpHandler = std::function<void(const std::string& aPath, TVlxHttpReply& aReply)>;

class IVlxHttpListener {
 public:
  virtual ~IVlxHttpListener() = default;
  // Binds aHost:aPort (0: any free port) with address reuse; the port bound, or -1.
  virtual int Bind(const std::string& aHost, int aPort) = 0;
  // Accepts requests until Stop; blocks.
  virtual void ListenAfterBind() = 0;
  virtual bool IsRunning() = 0;
  virtual void Stop() = 0;
};

// The module's one export: a new listener that answers every GET through aHandler.
using TVlxCreateHttpListener = IVlxHttpListener* (*)(TVlxHttpHandler aHandler);
inline constexpr const char* VlxCreateHttpListenerName = "VlxCreateHttpListener";

}  // namespace vlx::services
