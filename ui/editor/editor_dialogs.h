// The editor actions' dialogs: thin forms over the values of app/editor/editor_actions.h (table
// size, font, paragraph, bullets and numbering, symbol, table properties), each on the dialog
// base, and the window's IVlxEditorDialogs that shows them modally.
#pragma once

#include <QPointer>

#include "app/editor/editor_actions.h"
#include "ui/kit/dialog_base.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vlx::ui {

// A colour choice: "Automatic" (clNone), a few named colours and the current one when it is none
// of them. A stand-in for the window's colour combo.
class TVlxColorChoice;

class TwinInsertTable : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinInsertTable(const app::TVlxTableSize& aSize, QWidget* aParent = nullptr);
  app::TVlxTableSize Value() const;

 private:
  QSpinBox* FColumns = nullptr;
  QSpinBox* FRows = nullptr;
};

class TwinFont : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinFont(const app::TVlxFontFormat& aFormat, QWidget* aParent = nullptr);
  // Only the fields the user changed are valid, so a selection of mixed formats keeps the rest.
  app::TVlxFontFormat Value() const;

 private:
  app::TVlxFontFormat FInitial;
  QFontComboBox* FName = nullptr;
  QDoubleSpinBox* FSize = nullptr;
  QCheckBox* FBold = nullptr;
  QCheckBox* FItalic = nullptr;
  QCheckBox* FUnderline = nullptr;
  QCheckBox* FStrikeOut = nullptr;
  QComboBox* FScript = nullptr;
  TVlxColorChoice* FColor = nullptr;
  TVlxColorChoice* FBackColor = nullptr;
};

class TwinParagraph : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinParagraph(const app::TVlxParagraphFormat& aFormat, QWidget* aParent = nullptr);
  // Only the fields the user changed are valid.
  app::TVlxParagraphFormat Value() const;

 private:
  app::TVlxParagraphFormat FInitial;
  QComboBox* FAlignment = nullptr;
  QSpinBox* FLeft = nullptr;
  QSpinBox* FRight = nullptr;
  QSpinBox* FFirst = nullptr;
  QSpinBox* FBefore = nullptr;
  QSpinBox* FAfter = nullptr;
  QComboBox* FLineSpacing = nullptr;
};

class TwinBulletsNumbering : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinBulletsNumbering(const app::TVlxListFormat& aFormat, QWidget* aParent = nullptr);
  app::TVlxListFormat Value() const;

 private:
  void KindChanged();
  QRadioButton* FNone = nullptr;
  QRadioButton* FBullets = nullptr;
  QRadioButton* FNumbering = nullptr;
  QComboBox* FBullet = nullptr;
  QComboBox* FNumberStyle = nullptr;
  QSpinBox* FStartFrom = nullptr;
  QSpinBox* FIndent = nullptr;
};

class TwinSymbol : public TVlxDialogBase {
  Q_OBJECT
 public:
  // The characters U+0020 to U+00FF and common symbols of aFontName, 16 to a row.
  explicit TwinSymbol(const QString& aFontName, QWidget* aParent = nullptr);
  // The character of the current cell; empty text when none.
  app::TVlxSymbol Value() const;
  QTableWidget* Grid() const { return FGrid; }

 private:
  void FillGrid();
  QFontComboBox* FFont = nullptr;
  QTableWidget* FGrid = nullptr;
};

class TwinTableProperties : public TVlxDialogBase {
  Q_OBJECT
 public:
  explicit TwinTableProperties(const app::TVlxTableFormat& aFormat, QWidget* aParent = nullptr);
  app::TVlxTableFormat Value() const;

 private:
  QComboBox* FWidthKind = nullptr;
  QSpinBox* FWidth = nullptr;
  QSpinBox* FBorderWidth = nullptr;
  QSpinBox* FCellBorderWidth = nullptr;
  QSpinBox* FCellPadding = nullptr;
  QSpinBox* FCellSpacing = nullptr;
  QSpinBox* FHeadingRows = nullptr;
  TVlxColorChoice* FColor = nullptr;
};

// The window's dialogs of the editor actions, owned by aParent's window.
class TVlxEditorActionDialogs : public app::IVlxEditorDialogs {
 public:
  explicit TVlxEditorActionDialogs(QWidget* aParent) : FParent(aParent) {}
  std::optional<app::TVlxFontFormat> EditFont(const app::TVlxFontFormat& aCurrent) override;
  std::optional<app::TVlxParagraphFormat> EditParagraph(const app::TVlxParagraphFormat& aCurrent) override;
  std::optional<app::TVlxListFormat> EditList(const app::TVlxListFormat& aCurrent) override;
  std::optional<app::TVlxTableSize> InsertTable(const app::TVlxTableSize& aDefault) override;
  std::optional<app::TVlxTableFormat> EditTable(const app::TVlxTableFormat& aCurrent) override;
  std::optional<app::TVlxSymbol> ChooseSymbol(const QString& aFontName) override;
  std::optional<vlx::model::TColor> ChooseColor(vlx::model::TColor aCurrent, bool aBackground) override;

 private:
  QPointer<QWidget> FParent;
};

// The window's editor actions, registered into aList at the first call for that list (the object
// behind them lives to the end of the run): the default editor is the editor widget that last had
// the focus, none while the focus is in another text field (its own keys stay its own); the dialogs
// open over aWindow.
void InstallEditorActions(app::TVlxActionList& aList, QWidget* aWindow);
// The editor those actions act on; nullptr when there is none.
editing::TCustomZediVeruEdit* WindowDefaultEditor();
// The editor widget that last had the focus, also while the focus is in another field (the
// ribbon's boxes); nullptr when there is none.
class VUvazIrovEdit;
VUvazIrovEdit* WindowLastEditor();

}  // namespace vlx::ui
