#include "imaging/first_page_head_start.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/manage_files.h"
#include "app/work_folders.h"
#include "containers/container_members.h"
#include "containers/page_order.h"
#include "containers/signature_correction.h"
#include "containers/zip/zip_messages.h"
#include "containers/zip/zip_reader.h"
#include "containers/zip_backend.h"
#include "imaging/page_loading.h"
#include "imaging/plain_jpeg_decode.h"
#include "platform/path_parts.h"

namespace folivant {
using platform::GetExtension;

namespace {

// The decode could not run on the head start: the holder decodes the file.
constexpr int kDecodeLeftToHolder = -1;

// Entries the toolkit's readers take for JPEGs by their name.
bool HasJpegName(const std::string& entry) {
  const std::string extension = LowerExtension(entry);
  return extension == "jpg" || extension == "jpeg";
}

}  // namespace

// ---- EarlyPage ----------------------------------------------------------------------------------

EarlyPage::EarlyPage(std::string container, platform::FileIdentity identity, std::string entry, std::string file)
    : container_(std::move(container)), identity_(identity), entry_(std::move(entry)), file_(std::move(file)) {}

EarlyPage::~EarlyPage() { DeleteFileIfExists(file_); }

int EarlyPage::TakePicture(QImage& picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  decoded_changed_.wait(lock, [this] { return decoded_; });
  // Taken before, or the decode could not run (out of memory): the file is
  // decoded here, as any page is.
  if (taken_ || result_ < 0) {
    lock.unlock();
    return LoadPictureFile(picture, file_, GetExtension(entry_));
  }
  taken_ = true;
  picture = std::move(picture_);
  picture_ = QImage();
  return result_;
}

void EarlyPage::SetPicture(QImage picture, int result) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decoded_) return;
    picture_ = std::move(picture);
    result_ = result;
    decoded_ = true;
  }
  decoded_changed_.notify_all();
}

// ---- FirstPageHeadStart -------------------------------------------------------------------------

FirstPageHeadStart::FirstPageHeadStart(bool decode_after_application)
    : report_(std::getenv(kReportHeadStartVariable) != nullptr), decode_allowed_(!decode_after_application) {}

void FirstPageHeadStart::ApplicationReady() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    decode_allowed_ = true;
  }
  changed_.notify_all();
}

FirstPageHeadStart::~FirstPageHeadStart() { Stop(/*join_asking=*/true); }

void FirstPageHeadStart::Stop() { Stop(/*join_asking=*/false); }

void FirstPageHeadStart::Stop(bool join_asking) {
  bool join = join_asking;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // A page taken but not decoded yet is decoded now.
    decode_allowed_ = true;
    pending_.reset();
    join = join || !asking_;
  }
  changed_.notify_all();
  if (join && thread_.joinable()) thread_.join();
  std::shared_ptr<EarlyPage> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped = std::exchange(made_, nullptr);
}

bool FirstPageHeadStart::RequestsDone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !pending_ && !busy_with_;
}

bool FirstPageHeadStart::WaitingToDecode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_to_decode_;
}

std::string FirstPageHeadStart::WorkFolderUsed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return work_folder_used_;
}

void FirstPageHeadStart::Want(const std::string& container, int page) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (forgotten_ || stopping_ || container.empty()) return;
    pending_ = Request{container, page};
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
  if (report_) {
    std::fprintf(stderr, "FOLIVANT_HEAD_START page=%d %s\n", page, container.c_str());
    std::fflush(stderr);
  }
}

std::shared_ptr<EarlyPage> FirstPageHeadStart::TakeExtracted(const std::string& container,
                                                             const std::string& entry) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Listing or extracting this container right now: a few milliseconds.
  // A request not begun yet is not waited for (the thread may still be
  // decoding another page): the caller loads the page itself.
  changed_.wait(lock, [&] { return stopping_ || !busy_with_ || *busy_with_ != container; });
  if (pending_ && pending_->container == container) pending_.reset();
  if (!made_ || made_->container() != container || made_->entry() != entry) return nullptr;
  // The file may have been replaced or written since it was listed.
  const std::optional<platform::FileIdentity> now = platform::IdentifyRegularFile(container);
  if (!now || *now != made_->identity()) return nullptr;
  return std::exchange(made_, nullptr);
}

void FirstPageHeadStart::Forget() {
  std::shared_ptr<EarlyPage> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    forgotten_ = true;
    pending_.reset();
    dropped = std::exchange(made_, nullptr);
  }
  changed_.notify_all();
}

const std::string& FirstPageHeadStart::EntryOfPage(int page) const {
  // The opening takes a page outside the document for page 1.
  const std::size_t count = ordered_.size();
  const std::size_t index = page >= 1 && static_cast<std::size_t>(page) <= count ? static_cast<std::size_t>(page) : 1;
  return ordered_[index - 1];
}

bool FirstPageHeadStart::WantsOtherThanLocked(const std::string& container, const std::string& entry) const {
  if (stopping_ || forgotten_) return true;
  // The page asked for again once its number is known is the same page.
  return pending_ && (pending_->container != container || EntryOfPage(pending_->page) != entry);
}

bool FirstPageHeadStart::WantsOtherThan(const std::string& container, const std::string& entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  return WantsOtherThanLocked(container, entry);
}

