// Run-time class names: every class whose name the program shows or tests answers ClassName().
#pragma once

#include <QString>

// Declares the static and virtual class-name accessors inside a class body.
#define VLX_CLASS_NAME(Name)                                           \
 public:                                                               \
  static QString StaticClassName() { return QStringLiteral(#Name); }   \
  QString ClassName() const override { return QStringLiteral(#Name); } \
                                                                       \
 private:

// For the root of a hierarchy, where ClassName() is introduced.
#define VLX_ROOT_CLASS_NAME(Name)                                     \
 public:                                                              \
  static QString StaticClassName() { return QStringLiteral(#Name); }  \
  virtual QString ClassName() const { return QStringLiteral(#Name); } \
                                                                      \
 private:
