// The document controls for assistive technology: Qt's accessible text interface over a view's
// control (its text with a line feed between paragraphs, the caret, the selection, character
// rectangles), offsets counting as the control's linear positions with breaks of one.
#pragma once

#include <QAccessibleWidget>

namespace vlx::ui {

class VUvazIrov;

class TZVAccessibleView : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TZVAccessibleView(VUvazIrov* aView);
  void* interface_cast(QAccessible::InterfaceType aType) override;
  QAccessible::State state() const override;

  void selection(int aSelectionIndex, int* aStartOffset, int* aEndOffset) const override;
  int selectionCount() const override;
  void addSelection(int aStartOffset, int aEndOffset) override;
  void removeSelection(int aSelectionIndex) override;
  void setSelection(int aSelectionIndex, int aStartOffset, int aEndOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int aPosition) override;
  QString text(QAccessible::Text aText) const override;
  QString text(int aStartOffset, int aEndOffset) const override;
  int characterCount() const override;
  QRect characterRect(int aOffset) const override;
  int offsetAtPoint(const QPoint& aPoint) const override;
  void scrollToSubstring(int aStartIndex, int aEndIndex) override;
  QString attributes(int aOffset, int* aStartOffset, int* aEndOffset) const override;

 private:
  VUvazIrov* View() const;
};

// Installs the factory that gives every VUvazIrov its accessible interface (once per process).
void InstallZediVeruAccessibility();

}  // namespace vlx::ui
