/*
 * Serves the files of one folder over HTTP on the loopback address, with HTML pages for missing
 * files and errors. Starting loads the listener module, binds the port in the calling thread and
 * then leaves accepting to a thread of its own. Requests arrive on the library's connection
 * threads, where the path is resolved inside the folder and answered with a file read in pieces or
 * a built page. These threads share the base path and the ports with the caller under one lock.
 * Stopping joins the listening thread before the listener is freed, and the destructor relies on
 * that order.
 */
#include "services/http_server.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/di/container.h"
#include "platform/rtl/format.h"
#include "platform/rtl/log_categories.h"
#include "services/debug_logging_service.h"
#include "services/files.h"
#include "services/http_listener.h"
#include "shared/stringres/vlx_resstrings.h"
#include "shared/vlx_strings.h"

namespace vlx::services {

namespace {

// Associations of common extensions first, then the service's own rows where the first table
// has none (a common association wins, as ".png" shows: the service's "image/x-png" is used
// because the common table leaves it out on purpose).
const QHash<QString, QString>& ContentTypes() {
  // Built on the first call. Initialisation of a local static is thread-safe, and the table is
  // only read afterwards, so request threads can look up types at the same time without a lock.
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t{
        {".bmp", "image/bmp"},
        {".csv", "text/csv"},
        {".epub", "application/epub+zip"},
        {".map", "application/json"},
        {".mp3", "audio/mpeg"},
        {".mp4", "video/mp4"},
        {".mpeg", "video/x-mpeg2a"},
        {".mpg", "video/mpeg"},
        {".pdf", "application/pdf"},
        {".svg", "image/svg+xml"},
        {".tif", "image/tiff"},
        {".tiff", "image/tiff"},
        {".txt", "text/plain"},
        {".wasm", "application/wasm"},
        {".webm", "video/webm"},
        {".webp", "image/webp"},
        {".xhtml", "application/xhtml+xml"},
        {".xml", "text/xml"},
        {".zip", "application/zip"},
    };
    const std::pair<const char*, const char*> own[] = {
        {".avi", "video/x-msvideo"}, {".css", "text/css"},          {".gif", "image/gif"},   {".htm", "text/html"},
        {".html", "text/html"},      {".ico", "image/x-icon"},      {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},
        {".js", "text/javascript"},  {".json", "application/json"}, {".otf", "font/otf"},    {".png", "image/x-png"},
        {".ttf", "font/ttf"},        {".wav", "audio/x-wav"},       {".weba", "audio/webm"}, {".woff", "font/woff"},
        {".woff2", "font/woff2"},
    };
    for (const auto& [extension, type] : own)
      if (!t.contains(QLatin1String(extension))) t.insert(QLatin1String(extension), QLatin1String(type));
    return t;
  }();
  return table;
}

QString EscapeHtml(const QString& aText) { return aText.toHtmlEscaped(); }

// A file name as a relative link: every byte outside the unreserved set percent-encoded, so a
// name can neither end the attribute nor be read as a scheme or a path.
QString HrefOf(const QString& aFileName) { return QString::fromLatin1(QUrl::toPercentEncoding(aFileName)); }

QString FooterText() {
  // A footer that is set replaces the default text whole. Either one goes into the page unescaped,
  // so it has to be valid markup.
  if (!VlxHttpServerFooter.isEmpty()) return VlxHttpServerFooter;
  return rtl::Format(SHttpServerFooter(), {VlxLinkWebSite});
}

// aPath inside aFolder (both clean, absolute), or aFolder itself.
bool LiesInside(const QString& aPath, const QString& aFolder) {
  if (aPath == aFolder) return true;
  // The closing slash keeps a sibling with the same beginning out: "/srv/site2/a.htm" starts with
  // "/srv/site" but not with "/srv/site/". The root folder "/" already ends in one.
  const QString prefix = aFolder.endsWith(u'/') ? aFolder : aFolder + u'/';
  return aPath.startsWith(prefix);
}

std::string Utf8(const QString& aText) { return aText.toStdString(); }

// aText with the served folder's absolute path taken out, so that a page shows paths as the site
// sees them ("/css/site.css", "/" for the folder itself).
QString SiteRelative(QString aText, const QString& aBase) {
  // An empty path would make QDir stand for the working folder, which has nothing to do with the
  // site.
  if (aBase.isEmpty()) return aText;
  const QString base = QDir::cleanPath(QDir(aBase).absolutePath());
  // A message may spell the folder in different ways: cleaned, with links resolved, or as it was
  // set. Each spelling that differs from the cleaned one is replaced too.
  QStringList forms{base};
  if (const QString real = QFileInfo(base).canonicalFilePath(); !real.isEmpty() && real != base) forms << real;
  if (aBase != base) forms << aBase;
  for (const QString& form : forms) {
    // The form with the slash has to go first: "/srv/site/css/a.css" becomes "/css/a.css", while
    // replacing the bare folder first would leave "//css/a.css".
    aText.replace(form + u'/', QStringLiteral("/"));
    aText.replace(form, QStringLiteral("/"));
  }
  return aText;
}

// Empty means no override, and ModulePath then falls back to the program's folder.
QString& ModulePathOverride() {
  static QString path;
  return path;
}

// The listener factory of the module at the current path. A module once loaded stays for the
// run: listeners hold its code.
TVlxCreateHttpListener LoadListenerFactory() {
  static std::mutex lock;
  // Keyed by path, so a changed module path loads another module beside the earlier one. Failures
  // are not stored, so a later start tries again.
  static QHash<QString, TVlxCreateHttpListener> factories;
  std::lock_guard<std::mutex> hold(lock);
  const QString path = TVlxCliServiceHttpServer::ModulePath();
  if (TVlxCreateHttpListener factory = factories.value(path)) return factory;
  // Clears an error left by an earlier call, so that the message read below belongs to this load.
  dlerror();
  // RTLD_NOW makes a module with unresolved symbols fail here, where it can be reported, and not
  // in the middle of a call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
  // later.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  void* symbol = handle ? dlsym(handle, VlxCreateHttpListenerName) : nullptr;
  if (!symbol) {
    // Read before dlclose, which may replace the message.
    const char* reason = dlerror();
    if (handle) dlclose(handle);
    throw EVlxHttpServerError(rtl::Format(QStringLiteral("The HTTP server module \"%s\" could not be loaded: %s"),
                                          {path, QString::fromLocal8Bit(reason ? reason : "unknown reason")}));
  }
  auto factory = reinterpret_cast<TVlxCreateHttpListener>(symbol);
  factories.insert(path, factory);
  return factory;
}

}  // namespace

