#pragma once
// A shared library of the program's that is loaded when it is first needed
// rather than at start-up: the filter library and the modules that hold the
// calls into large outside libraries (picture metadata, ciphers, ...), so
// that a reader who never uses a feature never maps its library.
//
// The library is looked for beside the running executable first, then by
// its bare name through the dynamic linker's normal search. A failed load is
// tried again at the next call (the file may be put in place meanwhile).
// Every member may be called from several threads at once; the library is
// loaded once and stays loaded for the object's life.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace folivant::platform {

class RuntimeModule {
 public:
  // The executable's folder joined with `file_name`, then `file_name`.
  static std::vector<std::string> CandidatesFor(const std::string& file_name);

  // `file_name` names the library in errors; `candidates` are tried in
  // order (a name without "/" goes through the dynamic linker's search).
  RuntimeModule(std::string file_name, std::vector<std::string> candidates);
  explicit RuntimeModule(const std::string& file_name)
      : RuntimeModule(file_name, CandidatesFor(file_name)) {}
  ~RuntimeModule();
  RuntimeModule(const RuntimeModule&) = delete;
  RuntimeModule& operator=(const RuntimeModule&) = delete;

  // The address of the export `name`, loading the library first when it is
  // not loaded; nullptr when the library or the export cannot be reached,
  // with `error` (when given) set to the platform's description of why.
  void* Symbol(const char* name, std::string* error = nullptr);

  // The file the library was loaded from; empty while it is not loaded.
  std::string loaded_path() const;

 private:
  // Loads the library under `mutex_`; false with `error` set on failure.
  bool LoadLocked(std::string& error);

  const std::string file_name_;
  const std::vector<std::string> candidates_;
  mutable std::mutex mutex_;
  void* handle_ = nullptr;
  std::string loaded_path_;
};

// A module whose one export returns a table of functions, the module's
// whole interface. The table is looked up once; after that Get() is a
// single atomic read, cheap enough for calls made on every page.
//
// `Table` starts with an `int version`, compared with `Table::kVersion` so
// that a module file left from another build is refused rather than
// called with a different layout.
template <typename Table>
class ModuleTable {
 public:
  ModuleTable(const std::string& file_name, const char* entry_point)
      : module_(file_name), entry_point_(entry_point) {}
  ModuleTable(const std::string& file_name, std::vector<std::string> candidates,
              const char* entry_point)
      : module_(file_name, std::move(candidates)), entry_point_(entry_point) {}

  // The module's table, or nullptr when it cannot be loaded (tried again at
  // the next call).
  const Table* Get() {
    const Table* table = table_.load(std::memory_order_acquire);
    if (table != nullptr) return table;
    std::lock_guard<std::mutex> lock(mutex_);
    table = table_.load(std::memory_order_relaxed);
    if (table != nullptr) return table;
    std::string error;
    auto entry = reinterpret_cast<const Table* (*)()>(module_.Symbol(entry_point_, &error));
    if (entry == nullptr) return nullptr;
    table = entry();
    if (table == nullptr || table->version != Table::kVersion) return nullptr;
    table_.store(table, std::memory_order_release);
    return table;
  }

  RuntimeModule& module() { return module_; }

 private:
  RuntimeModule module_;
  const char* entry_point_;
  std::mutex mutex_;
  std::atomic<const Table*> table_{nullptr};
};

}  // namespace folivant::platform
