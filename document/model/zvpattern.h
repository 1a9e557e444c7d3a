// Substitution of patterns that come from documents (list markers, numbered sequences, note
// formats). Only "%s" (the next argument), "%N:s" (argument N, counted from 0; the next "%s" then
// takes N + 1) and "%%" are understood; anything else, a missing argument included, is copied
// literally or left empty, so a pattern read from a file can never crash or read stray arguments.
#pragma once

#include <QString>
#include <QStringList>

namespace vlx::model {

QString SubstitutePattern(const QString& aPattern, const QStringList& aArgs);

}  // namespace vlx::model