// The state behind the service. FServer and FThread have no lock, so calls that start, stop or
// query the server must not overlap. Request threads use the rest through a raw pointer, so the
// object has to outlive the listener.
struct TVlxCliServiceHttpServer::TImpl {
  mutable std::mutex FLock;  // guards FBasePath, FPort and FListeningPort
  QString FBasePath;
  int FPort = 8080;
  int FListeningPort = 0;
  // Set once a bind has succeeded and kept until Stop; Start takes a non-null value as already
  // started.
  std::unique_ptr<IVlxHttpListener> FServer;
  std::thread FThread;
  // Set by the listening thread when it leaves ListenAfterBind, so that the wait in Start also
  // ends when listening fails at once.
  std::atomic<bool> FListenEnded{false};
  std::shared_ptr<IVlxCliServiceDebugLogging> FSvcDebugLogging;
  std::shared_ptr<IVlxCliServiceFiles> FSvcFiles;

  QString Base() const {
    std::lock_guard<std::mutex> hold(FLock);
    return FBasePath;
  }

  // The file a decoded request path names, or empty when there is none inside the folder.
  static QString ResolveFile(const QString& aBase, const QString& aRequestPath) {
    // An empty base would resolve against the working folder. A null character would end the name
    // early in system calls.
    if (aBase.isEmpty() || aRequestPath.contains(QChar(0))) return QString();
    const QString base = QDir::cleanPath(QDir(aBase).absolutePath());
    // Folds ".." before the check: with base "/srv/site", "/css/../a.htm" gives "/srv/site/a.htm",
    // while "/../other/a.htm" gives "/srv/other/a.htm" and is refused. "/" gives the base itself,
    // which passes the check but is no file, so it ends in the 404 page.
    const QString wanted = QDir::cleanPath(base + u'/' + aRequestPath);
    if (!LiesInside(wanted, base)) return QString();
    const QFileInfo info(wanted);
    if (!info.isFile()) return QString();
    // The real path decides: a link inside the folder may point out of it.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    // Both sides are resolved, because the base may itself be reached through a link. An empty
    // result means the path no longer exists.
    const QString realFile = info.canonicalFilePath();
    if (realBase.isEmpty() || realFile.isEmpty() || !LiesInside(realFile, realBase)) return QString();
    // The resolved path is returned, so the file opened is the one checked. Its extension also
    // decides the content type, not that of a link pointing to it.
    return realFile;
  }

