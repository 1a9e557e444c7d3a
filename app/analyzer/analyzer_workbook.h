// Spreadsheet workbooks of the analyser's reports (libxlsxwriter): one sheet per page, the first
// row of each sheet in bold.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vlx::app {

struct TVlxWorkbookSheet {
  QString Name;
  std::vector<QStringList> Rows;
};

// Writes the workbook under a temporary name beside aFileName and renames it into place, so a
// failure leaves no half file and keeps a file that was there; raises rtl::Exception on failure.
void WriteWorkbook(const QString& aFileName, const std::vector<TVlxWorkbookSheet>& aSheets);

}  // namespace vlx::app
