#pragma once
// CReadWriteFile: the file layer of every list file the program keeps (the
// configuration file, remembered positions and passwords, ratings, library
// cache, description and slide-show files, converter batch and log files).
//
// One object is bound to one path and holds nothing else: every method reads
// or writes the whole file and returns, so no file stays open between calls
// and two running instances can share the same files.
//
// Line rules (app/line_split.h): CR LF, a lone LF and a lone CR each end one
// line, so a list file edited by hand or copied from another system with LF
// line ends keeps every entry; the end of the file ends the last line.
// Writing puts CR LF after every line, the last one included, so a file
// read in any style is written back with CR LF.
// Text is UTF-8 and moved as bytes; nothing is converted.
//
// Every rewrite goes to a temporary file in the same folder that is renamed
// into place, so a failed write leaves the previous file whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace folivant {

// An array whose indexes run from its own lower bound: element `lower` is
// items[0]. The configuration uses the bounds 0 to 291, so that index k
// stands for line k of the file. An array may be empty (no valid index).
template <typename T>
struct BoundedArray {
  std::int32_t lower = 0;
  std::vector<T> items;

  BoundedArray() = default;
  // Indexes lower_bound..upper_bound, every element default (empty text,
  // false). An upper bound below the lower one gives an empty array.
  BoundedArray(std::int32_t lower_bound, std::int32_t upper_bound) : lower(lower_bound) {
    if (upper_bound >= lower_bound) {
      items.resize(static_cast<std::size_t>(std::int64_t{upper_bound} - lower_bound + 1));
    }
  }
  // The given elements, the first at index lower_bound.
  explicit BoundedArray(std::vector<T> elements, std::int32_t lower_bound = 0)
      : lower(lower_bound), items(std::move(elements)) {}

  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  // The highest valid index; lower - 1 for an empty array.
  std::int64_t upper() const { return std::int64_t{lower} + static_cast<std::int64_t>(items.size()) - 1; }
  bool HasIndex(std::int64_t index) const { return index >= lower && index <= upper(); }

  // Element at `index`; the index must lie within the bounds.
  typename std::vector<T>::reference operator[](std::int64_t index) {
    return items[static_cast<std::size_t>(index - lower)];
  }
  typename std::vector<T>::const_reference operator[](std::int64_t index) const {
    return items[static_cast<std::size_t>(index - lower)];
  }

  bool operator==(const BoundedArray&) const = default;
};

using LineArray = BoundedArray<std::string>;
using FlagArray = BoundedArray<bool>;

class CReadWriteFile {
 public:
  // Binds the object to `path` (always, whatever the result). True when a
  // file or folder exists there. Otherwise, when !has_to_exist and
  // create_file, creates the file empty and returns whether that worked.
  bool b_SetPath(const std::string& path, bool has_to_exist, bool create_file);
  // b_SetPath of folder + "/" + file; a folder ending in "/" gets no second
  // one, and an empty folder leaves the file name alone.
  bool b_SetFile(const std::string& folder, const std::string& file, bool has_to_exist,
                 bool create_file);
  const std::string& GetPath() const { return path_; }

  // Line `i` (0-based) in `data`; empty when the file has fewer lines. False
  // when the file cannot be read or `i` is negative.
  bool b_ReadOneLine(std::int32_t i, std::string& data) const;

  // Fills the array from its lower to its upper bound with the file's lines,
  // from the first line on. Elements past the end of the file become empty;
  // lines past the upper bound are ignored. False, array untouched, when the
  // file cannot be read.
  bool b_ReadLinesRequested(LineArray& lines) const;

  // Every line of the file, from index 0. An empty file gives one empty
  // element. False, array untouched, when the file cannot be read.
  bool b_ReadAllLinesFile(LineArray& lines) const;
  // As b_ReadAllLinesFile, but every empty line after the first is skipped.
  bool b_ReadAllLinesNotemptyFile(LineArray& lines) const;

  // Sorts the file's lines by their leading keys. `values` gets the bounds of
  // `headers`; element j holds what follows header j on the last line that
  // begins with it (leading blanks of line and header ignored). With
  // read_rest_lines, every line that matched no header is added to
  // `rest_lines` followed by CR LF. False, outputs untouched, when the file
  // cannot be read.
  bool b_ReadAllLinesFileByHeader(const LineArray& headers, LineArray& values,
                                  bool read_rest_lines, std::string& rest_lines) const;

  // Every line followed by CR LF, joined; an empty file gives one CR LF.
  bool b_ReadFileToString(std::string& content) const;

  // Merges the flagged lines into the file: the file is re-read into an
  // array with the bounds of `lines`, element k replaced by lines[k] where
  // flags[k] is set, and written back whole. The written flags are cleared
  // once the write has succeeded. With replace_all, `lines` is written as it
  // stands and the flags are not touched. False when the file cannot be read
  // (nothing written, no flag cleared), when `flags` does not cover the
  // bounds of `lines`, or when the write fails (flags stay set).
  bool b_Replacelines(const LineArray& lines, FlagArray& flags, bool replace_all) const;

  // Rewrites the file with one line per element, in index order; with
  // ignore_empty, empty elements are left out.
  bool b_WriteLines(const LineArray& lines, bool ignore_empty) const;

  // Writes headers[k] (leading blanks removed) followed by lines[k] for every
  // index of `lines`. False, nothing written, unless both arrays have the
  // same lower bound and `headers` reaches the upper bound of `lines`.
  bool b_WriteLinesWithHeaders(const LineArray& lines, const LineArray& headers) const;

  // Sets line `i` to `data` and rewrites the file. With has_to_be_read the
  // file must exist, hold line `i`, and its first line (after the change)
  // must equal first_line_check; otherwise nothing is written. Without it a
  // missing file is created and a short one is extended with empty lines.
  bool b_ModifyOneLine(std::int32_t i, const std::string& data, bool has_to_be_read,
                       const std::string& first_line_check) const;

  // Appends `data` and CR LF, creating the file when missing. With add_time
  // the line is prefixed by the local time of day "HH:MM:SS" and a blank.
  // With check_size, an existing file is first trimmed from its start so
  // that it stays near size_limit bytes.
  bool b_AppendOneLine(const std::string& data, bool add_time, bool check_size,
                       std::int32_t size_limit) const;

  // Creates the file empty or empties an existing one.
  bool b_ResetFile() const;
  // The file exactly as stored.
  bool b_GetFileContent(std::string& content) const;
  // Deletes the file. True when deleted or when nothing existed at the path.
  bool b_EraseFile() const;
  // Empties the file, creating it when missing.
  bool b_EraseContent() const;

 private:
  // A file or folder exists at the bound path.
  bool FileExists() const;
  bool CreateOrTruncate() const;
  // The whole file; false when it cannot be read (also for an unbound object).
  bool ReadBytes(std::string& bytes) const;
  // Replaces the file with `bytes` atomically.
  bool WriteBytes(const std::string& bytes) const;

  std::string path_;
};

}  // namespace folivant