  // Runs on connection threads, possibly several at once. A std::exception becomes the 500 page
  // here; anything else passes on to the listener, which answers a bare 500.
  void Answer(const std::string& aPath, TVlxHttpReply& aReply) {
    // One copy serves the whole request, so a SetBasePath in the meantime cannot mix two folders
    // in one answer.
    const QString base = Base();
    aReply.Headers = {{"Server", "0.1"}, {"Cache-Control", "no-cache"}};
    try {
      const QString file = ResolveFile(base, QString::fromStdString(aPath));
      if (!file.isEmpty()) {
        // Shared because the provider outlives this call and std::function needs a copyable
        // capture. The file closes when the last copy of the provider goes.
        auto stream = std::make_shared<QFile>(file);
        // Opened before the reply is filled in, so a file that cannot be read gives the error page
        // and not a broken body.
        if (!stream->open(QIODevice::ReadOnly))
          throw rtl::Exception(
              rtl::Format(QStringLiteral("Cannot open file \"%s\". %s"), {file, stream->errorString()}));
        aReply.Status = 200;
        aReply.ContentType = Utf8(ContentTypeFor(file) + QStringLiteral("; charset=utf-8"));
        aReply.ProviderSize = size_t(stream->size());
        // Pieces are capped at 65536 bytes: a file of 150000 is read as 65536, 65536 and 18928. If
        // the file has shrunk, the piece is empty, which the listener takes as failure. The
        // provider is set last, because the listener prefers it to Body and would otherwise pass
        // over an error page.
        aReply.Provider = [stream](size_t anOffset, size_t aLength, std::string& aChunk) {
          if (!stream->seek(qint64(anOffset))) return false;
          const QByteArray chunk = stream->read(qint64(std::min<size_t>(aLength, 64 * 1024)));
          aChunk.assign(chunk.constData(), size_t(chunk.size()));
          return true;
        };
        return;
      }
      AnswerNotFound(base, aReply);
    } catch (const std::exception& e) {
      if (FSvcDebugLogging) FSvcDebugLogging->LogException(QStringLiteral("TVlxCliServiceHttpServer.DoCommandGet"));
      const QString message = SiteRelative(QString::fromUtf8(e.what()), base);
      const QString content =
          QStringLiteral("<h3>%1:</h3><p>%2</p>").arg(EscapeHtml(VlxTranslate("Error details")), EscapeHtml(message));
      aReply.Status = 500;
      aReply.ContentType = "text/html; charset=utf-8";
      aReply.Body = Utf8(BuildErrorPage(VlxTranslate("Error 500: Internal Server Error..."),
                                        VlxTranslate("An error occurred on the server"), content));
    }
  }

  void AnswerNotFound(const QString& aBase, TVlxHttpReply& aReply) {
    const QStringList files = FSvcFiles->Directory_GetFiles(aBase, QStringLiteral("*.htm;*.html"), false);
    QString list;
    if (files.isEmpty()) {
      list = QStringLiteral("<p>%1</p>").arg(EscapeHtml(VlxTranslate("No files available.")));
    } else {
      list = QStringLiteral("<ul>");
      for (const QString& path : files) {
        // Only the bare name goes into the page, so the folder's absolute path stays out of it.
        const QString name = QFileInfo(path).fileName();
        list += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(HrefOf(name), EscapeHtml(name));
      }
      list += QStringLiteral("</ul>");
    }
    const QString content = QStringLiteral("<p>%1: <code>%2</code><br>%3:</p>%4")
                                .arg(EscapeHtml(VlxTranslate("Server's root directory")), QStringLiteral("/"),
                                     EscapeHtml(VlxTranslate("Available HTML files in that directory")), list);
    aReply.Status = 404;
    aReply.ContentType = "text/html; charset=utf-8";
    aReply.Body = Utf8(BuildErrorPage(VlxTranslate("Error 404: File Not Found..."),
                                      VlxTranslate("The requested file couldn't be found"), content));
  }
};

