// The module "vlx6zip.so": libzip's routines as one table (see zip_api.h).
#include "document/formats/zip/zip_api.h"

// C linkage keeps the symbol name unmangled, so it must stay equal to VlxZipApiEntryName.
extern "C" __attribute__((visibility("default"))) const vlx::formats::TZipApi* VlxZipApi() {
  // The entries are matched by position and must follow the member order of TZipApi. Swapping two
  // of the same type, such as zip_error_fini and zip_error_init, still compiles but calls the
  // wrong routine.
  static const vlx::formats::TZipApi api{
      &::zip_close,
      &::zip_discard,
      &::zip_error_fini,
      &::zip_error_init,
      &::zip_error_init_with_code,
      &::zip_error_strerror,
      &::zip_fclose,
      &::zip_file_add,
      &::zip_file_get_error,
      &::zip_file_get_external_attributes,
      &::zip_file_set_dostime,
      &::zip_fopen_index,
      &::zip_fread,
      &::zip_get_error,
      &::zip_get_name,
      &::zip_get_num_entries,
      &::zip_open,
      &::zip_open_from_source,
      &::zip_set_file_compression,
      &::zip_source_buffer,
      &::zip_source_buffer_create,
      &::zip_source_close,
      &::zip_source_file,
      &::zip_source_free,
      &::zip_source_keep,
      &::zip_source_open,
      &::zip_source_read,
      &::zip_stat_index,
      &::zip_stat_init,
  };
  return &api;
}
