// The strings service: starts the string system (version text, update-check link, preview server
// footer) and offers text helpers: help-id and identifier filters, accent stripping, file-dialog
// filter tests, video-site link tests, and string objects. Singleton; main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/di/container.h"
#include "platform/rtl/exception.h"
#include "services/localization.h"
#include "shared/vlx_service.h"

namespace vlx::services {

// Carries a text where the user interface needs an object (a record id on a list item).
class TVlxStrObj {
 public:
  explicit TVlxStrObj(const QString& aValue) : FValue(aValue) {}
  const QString& Value() const { return FValue; }

 private:
  QString FValue;
};

// The identifier the maker's update service knows the product by.
inline constexpr const char* VlxProductId = "5E0C3F1A-7B42-4D8E-A9C6-2F71B0D4E853";

class IVlxCliServiceStrings : public virtual IVlxService {
 public:
  // True when the filter text contains the extension anywhere, letter case ignored.
  virtual bool FileExtensionInDialogFilter(const QString& aFileExtension, const QString& aDialogFilter) = 0;
  // StripAccents, then only 0-9, A-Z, a-z and the kept extras.
  virtual QString FilterAlphaNumericString(const QString& aStr, bool doKeepSpaces, bool doKeepUnderscore,
                                           bool doKeepDash) = 0;
  // StripAccents, then only "-", 0-9, A-Z, "_", a-z.
  virtual QString FilterHelpId(const QString& aHelpId) = 0;
  // A new string object, owned by the service until it ends or InitStringSystem runs again.
  virtual TVlxStrObj* GetStringObject(const QString& aCaption) = 0;
  // Raises rtl::Exception when the localisation system has not started.
  virtual void InitStringSystem() = 0;
  // Whether a mask of the first filter of the list equals the extension ("png", ".png", "*.png").
  virtual bool IsExtensionInDialogFilterList(const QString& anExtension, const QString& aDialogFilterList) = 0;
  virtual bool IsUrlVimeo(const QString& anUrl) = 0;
  virtual bool IsUrlYouTube(const QString& anUrl) = 0;
  // "ß" becomes "ss", "ς" is dropped, then letters lose their marks (Unicode decomposition) and
  // whatever is still outside ASCII becomes "?" (one per character).
  virtual QString StripAccents(const QString& aStr) = 0;
};

class TVlxCliServiceStrings : public TVlxService, public IVlxCliServiceStrings {
  VLX_CLASS_NAME(TVlxCliServiceStrings)
 public:
  void Inject(di::TInjector& aInjector) { aInjector.Field(FSvcLocalization); }

  bool FileExtensionInDialogFilter(const QString& aFileExtension, const QString& aDialogFilter) override;
  QString FilterAlphaNumericString(const QString& aStr, bool doKeepSpaces, bool doKeepUnderscore,
                                   bool doKeepDash) override;
  QString FilterHelpId(const QString& aHelpId) override;
  TVlxStrObj* GetStringObject(const QString& aCaption) override;
  void InitStringSystem() override;
  bool IsExtensionInDialogFilterList(const QString& anExtension, const QString& aDialogFilterList) override;
  bool IsUrlVimeo(const QString& anUrl) override;
  bool IsUrlYouTube(const QString& anUrl) override;
  QString StripAccents(const QString& aStr) override;

 private:
  std::shared_ptr<IVlxCliServiceLocalization> FSvcLocalization;
  std::vector<std::unique_ptr<TVlxStrObj>> FStringObjects;
};

}  // namespace vlx::services