TVlxCliServiceHttpServer::TVlxCliServiceHttpServer() : FImpl(std::make_unique<TImpl>()) {
  FImpl->FSvcDebugLogging = di::FindService<IVlxCliServiceDebugLogging>();
  // Without the container (tests) the server lists folders with a files service of its own.
  FImpl->FSvcFiles = di::FindService<IVlxCliServiceFiles>();
  if (!FImpl->FSvcFiles) FImpl->FSvcFiles = std::make_shared<TVlxCliServiceFiles>();
  // Without an application object the base stays empty and no request finds a file until
  // SetBasePath is called.
  if (QCoreApplication::instance()) FImpl->FBasePath = QCoreApplication::applicationDirPath();
}

// The listening thread and the request handler hold a raw pointer to FImpl, so both must have
// ended before it is destroyed.
TVlxCliServiceHttpServer::~TVlxCliServiceHttpServer() { Stop(); }

// Also false when listening has ended by itself. FServer is still set then, so Start does nothing
// until Stop has been called.
bool TVlxCliServiceHttpServer::IsActive() { return FImpl->FServer && FImpl->FServer->IsRunning(); }

QString TVlxCliServiceHttpServer::ModulePath() {
  if (!ModulePathOverride().isEmpty()) return ModulePathOverride();
  // The program's own folder, never the working folder (a module there would be code anyone could plant).
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                   : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return QDir(dir).absoluteFilePath(QStringLiteral("vlx6http.so"));
}

// Takes effect at the next Start; an empty path restores the default.
void TVlxCliServiceHttpServer::SetModulePath(const QString& aPath) { ModulePathOverride() = aPath; }

// Applies from the next request on, without a restart.
void TVlxCliServiceHttpServer::SetBasePath(const QString& aValue) {
  std::lock_guard<std::mutex> hold(FImpl->FLock);
  FImpl->FBasePath = aValue;
}

QString TVlxCliServiceHttpServer::BasePath() const { return FImpl->Base(); }

void TVlxCliServiceHttpServer::SetPort(int aValue) {
  std::lock_guard<std::mutex> hold(FImpl->FLock);
  // Keeps the low 16 bits: 70000 becomes 4464, and 65536 becomes 0, which asks for any free port.
  // A running server keeps its port until it is started again.
  FImpl->FPort = aValue & 0xFFFF;
}

// The port really bound, which differs from the one set when that was 0; 0 while stopped.
int TVlxCliServiceHttpServer::ListeningPort() const {
  std::lock_guard<std::mutex> hold(FImpl->FLock);
  return FImpl->FListeningPort;
}

void TVlxCliServiceHttpServer::Start() {
  if (FImpl->FServer) return;
  int port;
  {
    std::lock_guard<std::mutex> hold(FImpl->FLock);
    port = FImpl->FPort;
  }
  TImpl* impl = FImpl.get();
  // Owned here until the bind has succeeded: if loading or binding raises, FServer stays null and
  // Start can be called again.
  std::unique_ptr<IVlxHttpListener> server(
      LoadListenerFactory()([impl](const std::string& aPath, TVlxHttpReply& aReply) { impl->Answer(aPath, aReply); }));
  // Loopback only, so other machines cannot connect.
  const std::string host = "127.0.0.1";
  // Bound in the calling thread, so that a failure reaches the caller as an exception and the port
  // is known before Start returns.
  const int bound = server->Bind(host, port);
  if (bound < 0)
    throw EVlxHttpServerError(
        rtl::Format(QStringLiteral("Could not listen on 127.0.0.1:%d: the port is in use or not allowed."), {port}));
  IVlxHttpListener* raw = server.get();
  FImpl->FServer = std::move(server);
  {
    std::lock_guard<std::mutex> hold(FImpl->FLock);
    FImpl->FListeningPort = bound;
  }
  // Reset before the thread starts; a value left from an earlier run would end the wait below too
  // soon.
  FImpl->FListenEnded = false;
  FImpl->FThread = std::thread([raw, impl] {
    raw->ListenAfterBind();
    impl->FListenEnded = true;
  });
  // Active from here on: listen_after_bind marks the server running before it accepts, and a
  // stop asked earlier would not reach it.
  while (!raw->IsRunning() && !FImpl->FListenEnded) std::this_thread::yield();
}

