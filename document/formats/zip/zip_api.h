// The routines of libzip the program calls. libzip (and the OpenSSL and bzip2 it brings) lives
// in the module "vlx6zip.so", loaded at the first call, so that runs that read or write no
// archive load none of them. Callers write ZipApi().zip_open(...) where they would call zip_open.
#pragma once

#include <zip.h>

namespace vlx::formats {

struct TZipApi {
  decltype(&::zip_close) zip_close;
  decltype(&::zip_discard) zip_discard;
  decltype(&::zip_error_fini) zip_error_fini;
  decltype(&::zip_error_init) zip_error_init;
  decltype(&::zip_error_init_with_code) zip_error_init_with_code;
  decltype(&::zip_error_strerror) zip_error_strerror;
  decltype(&::zip_fclose) zip_fclose;
  decltype(&::zip_file_add) zip_file_add;
  decltype(&::zip_file_get_error) zip_file_get_error;
  decltype(&::zip_file_get_external_attributes) zip_file_get_external_attributes;
  decltype(&::zip_file_set_dostime) zip_file_set_dostime;
  decltype(&::zip_fopen_index) zip_fopen_index;
  decltype(&::zip_fread) zip_fread;
  decltype(&::zip_get_error) zip_get_error;
  decltype(&::zip_get_name) zip_get_name;
  decltype(&::zip_get_num_entries) zip_get_num_entries;
  decltype(&::zip_open) zip_open;
  decltype(&::zip_open_from_source) zip_open_from_source;
  decltype(&::zip_set_file_compression) zip_set_file_compression;
  decltype(&::zip_source_buffer) zip_source_buffer;
  decltype(&::zip_source_buffer_create) zip_source_buffer_create;
  decltype(&::zip_source_close) zip_source_close;
  decltype(&::zip_source_file) zip_source_file;
  decltype(&::zip_source_free) zip_source_free;
  decltype(&::zip_source_keep) zip_source_keep;
  decltype(&::zip_source_open) zip_source_open;
  decltype(&::zip_source_read) zip_source_read;
  decltype(&::zip_stat_index) zip_stat_index;
  decltype(&::zip_stat_init) zip_stat_init;
};

// The module's table, loading it at the first call; raises rtl::EModuleError when it cannot.
const TZipApi& ZipApi();

// The module's one export.
using TVlxZipApiEntry = const TZipApi* (*)();
inline constexpr const char* VlxZipModuleFile = "vlx6zip.so";
inline constexpr const char* VlxZipApiEntryName = "VlxZipApi";

}  // namespace vlx::formats
