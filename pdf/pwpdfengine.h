// The engine classes the PDF file writer builds on: the plain-sheet engine with its outline
// entries, the PDF engine (output file, capabilities, preferences, settings of the writer) and
// the extended engine with link annotations. Their render operations write nothing yet.
#pragma once

#include <QStringList>
#include <map>

#include "pdf/pwdocengine.h"

namespace vlx::pdf {

// One outline entry: a page position or a web link.
struct TpwTOCItem {
  QString Title;
  int ParentNode = -1;
  int PageNumber = 0;
  double Top = 0;
  QString URL;
};

class TpwCustomPlainSheetEngine : public TpwCustomDocumentEngine {
 public:
  TpwCustomPlainSheetEngine();
  // The entry's number; -1 without a document, with a parent outside -1 .. count - 1, or a page
  // outside 1 .. page count.
  int AddTOCItem(const QString& aTitle, int aParentNode, int aPageNumber, double aTop);
  int AddTOCItem(const QString& aTitle, int aParentNode, const QString& aURL);
  const std::vector<TpwTOCItem>& TOCItems() const { return FTOCItems; }
  TpwPlainSheetPreferences& PlainSheetPreferences() { return static_cast<TpwPlainSheetPreferences&>(Preferences()); }

 protected:
  void StartDocumentOutput() override { FTOCItems.clear(); }

 private:
  std::vector<TpwTOCItem> FTOCItems;
};

struct TpwViewerPreferences {
  int PageLayout = 0;
  int PageMode = 0;
  int TransitionEffect = 0;
  int Duration = 0;
  bool CenterWindow = false, FitWindow = false, HideMenuBar = false, HideToolBar = false, HideWindowUI = false;
};
struct TpwCompressionSettings {
  bool Enabled = true;
  int Level = 2;
};
enum class TpwEncryptionLevel { el40Bit, el128Bit, elAES_128Bit };
struct TpwPDFEncryptionSettings {
  bool Enabled = false;
  TpwEncryptionLevel Level = TpwEncryptionLevel::el128Bit;
  QString OwnerPassword, UserPassword;
  unsigned UserPermissions = 0;
};

class TpwCustomPDFEngine : public TpwCustomPlainSheetEngine {
 public:
  TpwCustomPDFEngine();
  TpwPDFPreferences& PDFPreferences() { return static_cast<TpwPDFPreferences&>(Preferences()); }
  TpwViewerPreferences ViewerPreferences;
  TpwCompressionSettings Compression;
  TpwPDFEncryptionSettings Encryption;
  QStringList FontEmbedExcludeList;
  bool IsImageFormatSupported(TpwOutputImageFormat aFormat, QString& aDescription) override;

 protected:
  void StartDocumentOutput() override;
  void EndDocumentOutput() override;
  // Where the writer writes: the output file or the user's stream.
  QIODevice* Output() const { return FFile ? FFile.get() : UserStream(); }

 private:
  std::unique_ptr<QIODevice> FFile;
};

class TpwExPDFEngine : public TpwCustomPDFEngine {
 public:
  // Takes the annotation; kept on the current page when its rectangle lies inside the band.
  void AddAnnotItem(std::unique_ptr<TpwPDFLinkAnnot> aAnnotation);
  // The annotations of each page, by 1-based page number.
  const std::map<int, std::vector<std::unique_ptr<TpwPDFLinkAnnot>>>& Annotations() const { return FAnnotations; }

 protected:
  void StartDocumentOutput() override;

 private:
  std::map<int, std::vector<std::unique_ptr<TpwPDFLinkAnnot>>> FAnnotations;
};

class TpwPDFEngine : public TpwExPDFEngine {};

}  // namespace vlx::pdf
