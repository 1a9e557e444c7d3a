// "Syntax highlighting editor" (TwinSyntaxHighlighterEdit) over the highlighter styles: the
// languages, the selected language's attributes, and the selected attribute's colours and font
// style, each change written at once; OK saves the changed languages, Cancel asks first.
#pragma once

#include "app/dialogs/highlighter_styles.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QToolButton;

namespace vlx::ui {

// A colour box: a default entry, the HTML 4 named colours, the current custom colour and
// "More colors..."; each colour shown as "#" and its value blue first. -1 is no colour.
class TVlxHighlighterColorBox : public QWidget {
  Q_OBJECT
 public:
  // aDefault: the default entry's colour (-1: none, drawn hatched), captioned aDefaultCaption.
  TVlxHighlighterColorBox(int aDefault, const QString& aDefaultCaption, QWidget* aParent = nullptr);
  int Color() const { return FColor; }
  // Shows aColor without telling ColorChanged.
  void SetColor(int aColor);
  QComboBox* Box() const { return FBox; }
  QToolButton* NoColorButton() const { return FNoColor; }

 Q_SIGNALS:
  void ColorChanged();

 private:
  void Fill();
  void Choose(int anIndex);

  QComboBox* FBox = nullptr;
  QToolButton* FNoColor = nullptr;
  int FDefault;
  QString FDefaultCaption;
  int FColor = -1;
};

class TwinSyntaxHighlighterEdit : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinSyntaxHighlighterEdit(app::TVlxHighlighterStyles& aStyles, QWidget* aParent = nullptr);
  int Execute();

  QListWidget* LanguageList() const { return FLanguages; }
  QListWidget* AttributeList() const { return FAttributes; }
  TVlxHighlighterColorBox* ForegroundBox() const { return FForeground; }
  TVlxHighlighterColorBox* BackgroundBox() const { return FBackground; }
  QCheckBox* StyleBox(int anIndex) const { return FStyleBoxes[anIndex]; }  // bold, italic, underline, strike
  QGroupBox* StyleGroup() const { return FStyle; }

 protected:
  void accept() override;
  void reject() override;

 private:
  void ShowAttributes();
  void ShowStyle();
  void WriteStyle();

  app::TVlxHighlighterStyles& FStyles;
  QListWidget* FLanguages = nullptr;
  QListWidget* FAttributes = nullptr;
  QGroupBox* FStyle = nullptr;
  TVlxHighlighterColorBox* FForeground = nullptr;
  TVlxHighlighterColorBox* FBackground = nullptr;
  QCheckBox* FStyleBoxes[4] = {};
  bool FShowing = false;
};

}  // namespace vlx::ui
