// libfolivant_archive.so: the program's calls into libarchive. The table
// holds libarchive's own functions: their types are checked against the
// table's members here, where both are seen.
#include "modules/archive_module.h"

namespace folivant::modules {
namespace {

constexpr ArchiveModule kTable = {
    ArchiveModule::kVersion,
    archive_read_new,
    archive_read_free,
    archive_read_support_format_rar,
    archive_read_support_format_rar5,
    archive_read_set_read_callback,
    archive_read_set_skip_callback,
    archive_read_set_seek_callback,
    archive_read_set_callback_data,
    archive_read_open1,
    archive_read_open_fd,
    archive_read_next_header,
    archive_read_data_block,
    archive_read_data_skip,
    archive_set_error,
    archive_entry_pathname,
    archive_entry_pathname_utf8,
    archive_entry_filetype,
    archive_entry_hardlink,
    archive_entry_is_encrypted,
    archive_entry_size,
    archive_entry_size_is_set,
};

}  // namespace
}  // namespace folivant::modules

extern "C" __attribute__((visibility("default"))) const folivant::modules::ArchiveModule*
folivant_archive_module() {
  return &folivant::modules::kTable;
}
