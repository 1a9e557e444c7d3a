// The routines of libxlsxwriter the analyser's spreadsheet export calls. libxlsxwriter (and the
// crypto library it brings) lives in the module "vlx6xlsx.so", loaded at the first export, so
// that runs that write no spreadsheet do not load it. Callers write XlsxApi().workbook_new_opt()
// where they would call workbook_new_opt.
#pragma once

#include <xlsxwriter.h>

namespace vlx::app {

struct TXlsxApi {
  decltype(&::workbook_new_opt) workbook_new_opt;
  decltype(&::workbook_add_format) workbook_add_format;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet;
  decltype(&::workbook_close) workbook_close;
  decltype(&::format_set_bold) format_set_bold;
  decltype(&::worksheet_set_column) worksheet_set_column;
  decltype(&::worksheet_write_string) worksheet_write_string;
  decltype(&::lxw_strerror) lxw_strerror;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TXlsxApi& XlsxApi();

// The module's one export.
using TVlxXlsxApiEntry = const TXlsxApi* (*)();
inline constexpr const char* VlxXlsxModuleFile = "vlx6xlsx.so";
inline constexpr const char* VlxXlsxApiEntryName = "VlxXlsxApi";

}  // namespace vlx::app
