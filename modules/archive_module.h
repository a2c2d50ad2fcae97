#pragma once
// The interface of libfolivant_archive.so, the module that holds every call
// into libarchive (the RAR reader). Each member stands for the libarchive
// function of the same name without its "archive_" prefix, with the same
// parameters and result; the program includes <archive.h> and
// <archive_entry.h> for their types and constants only. Safe from several
// threads as libarchive is: one handle is used by one thread at a time.
#include <archive.h>
#include <archive_entry.h>

#include <cstddef>

namespace folivant::modules {

struct ArchiveModule {
  static constexpr int kVersion = 1;
  int version;

  // Reading handles.
  struct archive* (*read_new)();
  int (*read_free)(struct archive*);
  int (*read_support_format_rar)(struct archive*);
  int (*read_support_format_rar5)(struct archive*);
  int (*read_set_read_callback)(struct archive*, archive_read_callback*);
  int (*read_set_skip_callback)(struct archive*, archive_skip_callback*);
  int (*read_set_seek_callback)(struct archive*, archive_seek_callback*);
  int (*read_set_callback_data)(struct archive*, void*);
  int (*read_open1)(struct archive*);
  int (*read_open_fd)(struct archive*, int fd, std::size_t block_size);
  int (*read_next_header)(struct archive*, struct archive_entry**);
  int (*read_data_block)(struct archive*, const void** buffer, std::size_t* size, la_int64_t* offset);
  int (*read_data_skip)(struct archive*);
  // For the program's read callbacks, to tell the handle why they failed.
  void (*set_error)(struct archive*, int error, const char* format, ...);

  // The entry whose header was read last.
  const char* (*entry_pathname)(struct archive_entry*);
  const char* (*entry_pathname_utf8)(struct archive_entry*);
  __LA_MODE_T (*entry_filetype)(struct archive_entry*);
  const char* (*entry_hardlink)(struct archive_entry*);
  int (*entry_is_encrypted)(struct archive_entry*);
  la_int64_t (*entry_size)(struct archive_entry*);
  int (*entry_size_is_set)(struct archive_entry*);
};

inline constexpr char kArchiveModuleFile[] = "libfolivant_archive.so";
inline constexpr char kArchiveModuleEntry[] = "folivant_archive_module";

}  // namespace folivant::modules
