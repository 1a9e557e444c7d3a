// The module "vlx6xlsx.so": libxlsxwriter's routines as one table (see xlsx_api.h).
#include "app/analyzer/xlsx_api.h"

extern "C" __attribute__((visibility("default"))) const vlx::app::TXlsxApi* VlxXlsxApi() {
  static const vlx::app::TXlsxApi api{&::workbook_new_opt,       &::workbook_add_format, &::workbook_add_worksheet,
                                      &::workbook_close,         &::format_set_bold,     &::worksheet_set_column,
                                      &::worksheet_write_string, &::lxw_strerror};
  return &api;
}
