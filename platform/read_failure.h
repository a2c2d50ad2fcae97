#pragma once
// Why a file could not be read, carried up from the reader that met it to
// whoever decides what to tell. A format's detection and listing read a
// file at many places (the signature, the end record, the directory, the
// headers), and most of their callers hear only that the file is not of
// the format. A read that failed with an errno value (a disk that fails
// past its first sectors, a share that fails mid-file) is noted here, on
// the thread that read, so that the file is told as one that cannot be
// read, with the system's reason, rather than as one of no known format.
namespace folivant::platform {

// Notes `error` (an errno value; 0 and EINTR are not failures) as the
// failure of a read on this thread, for every watch that lives on it. The
// first failure a watch sees is the one it keeps. Nothing without a watch.
void NoteReadFailure(int error);

// Watches the reads of this thread while it lives. Watches nest: a failure
// noted within an inner one is seen by the outer ones too.
class ReadFailureWatch {
 public:
  ReadFailureWatch();
  ~ReadFailureWatch();
  ReadFailureWatch(const ReadFailureWatch&) = delete;
  ReadFailureWatch& operator=(const ReadFailureWatch&) = delete;

  // The errno value of the first read that failed on this thread since the
  // watch was made, or 0.
  int error() const { return error_; }

 private:
  friend void NoteReadFailure(int error);
  int error_ = 0;
  ReadFailureWatch* outer_;
};

}  // namespace folivant::platform
