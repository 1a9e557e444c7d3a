// The module "vlx6http.so": the preview server's listener over cpp-httplib (see http_listener.h).
#include <httplib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "services/http_listener.h"

namespace vlx::services {

namespace {

// A connection holds its worker while its request head trickles in (up to the read timeout per
// read): the workers are made as connections need them, up to this many, so that a crowd of slow
// clients leaves workers for the others.
constexpr std::size_t MaxWorkers = 512;
// Pending connections the system keeps while the listener is busy (the library asks for 5).
constexpr int ListenBacklog = 512;
// Seconds a read of a request may wait for its next bytes, and an idle kept-alive connection for
// its next request.
constexpr time_t ReadTimeoutSeconds = 5;

// A pool that starts a worker whenever a connection finds none idle, up to MaxWorkers.
class TGrowingPool : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> aTask) override {
    std::unique_lock<std::mutex> hold(FLock);
    FTasks.push_back(std::move(aTask));
    if (FIdle < FTasks.size() && FWorkers.size() < MaxWorkers) FWorkers.emplace_back([this] { Work(); });
    FWake.notify_one();
  }
  void shutdown() override {
    {
      std::unique_lock<std::mutex> hold(FLock);
      FStopping = true;
    }
    FWake.notify_all();
    for (std::thread& worker : FWorkers) worker.join();
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> hold(FLock);
    for (;;) {
      ++FIdle;
      FWake.wait(hold, [this] { return FStopping || !FTasks.empty(); });
      --FIdle;
      if (FTasks.empty()) return;  // stopping, and nothing left to answer
      std::function<void()> task = std::move(FTasks.front());
      FTasks.pop_front();
      hold.unlock();
      task();
      hold.lock();
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<std::function<void()>> FTasks;
  std::vector<std::thread> FWorkers;  // only the listening thread adds, under FLock
  std::size_t FIdle = 0;
  bool FStopping = false;
};

class THttplibListener : public IVlxHttpListener {
 public:
  explicit THttplibListener(TVlxHttpHandler aHandler) : FHandler(std::move(aHandler)) {
    FServer.Get(
        ".*", [this](const httplib::Request& aRequest, httplib::Response& aResponse) { Answer(aRequest, aResponse); });
    // Address reuse for a quick restart, but no shared port: another process must not be able to
    // listen beside us and take our requests.
    FServer.set_socket_options([this](socket_t aSocket) {
      int yes = 1;
      setsockopt(aSocket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void*>(&yes), sizeof(yes));
      FSocket = aSocket;
    });
    FServer.new_task_queue = [] { return new TGrowingPool; };
    FServer.set_read_timeout(ReadTimeoutSeconds, 0);
    FServer.set_keep_alive_timeout(ReadTimeoutSeconds);
  }

  int Bind(const std::string& aHost, int aPort) override {
    const int bound = aPort == 0 ? FServer.bind_to_any_port(aHost) : FServer.bind_to_port(aHost, aPort) ? aPort : -1;
    // Listening again on the bound socket sets the longer backlog.
    if (bound > 0 && FSocket != INVALID_SOCKET) ::listen(FSocket, ListenBacklog);
    return bound;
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
  socket_t FSocket = INVALID_SOCKET;
};

}  // namespace

}  // namespace vlx::services

extern "C" __attribute__((visibility("default"))) vlx::services::IVlxHttpListener* VlxCreateHttpListener(
    vlx::services::TVlxHttpHandler aHandler) {
  return new vlx::services::THttplibListener(std::move(aHandler));
}