void FirstPageHeadStart::Run() {
  for (;;) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || forgotten_ || pending_.has_value(); });
      if (stopping_ || forgotten_) break;
      request = std::move(*pending_);
      pending_.reset();
      busy_with_ = request.container;
      asking_ = true;
    }
    changed_.notify_all();
    try {
      Make(request);
    } catch (...) {
      // A page that cannot be made ahead is made when it is needed.
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_with_.reset();
      asking_ = false;
    }
    changed_.notify_all();
  }
  // The listing's memory goes with the thread's work.
  reader_.reset();
  ordered_.clear();
}

bool FirstPageHeadStart::ListPages(const std::string& container, const platform::FileIdentity& identity) {
  if (reader_ && listed_container_ == container && listed_identity_ == identity) return !ordered_.empty();
  reader_.reset();
  ordered_.clear();
  listed_container_ = container;
  listed_identity_ = identity;
  // Only what the opening reads with the ZIP back-end: by its extension as
  // corrected by its first bytes.
  const std::string extension = CorrectExtensionBySignature(LowerExtension(container), container);
  if (KindOfExtension(extension) != ExtensionKind::kContainer || FormatOfExtension(extension) != ContainerFormat::Zip)
    return false;
  auto reader = std::make_unique<zip::CZip>();
  if (!reader->IsZipFile(container) || reader->FileCount() <= 0) return false;
  // As the ZIP back-end lists it, without a password question.
  PageListing listing(container, false, static_cast<std::size_t>(kZipListedEntryLimit), false, nullptr);
  if (!AddZipMembers(*reader, listing)) return false;
  PageEntries pages;
  std::string info_entry;
  std::string presentation_entry;
  if (!listing.Finish(false, pages, info_entry, presentation_entry) || pages.empty()) return false;
  std::vector<std::string> sorting_aid;
  OrderPageList(pages, sorting_aid, ordered_);
  reader_ = std::move(reader);
  return !ordered_.empty();
}

void FirstPageHeadStart::Make(const Request& request) {
  const zip::ScopedZipThreadSilence quiet;
  // Asking lasts until the container is listed: a mount that answers a stat
  // and hangs the reads of the signature and the directory holds this
  // thread alone, as one that answers nothing does.
  const std::optional<platform::FileIdentity> identity = platform::IdentifyRegularFile(request.container);
  const bool listed = identity && ListPages(request.container, *identity);
  {
    // An answer that comes after Stop left this thread alone: the program
    // may have removed its work folder and its application object already.
    std::lock_guard<std::mutex> lock(mutex_);
    asking_ = false;
    if (stopping_) return;
  }
  if (!listed) return;
  const std::string& entry = EntryOfPage(request.page);
  {
    // The same page made already (asked again once its number was known).
    std::lock_guard<std::mutex> lock(mutex_);
    if (made_ && made_->container() == request.container && made_->entry() == entry &&
        made_->identity() == *identity)
      return;
  }
  const int index = reader_->FindEntry(entry);
  const zip::ZipEntryRecord* record = reader_->Entry(index);
  // Encrypted pages need the reader's password, asked on the interface
  // thread; oversized ones are refused there with a message.
  if (record == nullptr || reader_->Encrypted(index) || reader_->IsDir(index) ||
      record->uncompressed_size > zip::kZipEntrySizeLimit || record->compressed_size > zip::kZipEntrySizeLimit)
    return;
  if (WantsOtherThan(request.container, entry)) return;
  const std::string folder = GetTempWorkFolder("FL", false);
  if (folder.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_folder_used_ = folder;
  }
  // "0." keeps the copy apart from the copies the page loading names
  // "<n>.<name>" from 1 on.
  const std::string name = "0." + WorkFileName(entry, ContainerFormat::Zip);
  auto early = std::make_shared<EarlyPage>(request.container, *identity, entry, folder + name);
  if (reader_->UnPackOneFile(request.container, entry, folder, name, std::string()) != zip::kZipDone) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || forgotten_) return;
    made_ = early;
    // What is left is the decode, which the holder waits for by itself.
    busy_with_.reset();
  }
  changed_.notify_all();
  // A plain JPEG (nearly every comic page) is decoded at once, by libjpeg
  // itself into memory of its own; only the picture's QImage, like the
  // toolkit's readers, waits for the application object.
  std::optional<PlainJpegPicture> plain;
  if (HasJpegName(entry) && !WantsOtherThan(request.container, entry)) plain = DecodePlainJpeg(early->file());
  {
    // A program that ends before its application object is made (a start
    // handed to the running viewer) never gets here: Stop allows it.
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_to_decode_ = true;
    changed_.wait(lock, [this] { return decode_allowed_; });
    waiting_to_decode_ = false;
    // Not taken, and another page (or none) is wanted now: nobody waits
    // for this decode.
    if (made_ == early && WantsOtherThanLocked(request.container, entry)) made_.reset();
    if (made_ != early && early.use_count() == 1) return;
  }
  // Decoded whether or not it is taken meanwhile: a holder waits for it.
  QImage picture;
  int result = kDecodeLeftToHolder;
  try {
    if (plain) {
      picture = TakeAsImage(*plain);
      result = kPictureLoaded;
    } else {
      result = LoadPictureFile(picture, early->file(), GetExtension(entry));
    }
  } catch (...) {
    picture = QImage();
    result = kDecodeLeftToHolder;
  }
  if (result != kPictureLoaded) picture = QImage();
  early->SetPicture(std::move(picture), result);
}

namespace {
FirstPageHeadStart* program_head_start = nullptr;
}  // namespace

FirstPageHeadStart* ProgramHeadStart() { return program_head_start; }
void SetProgramHeadStart(FirstPageHeadStart* head_start) { program_head_start = head_start; }

}  // namespace folivant
