// The importer base: the life of one import of one file (progress into the wait window, the
// data-aware controls and live spelling suspended while the importer works, errors shown through
// the user notification, a completion event), the wait window as importers see it, and the
// registry of importers by file extension.
//
// An importer is one class over TVlxImporterBase that overrides DoImport. It is made known by a
// registration function that adds one TVlxImporterKind to the registry (its extensions, a factory,
// the follow-up after a successful import) and is listed once in RegisterBuiltInImporters
// (importer_registry.cpp). The import job (app/import_job.h) picks the importer of a file by its
// extension (case ignored) through TVlxImporterRegistry::Global() and never names importer classes.
// Main thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "import/import_session.h"

namespace vlx::services {
class IVlxCliServiceUserNotification;
}

namespace vlx::import {

class TVlxImportWorkFolder;

// The wait window as an import writes to it. A window run installs one for the length of a file
// run (ImportWaitWindow of the import part, import_session.h); headless runs have none and progress goes nowhere.
class IVlxImportWaitWindow {
 public:
  virtual ~IVlxImportWaitWindow() = default;
  virtual void ShowMessage(const QString& aTitle, const QString& aMessage) = 0;
  // A negative position or maximum shows a running bar.
  virtual void SetLog(const QString& aText, int aPos, int aMax) = 0;
  // Lets the window close (before a message is shown over it).
  virtual void ForceClose() = 0;
};

class TVlxImporterBase {
 public:
  TVlxImporterBase(const TVlxImportContext& aContext, const QString& aFileName);
  virtual ~TVlxImporterBase();
  TVlxImporterBase(const TVlxImporterBase&) = delete;
  TVlxImporterBase& operator=(const TVlxImporterBase&) = delete;

  // The bracket of one import around DoImport, whose answer it returns. A failure DoImport raises
  // passes on after the bracket is closed.
  bool Import();

  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& aValue) { FFileName = aValue; }
  bool Active() const { return FActive; }
  // The parent of the work folder; empty: the process's volatile folder.
  const QString& OutputPath() const { return FOutputPath; }
  void SetOutputPath(const QString& aValue) { FOutputPath = aValue; }
  std::function<void(TVlxImporterBase&)> OnComplete;
  const TVlxImportContext& Context() const { return FContext; }

 protected:
  virtual bool DoImport() { return true; }
  // Window messages are processed, then the wait window (when there is one) shows the line.
  virtual void DoProgress(const QString& aText, int aPos, int aMax);
  // Lets the wait window close and shows aMessage as an error with an OK button.
  void ReportError(const QString& aMessage);
  void DoComplete();
  // This importer's own work folder: made fresh inside OutputPath (or the volatile folder) on the
  // first call, removed with the importer.
  QString WorkFolder();

  std::shared_ptr<services::IVlxCliServiceUserNotification> FSvcUserNotification;

 private:
  TVlxImportContext FContext;
  bool FActive = false;
  QString FFileName;
  QString FOutputPath;
  std::unique_ptr<TVlxImportWorkFolder> FWorkFolder;
};

// How documents are cut into topics (the document importer reads it; others ignore it).
enum class TVlxImporterDocumentSplitMode { smFontSize = 0, smOutlineLevel = 1 };

struct TVlxImporterDocumentSplitLevel {
  int FontSize = 0;
  int OutlineLevel = 0;
};

struct TVlxImportOptions {
  bool Split = false;
  TVlxImporterDocumentSplitMode SplitMode = TVlxImporterDocumentSplitMode::smOutlineLevel;
  // From the first level down; a level's position is the nesting depth of its sections.
  QList<TVlxImporterDocumentSplitLevel> SplitLevels;
};

// One kind of importer.
struct TVlxImporterKind {
  QString Name;            // for messages and tests ("document", "chm")
  QStringList Extensions;  // lower case with the dot (".rtf")
  std::function<std::unique_ptr<TVlxImporterBase>(const TVlxImportContext&, const QString& aFileName,
                                                  const TVlxImportOptions&)>
      Create;
  // Run after a successful Import (the table of contents of a help file added under the root
  // topic); may be empty.
  std::function<void(TVlxImporterBase&)> AfterImport;
};

class TVlxImporterRegistry {
 public:
  // The program's registry with every built-in importer.
  static TVlxImporterRegistry& Global();

  // Two importers for one extension are a bug (assertion).
  void Register(TVlxImporterKind aKind);
  // The importer of a file name's extension, letter case ignored; null when none takes it.
  const TVlxImporterKind* FindForFile(const QString& aFileName) const;
  const TVlxImporterKind* FindByName(const QString& aName) const;
  // Every registered extension, lower case, in registration order.
  QStringList Extensions() const;

 private:
  QList<TVlxImporterKind> FKinds;
};

// Adds the built-in importers (called once by Global()).
void RegisterBuiltInImporters(TVlxImporterRegistry& aRegistry);

}  // namespace vlx::import
