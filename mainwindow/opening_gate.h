#pragma once
// The gate in front of the opening engine: before a document opens, the
// first question about its path (is it there, what is it) is asked on a
// worker, so that a path on a mount that does not answer holds the worker
// and not the window. Every road to an open goes through it: the engine's
// OpenDocument hands its opens here (SetDoor), and the commands that ask
// about a path themselves before they open (the recent documents, the
// bookmarks, the next and previous container) ask through Ask. What the
// engine asks itself once an open runs (what a path not read ahead is, a
// folder's pictures, a container changed on disk) is asked through
// AskWhileOpening and waited for the same way.
//
// While a path has not answered, the window keeps answering with the busy
// pointer; the keys given to it are held and given back once what waits
// has run (platform/answering/wait_keys.h), and Escape gives up every open
// asked before it: those waiting, those of a batch (a drop) not yet handed
// over, and the keys held. Once the path has answered, the open goes on as
// it would have gone at once. A path whose mount the program has stopped
// asking (too many of its questions hang, asker.h) is said not to answer,
// and its open alone is given up: it is never asked on the interface thread
// instead.
//
// A file's question also reads what the open reads first: it opens the
// file and reads its head and its end (containers/known_reads.h), so that
// a mount that answers a stat but hangs a read holds the worker too. The
// open then runs with those bytes known and does not read them again.
//
// Opens keep the order they were asked in: one asked while another waits
// for its answer or runs waits behind it, and none is dropped but by
// Escape (or when the window or the program goes). An Ask made while the
// gate is idle returns once its open has run (or was given up), as the
// engine's OpenDocument does; one made while the gate is busy returns at
// once and runs in its turn, as the engine's requests that meet an open
// under way do.
#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "containers/known_reads.h"
#include "platform/answering/asker.h"
#include "platform/answering/wait_keys.h"
#include "platform/file_kind.h"

class QWidget;

namespace folivant {

class OpeningGate {
 public:
  using Then = std::function<void(const platform::PathExamined& examined)>;

  // `window` shows the busy pointer, has its keys held and takes the
  // Escape that gives the waiting opens up; when it goes, what waits is
  // given up.
  explicit OpeningGate(QWidget* window);
  ~OpeningGate();
  OpeningGate(const OpeningGate&) = delete;
  OpeningGate& operator=(const OpeningGate&) = delete;

  // Asks what `path` is and then runs `then` with the answer, in its
  // turn: what it leads to, or, when that is nothing, the name itself (a
  // link that leads nowhere is there). An open of `path` that `then` asks
  // the engine for passes the gate at once.
  void Ask(const std::string& path, Then then);
  // The same with a question of the caller's own about `path` (a folder
  // listed), run on a worker in the turn of the mount of `path`.
  void Ask(const std::string& path, std::function<platform::PathExamined()> question, Then then);

  // From an open under way (the engine's own steps: what a path given to
  // open is, a folder's pictures, a changed file read again), asks
  // `question` about `path` on a worker and waits for it as an open waits
  // for its path: the busy pointer, the keys held, Escape gives up this
  // open and every one asked before it. True once it ran; false when given
  // up, or when its mount does not answer (said, as for an open), or the
  // gate went.
  bool AskWhileOpening(const std::string& path, std::function<void()> question);

  // An open asked for now waits for its turn: one is waiting for its
  // answer, or one runs.
  bool Busy() const { return running_ || !waiting_.empty(); }

  // The engine's door: `open` runs once `path` has answered, or at once
  // when the request running now is opening its own path. A path that is
  // not there as it is written is asked for as the engine will clean it
  // (blanks, quotes, a cut extension), so that the engine's own tries are
  // answered too.
  void Admit(const std::string& path, std::function<void()> open);

  // The opens asked while a batch lives (the files of one drop, handed to
  // the engine one at a time) count as asked when it began: an Escape given
  // meanwhile gives up those not yet asked too. Opens asked from a wait's
  // event loop meanwhile (another drop, a hand-off) are not of the batch.
  class Batch {
   public:
    explicit Batch(OpeningGate& gate);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    OpeningGate* gate_;
    std::shared_ptr<bool> alive_;
    std::optional<unsigned> outer_;
  };

 private:
  // A question's answer: what the path is, and what was read of the file
  // it names (null for a folder, or what cannot be read).
  struct Examined {
    platform::PathExamined path;
    std::shared_ptr<const PreRead> read;
  };
  struct Request {
    std::string path;
    // Runs on a worker, in the turn of the mount of `path`; shared by `key`
    // with the same question still on its way (asker.h), none when empty.
    std::function<Examined()> question;
    std::string key;
    Then then;
    // The give-ups before it was asked: one given since gives it up.
    unsigned generation = 0;
  };
  void Queue(Request request);

  // Runs the waiting requests in order, each once its path answered.
  void RunWaiting();
  // Waits, with the event loop running, for the answer to `request`'s
  // question, asked for `purpose`: none when Escape was given, the window
  // went or the program ends.
  platform::Answer<Examined> WaitForAnswer(const Request& request, platform::Asker::Purpose purpose);
  // Says that `path` does not answer (`error`).
  void SayNotAnswering(const std::string& path, int error);
  // Gives up every open asked until now and the keys held for the window
  // (by any of its waits).
  void GiveUp();

  QPointer<QWidget> window_;
  QObject receiver_;
  platform::Asker asker_{&receiver_};
  std::deque<Request> waiting_;
  bool running_ = false;
  // The path whose open the request running now may ask for past the gate.
  std::optional<std::string> admitted_;
  // Counts the give-ups (Escape, or a wait ended by the window's or the
  // program's end).
  unsigned generation_ = 0;
  // The generation the batch under way gives its opens.
  std::optional<unsigned> batch_;
  std::unique_ptr<platform::WaitKeys> keys_;
  // The waits under way (an engine step's wait runs inside an open's):
  // the keys are held while there is one.
  int waits_ = 0;
  // Cleared when the gate goes, for the waits still on the stack.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folivant
