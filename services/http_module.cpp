// The module "vlx6http.so": the preview server's listener over cpp-httplib (see http_listener.h).
#include <httplib.h>

#include <memory>

#include "services/http_listener.h"

namespace vlx::shell {

namespace {

class THttplibListener : public IVlxHttpListener {
 public:
  explicit THttplibListener(TVlxHttpHandler aHandler) : FHandler(std::move(aHandler)) {
    FServer.Get(
        ".*", [this](const httplib::Request& aRequest, httplib::Response& aResponse) { Answer(aRequest, aResponse); });
    // Address reuse for a quick restart, but no shared port: another process must not be able to
    // listen beside us and take our requests.
    FServer.set_socket_options([](socket_t aSocket) {
      int yes = 1;
      setsockopt(aSocket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void*>(&yes), sizeof(yes));
    });
  }

  int Bind(const std::string& aHost, int aPort) override {
    if (aPort == 0) return FServer.bind_to_any_port(aHost);
    return FServer.bind_to_port(aHost, aPort) ? aPort : -1;
  }
  void ListenAfterBind() override { FServer.listen_after_bind(); }
  bool IsRunning() override { return FServer.is_running(); }
  void Stop() override { FServer.stop(); }

 private:
  void Answer(const httplib::Request& aRequest, httplib::Response& aResponse) {
    auto reply = std::make_shared<TVlxHttpReply>();
    try {
      FHandler(aRequest.path, *reply);
    } catch (...) {
      aResponse.status = 500;
      return;
    }
    aResponse.status = reply->Status;
    for (const auto& [name, value] : reply->Headers) aResponse.set_header(name, value);
    if (!reply->Provider) {
      aResponse.set_content(reply->Body, reply->ContentType);
      return;
    }
    aResponse.set_content_provider(reply->ProviderSize, reply->ContentType,
                                   [reply](size_t anOffset, size_t aLength, httplib::DataSink& aSink) {
                                     std::string chunk;
                                     if (!reply->Provider(anOffset, aLength, chunk) || chunk.empty()) return false;
                                     return aSink.write(chunk.data(), chunk.size());
                                   });
  }

  TVlxHttpHandler FHandler;
  httplib::Server FServer;
};

}  // namespace

}  // namespace vlx::shell

extern "C" __attribute__((visibility("default"))) vlx::shell::IVlxHttpListener* VlxCreateHttpListener(
    vlx::shell::TVlxHttpHandler aHandler) {
  return new vlx::shell::THttplibListener(std::move(aHandler));
}
