// The dialog base of the window: a white header (bold title, subtitle, picture), the editing area
// (Body), and a footer with "OK" and "Cancel". The size the dialog has when it is first shown is
// its designed size and becomes its minimum; the saved size (Forms\<name>Width, Height) is
// restored then and stored when the dialog is destroyed. Escape clicks "Cancel". exec() runs the
// modal-begin step first.
#pragma once

#include <QDialog>
#include <functional>

#include "services/options/settings.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vlx::ui {

// The step that runs before any modal dialog of the window starts (the general module hides the
// hint window there); empty by default.
void SetModalBeginStep(std::function<void()> aStep);
void RunModalBegin();

class TVlxDialogBase : public QDialog, public services::IVlxSizableForm {
  Q_OBJECT
 public:
  // aName: the form's component name (the settings' key prefix and the object name).
  TVlxDialogBase(const QString& aName, const QString& aTitle, const QString& aSubtitle, QWidget* aParent = nullptr);
  ~TVlxDialogBase() override;

  QWidget* Body() const { return FBody; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* CancelButton() const { return FCancel; }
  // The footer's row of buttons ("OK" and "Cancel" at its end), for a dialog's own buttons.
  QHBoxLayout* Footer() const { return FFooter; }
  void SetHeaderPicture(const QPixmap& aPicture);
  // The header picture: image anIndex of the window's large action images (none outside the window).
  void SetHeaderImage(int anIndex);

  int exec() override;

  QString FormName() const override { return objectName(); }
  int FormWidth() const override { return width(); }
  int FormHeight() const override { return height(); }
  int FormMinWidth() const override { return minimumWidth(); }
  int FormMinHeight() const override { return minimumHeight(); }
  void SetFormWidth(int aValue) override { resize(aValue, height()); }
  void SetFormHeight(int aValue) override { resize(width(), aValue); }

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;

 private:
  QLabel* FTitle = nullptr;
  QLabel* FSubtitle = nullptr;
  QLabel* FPicture = nullptr;
  QWidget* FBody = nullptr;
  QPushButton* FOk = nullptr;
  QPushButton* FCancel = nullptr;
  QHBoxLayout* FFooter = nullptr;
  bool FSized = false;
};

}  // namespace vlx::ui
