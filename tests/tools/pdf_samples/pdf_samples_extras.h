// The extras' samples: attachments, form fields with scripts, page actions and custom metadata,
// a signed document, and bilevel pictures in the two fax codings.
#pragma once

#include <QImage>

#include "pdf/pwpdfengine.h"

namespace vlx::pdf::samples {

// Writes the two attached files into aFolder and attaches them (one with a description).
void DrawAttachments(TpwPDFEngine& aEngine, const QString& aFolder);
// Scripts set here, before BeginDoc, are lost.
void ConfigureForms(TpwPDFEngine& aEngine);
void DrawForms(TpwPDFEngine& aEngine);
void ConfigureSigned(TpwPDFEngine& aEngine, const QString& aPfx, const QString& aPassword);
void DrawSigned(TpwPDFEngine& aEngine);
// A black-and-white picture of shapes and random runs: the fax samples show it at one pixel per
// pixel, 96 pixels from the page's top left.
QImage CcittSource();
void ConfigureCcitt(TpwPDFEngine& aEngine);
void DrawCcitt(TpwPDFEngine& aEngine, TpwOutputImageFormat aFormat);

}  // namespace vlx::pdf::samples
