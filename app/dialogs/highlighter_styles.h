// The syntax highlighter style editor's work without a window: every language's attributes
// loaded as the highlighters read them (the user's settings file, else the system's, else the
// built-in looks), a selected language and attribute, style changes written at once into the
// attribute, and on OK a settings file in the user folder for each changed language only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "services/syntax/syntax_language.h"

namespace vlx::app {

class TVlxHighlighterStyles {
 public:
  // Every language of the highlighting service, in its order.
  void Load();

  QStringList Languages() const;
  int LanguageIndex() const { return FLanguage; }
  // Selecting never counts as a change; out of range selects none.
  void SelectLanguage(int anIndex);
  // The selected language's attributes by name (empty without a language).
  QStringList Attributes() const;
  int AttributeIndex() const { return FAttribute; }
  void SelectAttribute(int anIndex);
  // The selected attribute; null without one.
  const services::syntax::TSyntaxAttribute* Selected() const;

  // The style boxes' values into the selected attribute (colours 0xRRGGBB, -1 for no colour);
  // the language counts as changed even when the values are the ones it had.
  void WriteStyle(int aForeground, int aBackground, bool isBold, bool isItalic, bool isUnderline, bool isStrikeOut);

  bool IsChanged() const { return !FChanged.isEmpty(); }
  // The changed languages' files in the user folder (made when missing), each written anew.
  // False, with the error shown, when one cannot be written.
  bool Save();
  // A close without OK: true closes. With changes it asks whether to save them: Yes saves
  // (closes when the save worked), No closes, Cancel keeps the window.
  bool CanCancel();

  // The user folder (the settings' when empty).
  QString UserFolder;
  QString SystemFolder;

 private:
  struct TLanguage {
    const services::syntax::TSyntaxLanguage* Class = nullptr;
    QString FriendlyName;
    QList<services::syntax::TSyntaxAttribute> Attributes;
  };
  QList<TLanguage> FLanguages;
  QList<int> FChanged;  // indexes of FLanguages, each once
  int FLanguage = -1;
  int FAttribute = -1;
};

// A colour as the editor shows it: "#" and six hexadecimal digits, blue first.
QString HighlighterColorText(int anRgb);

}  // namespace vlx::app
