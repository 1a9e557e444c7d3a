// The syntax highlighting service: the languages on offer, and a piece of code as a highlighted
// HTML document or RTF, coloured by the language's settings file (user folder first, then the
// system folder, else the built-in colours). Singleton of the container.
#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "platform/di/container.h"
#include "platform/rtl/streams.h"
#include "services/options/settings.h"
#include "shared/vlx_service.h"

namespace vlx::services::syntax {
class TSyntaxLanguage;
}

namespace vlx::services {

struct TVlxSyntaxHighlighterClass {
  const syntax::TSyntaxLanguage* ClassType = nullptr;  // the language's tokenizer table
  QString FriendlyName;                                // display name
  QString Name;                                        // language code, the settings file's base name
};
using TVlxSyntaxHighlighterClassArray = QList<TVlxSyntaxHighlighterClass>;

class IVlxCliServiceSyntaxHighlighter : public virtual IVlxService {
 public:
  // Every language, sorted by display name ignoring case; the same array on every call.
  virtual TVlxSyntaxHighlighterClassArray GetAvailableHighlighters() = 0;
  // False for empty code, no stream, or a language code (case-sensitive) that no language bears;
  // the stream is then untouched. Else the stream holds exactly the output, positioned at 0.
  virtual bool HighlightCodeToHTMLStream(const QString& aCode, const QString& aLanguageCode,
                                         vlx::rtl::TStream* aHTMLStream) = 0;
  virtual bool HighlightCodeToRTFStream(const QString& aCode, const QString& aLanguageCode,
                                        vlx::rtl::TStream* aRTFStream) = 0;
};

class TVlxCliServiceSyntaxHighlighter : public TVlxService, public IVlxCliServiceSyntaxHighlighter {
  VLX_CLASS_NAME(TVlxCliServiceSyntaxHighlighter)
 public:
  void Inject(di::TInjector& aInjector) { aInjector.Field(FOptionsSettings); }

  TVlxSyntaxHighlighterClassArray GetAvailableHighlighters() override;
  bool HighlightCodeToHTMLStream(const QString& aCode, const QString& aLanguageCode,
                                 vlx::rtl::TStream* aHTMLStream) override;
  bool HighlightCodeToRTFStream(const QString& aCode, const QString& aLanguageCode,
                                vlx::rtl::TStream* aRTFStream) override;

 private:
  template <class Export>
  bool Highlight(const QString& aCode, const QString& aLanguageCode, vlx::rtl::TStream* aStream, Export aExport);

  std::shared_ptr<IVlxCliOptionsSettings> FOptionsSettings;
};

}  // namespace vlx::services