void TVlxCliServiceHttpServer::Stop() {
  if (!FImpl->FServer) return;
  try {
    // Makes ListenAfterBind return, without which the join would block. The join also waits for
    // requests still being answered, so Stop must not be called from a request handler.
    FImpl->FServer->Stop();
    if (FImpl->FThread.joinable()) FImpl->FThread.join();
  } catch (...) {
    // Logged and not passed on, because the destructor calls Stop and an exception leaving it
    // would end the program.
    rtl::WarnCurrentException(rtl::lcServices(), "TVlxCliServiceHttpServer.Stop");
  }
  // Only after the join, since the listening thread uses the listener through a raw pointer.
  FImpl->FServer.reset();
  std::lock_guard<std::mutex> hold(FImpl->FLock);
  FImpl->FListeningPort = 0;
}

QString TVlxCliServiceHttpServer::ContentTypeFor(const QString& aFileName) {
  // The folder part is dropped first, so that a dot in it does not count: "/srv/site.v2/readme"
  // has no extension and gets the general binary type.
  const QString name = QFileInfo(aFileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return QStringLiteral("application/octet-stream");
  // The last dot decides and case does not: "app.min.JS" is looked up as ".js" and gives
  // "text/javascript".
  return ContentTypes().value(name.mid(dot).toLower(), QStringLiteral("application/octet-stream"));
}

// Escapes both titles but inserts aContent as markup, so callers must escape the plain text they
// put into it.
QString TVlxCliServiceHttpServer::BuildErrorPage(const QString& aHeaderTitle, const QString& anArticleTitle,
                                                 const QString& aContent) {
  QString page = QStringLiteral("<!DOCTYPE html><html><head><title>%1</title>")
                     .arg(EscapeHtml(VlxTranslate("Vellarix HTTP Server Error")));
  // Appended without arg, so the percent sign in the style sheet is never examined as a place
  // marker.
  page += QStringLiteral(
      "<style>html,body{font-family:\"Helvetica Neue\",\"Segoe UI\",\"Oxygen\",\"Ubuntu\",\"Cantarell\",\"Open "
      "Sans\",sans-serif;font-weight:300;margin:0;padding:0}body{display:flex;min-height:100vh;flex-direction:column;"
      "line-height:1.5}h1{font-size:72px;font-weight:300}h2{font-size:54px;font-weight:300}h3{font-size:22px;font-"
      "weight:400}a{color:#246500;text-decoration:none}a:hover{text-decoration:underline}ul{list-style-type:square}"
      "header{background:#24292e;padding:0 4em}header h1{color:#fff}article{flex:1}article "
      ".content{max-width:75%;padding:0 4em}footer{background-color:#eee;padding:0 4em}</style>");
  page += QStringLiteral("</head><body>");
  page += QStringLiteral("<header><h1>%1</h1></header>").arg(EscapeHtml(aHeaderTitle));
  // Both markers are filled in one pass, so percent signs in the title or in the content's links
  // are not taken for markers.
  page += QStringLiteral("<article><div class=\"content\"><h2>%1</h2>%2</div></article>")
              .arg(EscapeHtml(anArticleTitle), aContent);
  page += QStringLiteral("<footer id=\"footer\"><p>%1</p></footer>").arg(FooterText());
  page += QStringLiteral("</body></html>");
  return page;
}

}  // namespace vlx::services
