// The preview HTTP server: serves the files of one folder (an HTML build's output) over plain
// HTTP so that a browser can show them. Transient in the container: every resolution is a new
// server, stopped and freed with the requester's last reference.
//
// It listens on 127.0.0.1 only. A request names a file by its decoded path below the folder; a
// path that leaves the folder, lexically or through a symbolic link, is answered as missing (404
// with the folder's HTML files), so nothing outside it is ever read. Names and messages in the
// 404 and 500 pages are escaped for HTML and the links percent-encoded. Requests run on the
// library's connection threads; SetBasePath and SetPort may be called while it runs (a request
// sees the old or the new folder), the port takes effect at the next Start.
#pragma once

#include <QString>
#include <memory>

#include "platform/rtl/exception.h"
#include "shared/vlx_service.h"

namespace vlx::services {

// Start could not listen (the port is in use, no rights, the module is missing...).
VLX_DECLARE_EXCEPTION(EVlxHttpServerError, rtl::Exception)

class IVlxCliServiceHttpServer : public virtual IVlxService {
 public:
  virtual bool IsActive() = 0;
  // The folder served from the next request on.
  virtual void SetBasePath(const QString& aValue) = 0;
  // The port of the next Start; only the low 16 bits count (0: any free port).
  virtual void SetPort(int aValue) = 0;
  // Listens when not active yet. Raises EVlxHttpServerError when it cannot.
  virtual void Start() = 0;
  // Ends listening when active; never raises.
  virtual void Stop() = 0;
};

class TVlxCliServiceHttpServer : public TVlxService, public IVlxCliServiceHttpServer {
  VLX_CLASS_NAME(TVlxCliServiceHttpServer)
 public:
  // The folder of the program, port 8080, stopped.
  TVlxCliServiceHttpServer();
  ~TVlxCliServiceHttpServer() override;

  bool IsActive() override;
  void SetBasePath(const QString& aValue) override;
  void SetPort(int aValue) override;
  void Start() override;
  void Stop() override;

  QString BasePath() const;
  // The listener module: "vlx6http.so" in the program's folder unless set (tests, other layouts).
  static QString ModulePath();
  static void SetModulePath(const QString& aPath);
  // The port it listens on while active (the one chosen for port 0), else 0.
  int ListeningPort() const;

  // The content type served for a file name by its last extension (letter case ignored);
  // "application/octet-stream" for unknown ones.
  static QString ContentTypeFor(const QString& aFileName);
  // The page of a failure: header title, article title and content (HTML) in the fixed frame.
  static QString BuildErrorPage(const QString& aHeaderTitle, const QString& anArticleTitle, const QString& aContent);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace vlx::services
