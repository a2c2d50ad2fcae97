#include "printing/page_thumbnails.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "containers/archive_password.h"
#include "printing/own_page_readers.h"

namespace folivant {
namespace {

struct DetachedDocument {
  explicit DetachedDocument(const std::string& password) : readers(password) {}
  std::vector<std::string> entries;
  std::string tag;
  PageLoadEnvironment env;
  ConfigStore config;
  std::string work_folder;
  OwnPageReaders readers;
};

bool LoadThumbnail(const std::string& entry, const std::string& tag, std::int32_t size, QImage& picture,
                   PageLoadEnvironment& env) {
  return LoadPageImage(picture, entry, tag, /*report_errors=*/false, size, /*apply_filters=*/true,
                       /*skip_exif=*/false, env);
}

}  // namespace

PageThumbnails DetachedPageThumbnails(const PageListControl& pages, const PageLoadEnvironment& env) {
  auto document = std::make_shared<DetachedDocument>(GetArchivePasswordState().ArchivePassword);
  document->entries = pages.Items();
  document->tag = pages.Tag();
  document->env = env;
  // Thumbnails run no filters; the filter context belongs to the viewer.
  document->env.filters = nullptr;
  document->env.spare = QImage();
  // Pages are read with readers of the source's own, never the viewer's:
  // a thread left waiting on a mount that does not answer must find what
  // it reads with still there when the mount answers, whatever the viewer
  // did meanwhile or whether it is still there at all.
  document->env.backends = document->readers.Backends();
  // Only full-size pages are made ahead.
  document->env.take_early_page = nullptr;
  if (env.config) {
    document->config = *env.config;
    document->env.config = &document->config;
  }
  // A work folder of its own name-holder: the folder itself is the run's,
  // made anew here (not in the viewer's state) only if it went away.
  if (env.run_work_folder) document->work_folder = *env.run_work_folder;
  document->env.run_work_folder = &document->work_folder;
  return [document](int page, std::int32_t size, QImage& picture) {
    if (page < 1 || page > static_cast<int>(document->entries.size())) return false;
    return LoadThumbnail(document->entries[static_cast<std::size_t>(page - 1)], document->tag, size, picture,
                         document->env);
  };
}

PageThumbnails LivePageThumbnails(const PageListControl& pages, PageLoadEnvironment& env) {
  return [&pages, &env](int page, std::int32_t size, QImage& picture) {
    if (page < 1 || page > pages.ListCount()) return false;
    // The viewer's decode buffer is left to the viewer's full-size pages.
    PageLoadEnvironment local = env;
    local.spare = QImage();
    local.filters = nullptr;
    return LoadThumbnail(pages.List(page - 1), pages.Tag(), size, picture, local);
  };
}

}  // namespace folivant
