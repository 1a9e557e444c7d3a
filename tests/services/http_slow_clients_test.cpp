// The preview server under a crowd of slow clients on 127.0.0.1: requests whose heads trickle in
// hold their connections, yet an ordinary request beside them is answered at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "services/http_server.h"

namespace vlx::services {
namespace {

using namespace std::chrono_literals;

// A client that opens its request and then sends one header line now and then, never ending the head.
class TSlowClient {
 public:
  explicit TSlowClient(int aPort) {
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(aPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (FSocket < 0 || ::connect(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return;
    FConnected = Send("GET /page.html HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  ~TSlowClient() {
    if (FSocket >= 0) ::close(FSocket);
  }
  TSlowClient(const TSlowClient&) = delete;
  TSlowClient& operator=(const TSlowClient&) = delete;
  bool Connected() const { return FConnected; }
  void Trickle() { Send("X-Slow: 1\r\n"); }

 private:
  bool Send(const char* aText) { return ::send(FSocket, aText, std::strlen(aText), MSG_NOSIGNAL) > 0; }
  int FSocket = -1;
  bool FConnected = false;
};

TEST(HttpSlowClients, AnOrdinaryRequestIsAnsweredBesideTwoHundredSlowOnes) {
  QTemporaryDir folder;
  QFile page(folder.filePath(QStringLiteral("page.html")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<p>page</p>");
  page.close();
  TVlxCliServiceHttpServer::SetModulePath(QStringLiteral(VLX_HTTP_MODULE));
  TVlxCliServiceHttpServer server;
  server.SetBasePath(folder.path());
  server.SetPort(0);
  server.Start();
  const int port = server.ListeningPort();
  ASSERT_GT(port, 0);
  {
    std::vector<std::unique_ptr<TSlowClient>> crowd;
    for (int i = 0; i < 200; ++i) crowd.push_back(std::make_unique<TSlowClient>(port));
    for (const auto& client : crowd) ASSERT_TRUE(client->Connected());
    // The crowd trickles for about 6 s (each line well inside the read timeout); an ordinary request
    // goes out in the middle. Before, it waited for the crowd's workers, past the trickle's end.
    std::chrono::steady_clock::duration answered{};
    int status = 0;
    for (int round = 0; round < 12; ++round) {
      std::this_thread::sleep_for(500ms);
      for (const auto& client : crowd) client->Trickle();
      if (round == 4) {
        httplib::Client ordinary("127.0.0.1", port);
        ordinary.set_connection_timeout(10);
        ordinary.set_read_timeout(10);
        const auto start = std::chrono::steady_clock::now();
        const auto reply = ordinary.Get("/page.html");
        answered = std::chrono::steady_clock::now() - start;
        status = reply ? reply->status : -1;
        if (reply) EXPECT_EQ(reply->body, "<p>page</p>");
      }
    }
    EXPECT_EQ(status, 200);
    // Generous against a loaded machine: an answer needs milliseconds, the old wait the whole trickle.
    EXPECT_LT(answered, 3s) << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count() << " ms";
  }
  // The crowd gone, the server answers and stops as ever.
  httplib::Client after("127.0.0.1", port);
  const auto reply = after.Get("/page.html");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  server.Stop();
  EXPECT_FALSE(server.IsActive());
}

}  // namespace
}  // namespace vlx::services
