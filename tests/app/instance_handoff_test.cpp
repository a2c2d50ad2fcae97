/*
 * Checks how a second launch passes a picture path to a viewer that already runs, from the
 * published window handle to the answer on the socket. A sender reads the handle, derives the
 * socket path from it, sends one length-prefixed frame and waits for the viewer's reply; the
 * viewer's side is served by a Qt event loop. Tests within one process therefore send from a
 * second thread while the test thread pumps events. The last group starts real peer processes,
 * which meet only through files in the shared runtime folder. Where nobody takes the path, the
 * tests demand that the sender learns of it and keeps the path.
 */
#include "app/instance_handoff.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/fs_fault.h"
#include "platform/temp_root.h"
#include "tests/support/test_support.h"

namespace folivant {
namespace {

using namespace std::chrono_literals;
using folivant::testing::Exists;
using folivant::testing::ReadBytes;
using folivant::testing::TempDir;
using folivant::testing::WriteBytes;

// Every test gets its own private runtime folder, as a user session would.
class HandoffTest : public ::testing::Test {
 protected:
  // The members are built before SetUp runs, so the environment variable already points at the
  // temporary folder when the root is asked for. The assertion stops a test before it could touch
  // the files of the real user session.
  void SetUp() override {
    root_ = platform::PrivateTempRoot();
    ASSERT_EQ(root_, runtime_.path() + "/folivant");
  }
  // Declaration order matters: runtime_env_ reads runtime_.path() in its initializer, and it is
  // destroyed before the folder it names.
  TempDir runtime_;
  folivant::testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_.path()};
  std::string root_;
};

// Runs `send` on another thread while this thread serves the event loop that
// the receiver needs, as the interface thread of a viewer does.
template <class F>
auto WhilePumpingEvents(F send) {
  // std::launch::async forces a real thread. A deferred task would never become ready in the loop
  // below and would run only in get(), on the very thread that has to serve the receiver.
  auto done = std::async(std::launch::async, send);
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (done.wait_for(0ms) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
    // After 20 seconds the hang is recorded as a failure and pumping stops, but get() below still
    // waits for the sender to end, since a running thread cannot be cut off.
    if (std::chrono::steady_clock::now() > give_up) {
      ADD_FAILURE() << "sender hangs";
      break;
    }
  }
  return done.get();
}

// A socket file with nobody listening behind it, as a killed viewer leaves.
void LeaveDeadSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  // bind() creates the socket file, and closing the descriptor does not remove it. As listen() was
  // never called, a later connect() to the path is refused.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(Exists(path));
}

// Builds the four bytes with the lowest first, whatever the byte order of the machine: 300 is
// 0x12C and gives 2C 01 00 00. Expected frames are thus spelled out without help from the encoder
// under test.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// ---- The published value ---------------------------------------------------

TEST_F(HandoffTest, PublishedValueGivesTheNumberAtItsStart) {
  struct Case {
    const char* content;  // nullptr: no value at all
    WindowHandle expected;
  };
  // Leading blanks and a sign are accepted and text after the digits is ignored, so "  42xyz"
  // gives 42. A number outside 32 bits gives 0 and is not clamped: 2147483647 is kept, while
  // 2147483648 reads the same as no value.
  const Case cases[] = {
      {nullptr, 0},       {"", 0},
      {"0", 0},           {"123", 123},
      {"  42xyz", 42},    {"abc", 0},
      {"x12", 0},         {"-7", -7},
      {"+9", 9},          {"2147483647", 2147483647},
      {"2147483648", 0},  {"-2147483648", INT32_MIN},
      {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(no value)");
    // All cases share one file, so the case without a value has to remove it; an empty file is a
    // case of its own.
    if (c.content) {
      WriteBytes(PublishedHandlePath(), c.content);
    } else {
      ::unlink(PublishedHandlePath().c_str());
    }
    EXPECT_EQ(GetActiveWindowHandle(), c.expected);
  }
}

TEST_F(HandoffTest, ViewersWithdrawOnlyTheirOwnPublication) {
  SaveActiveWindowHandle(100);
  EXPECT_EQ(ReadBytes(PublishedHandlePath()), "100");
  SaveActiveWindowHandle(200);  // the last viewer to publish wins
  EXPECT_EQ(GetActiveWindowHandle(), 200);

  // Handle 100 was overwritten by 200, so the viewer that ends first must not take away the value
  // of the one still there.
  WithdrawActiveWindowHandleIfOwn(100);
  EXPECT_EQ(GetActiveWindowHandle(), 200);
  PublishActiveWindowHandleIfNone(300);
  EXPECT_EQ(GetActiveWindowHandle(), 200);

  // The owner's withdrawal removes the file itself, and only then does
  // PublishActiveWindowHandleIfNone take effect.
  WithdrawActiveWindowHandleIfOwn(200);
  EXPECT_FALSE(Exists(PublishedHandlePath()));
  PublishActiveWindowHandleIfNone(300);
  EXPECT_EQ(GetActiveWindowHandle(), 300);

  WithdrawActiveWindowHandle();  // whoever published
  EXPECT_EQ(GetActiveWindowHandle(), 0);
  WithdrawActiveWindowHandle();  // nothing to withdraw: harmless
}

TEST_F(HandoffTest, FailedPublicationIsSilentAndLeavesTheOldValueWhole) {
  SaveActiveWindowHandle(100);
  {
    // The hook returns the errno to inject, or 0 to let the operation through. Failing only the
    // rename hits the moment when the new value would replace the old one, so the reader must
    // still find "100" and no part of "123456". The inner block ends the fault before the value is
    // read back.
    platform::ScopedFsFault fault([](platform::FsOp op, const std::string&) {
      return op == platform::FsOp::Rename ? ENOSPC : 0;
    });
    SaveActiveWindowHandle(123456);
  }
  EXPECT_EQ(ReadBytes(PublishedHandlePath()), "100");
}

// ---- Previous-instance test -------------------------------------------------

TEST_F(HandoffTest, PreviousInstanceTestCountsOnlyLiveInstances) {
  SaveActiveWindowHandle(123);  // left over by a viewer that ended without withdrawing
  // Registrations are held by pointer so that each can be ended at a chosen moment; an instance
  // counts as running for as long as its object lives.
  auto first = std::make_unique<InstanceRegistration>(root_);
  EXPECT_FALSE(first->another_was_running());
  EXPECT_EQ(GetRunningInstanceWindow(*first), 0) << "alone: the left-over value is not read";

  auto second = std::make_unique<InstanceRegistration>(root_);
  EXPECT_TRUE(second->another_was_running());
  // The same left-over 123 is now returned, because a second live instance makes it plausible. The
  // value may still be stale, which the sender finds out only by trying it.
  EXPECT_EQ(GetRunningInstanceWindow(*second), 123);

  // The first ends; the second still runs, so a third is not alone.
  first.reset();
  auto third = std::make_unique<InstanceRegistration>(root_);
  EXPECT_TRUE(third->another_was_running());

  // With both gone nobody is registered, so the fourth must find itself alone although three came
  // before it.
  second.reset();
  third.reset();
  InstanceRegistration fourth(root_);
  EXPECT_FALSE(fourth.another_was_running());
}

TEST_F(HandoffTest, UnusableInstanceLockCountsAsAnotherInstance) {
  // Only opening the instance lock fails; other files open as usual. An instance that cannot tell
  // whether it is alone must assume that it is not.
  platform::ScopedFsFault fault([](platform::FsOp op, const std::string& path) {
    return op == platform::FsOp::Open && path.ends_with("/instance.lock") ? EACCES : 0;
  });
  InstanceRegistration registration(root_);
  EXPECT_TRUE(registration.another_was_running());
}

// ---- The frame ----------------------------------------------------------------

TEST(HandoffFrame, CarriesThePathAndOneZeroByte) {
  const std::string path(40, 'p');
  const std::optional<std::string> frame = EncodeHandoffFrame(path);
  ASSERT_TRUE(frame);
  // The length field counts the closing zero: 40 path bytes plus 1 give 41. The two four-byte
  // fields in front, kind and length, are not counted.
  EXPECT_EQ(*frame, U32(3) + U32(41) + path + std::string(1, '\0'));

  // 254 bytes plus the zero fill the limit of 255 exactly; one more byte would make 256.
  EXPECT_TRUE(EncodeHandoffFrame(std::string(254, 'a')));
  EXPECT_FALSE(EncodeHandoffFrame(std::string(255, 'a'))) << "a longer path is refused, not cut";
  // The limit is in bytes: 127 two-byte characters fit, 128 do not.
  std::string accented;
  // Each character takes two bytes, so 127 of them give 254 and pass, while 128 give 256 with no
  // room for the zero.
  for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";
  EXPECT_TRUE(EncodeHandoffFrame(accented));
  EXPECT_FALSE(EncodeHandoffFrame(accented + "\xC3\xA9"));
}

TEST(HandoffFrame, ReceiverReadsUpToTheFirstZeroAndRefusesOversizedData) {
  struct Case {
    const char* name;
    std::string bytes;
    HandoffFrameStatus status;
    std::string path;
  };
  const std::string full(255, 'q');
  // The header is 8 bytes, so the first case stops at 5, and the second has 3 of 6 announced
  // bytes. The huge count is refused from the header alone, without waiting for data. Strings with
  // inner zeros are built with an explicit length, as a plain literal would end at the first zero.
  const Case cases[] = {
      {"short header", U32(3) + "\x05", HandoffFrameStatus::kIncomplete, ""},
      {"data still coming", U32(3) + U32(6) + "abc", HandoffFrameStatus::kIncomplete, ""},
      {"plain", *EncodeHandoffFrame("/home/u/a.jpg"), HandoffFrameStatus::kComplete, "/home/u/a.jpg"},
      {"no zero in 255 bytes", U32(3) + U32(255) + full, HandoffFrameStatus::kComplete, full},
      {"one byte too many", U32(3) + U32(256) + full + "q", HandoffFrameStatus::kRefused, ""},
      {"huge count", U32(3) + U32(0xFFFFFFFFu), HandoffFrameStatus::kRefused, ""},
      {"cut at first zero", U32(3) + U32(6) + std::string("ab\0cd\0", 6), HandoffFrameStatus::kComplete, "ab"},
      {"kind not looked at", U32(99) + U32(2) + std::string("x\0", 2), HandoffFrameStatus::kComplete, "x"},
      {"empty data", U32(3) + U32(0), HandoffFrameStatus::kComplete, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start value makes the empty-data case meaningful: it passes only if the parser really
    // stores an empty path.
    std::string path = "untouched";
    EXPECT_EQ(ParseHandoffFrame(c.bytes, &path), c.status);
    if (c.status == HandoffFrameStatus::kComplete) {
      EXPECT_EQ(path, c.path);
    }
  }
}

// ---- Sender and receiver in one process ---------------------------------------

TEST_F(HandoffTest, SenderReturnsOnlyAfterTheViewerHasOpenedThePath) {
  std::vector<std::string> opened;
  // Atomic because the callback sets it on the thread that pumps events while the sender's thread
  // reads it.
  std::atomic<bool> opening_finished{false};
  HandoffServer server(77, [&](const std::string& path) {
    QThread::msleep(100);  // opening takes a while
    opened.push_back(path);
    opening_finished = true;
  });
  ASSERT_TRUE(server.Listen());

  for (const std::string path : {"/pictures/one.jpg", "/pictures/two words.png"}) {
    opening_finished = false;
    // The flag is sampled on the sender's thread straight after the call returns. Reading it once
    // the pump has ended would prove nothing, since the viewer could have finished opening in
    // between.
    const auto [result, finished_before_return] = WhilePumpingEvents([&] {
      const HandoffResult r = SendPathToRunningInstance(77, path);
      return std::make_pair(r, opening_finished.load());
    });
    EXPECT_EQ(result, HandoffResult::kDelivered);
    EXPECT_TRUE(finished_before_return);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"/pictures/one.jpg", "/pictures/two words.png"}));
}

TEST_F(HandoffTest, NoViewerBehindTheHandleLeavesThePathToTheSender) {
  // A handle of a viewer that was killed: its socket file is still there.
  LeaveDeadSocket(HandoffSocketPath(501));
  // A process that listens but never takes the connection (wedged).
  const int wedged = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, HandoffSocketPath(502).c_str());
  ASSERT_EQ(::bind(wedged, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes connections into the backlog without accept(), so connecting to 502
  // succeeds and only the time limit of the sender ends the wait.
  ASSERT_EQ(::listen(wedged, 4), 0);

  struct Case {
    const char* name;
    WindowHandle handle;
  };
  // Four ways to find nobody: 0 stands for no published viewer, 500 has no socket file, 501
  // refuses the connection and 502 accepts it but stays silent. No receiver lives in this thread,
  // so the sender may be called directly without pumping events.
  for (const Case& c : {Case{"no handle", 0}, Case{"no socket", 500}, Case{"dead socket", 501},
                        Case{"no answer", 502}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SendPathToRunningInstance(c.handle, "/pictures/a.jpg", 200ms), HandoffResult::kNotDelivered);
  }
  ::close(wedged);
}

TEST_F(HandoffTest, ReceiverTakesNothingFromAnotherUser) {
  bool called = false;
  // The last argument is the user whose connections are accepted. Expecting a different id makes
  // this process's own sender a stranger, so no second account is needed.
  HandoffServer server(78, [&](const std::string&) { called = true; }, ::geteuid() + 1);
  ASSERT_TRUE(server.Listen());
  EXPECT_EQ(WhilePumpingEvents([] { return SendPathToRunningInstance(78, "/pictures/a.jpg", 2s); }),
            HandoffResult::kNotDelivered);
  EXPECT_FALSE(called);
}

TEST_F(HandoffTest, OverlongPathsAreRefusedNotCut) {
  std::vector<std::string> opened;
  HandoffServer server(79, [&](const std::string& path) { opened.push_back(path); });
  ASSERT_TRUE(server.Listen());

  // The sender keeps a path that does not fit and opens it itself.
  EXPECT_EQ(WhilePumpingEvents([] { return SendPathToRunningInstance(79, std::string(255, 'a'), 2s); }),
            HandoffResult::kNotDelivered);

  // A frame announcing more data than the buffer holds is closed unanswered.
  const std::string answer = WhilePumpingEvents([] {
    // A raw socket is used because the regular sender refuses such a path before anything is sent,
    // which would leave the receiver's own check untested.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, HandoffSocketPath(79).c_str());
    // The text keeps a failed connection apart from the expected empty answer; otherwise a server
    // that was not there would pass the test.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return std::string("connect failed");
    const std::string frame = U32(3) + U32(300) + std::string(300, 'b');
    (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    std::string got;
    char buf[16];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
    ::close(fd);
    // The receive loop ends when the peer closes or resets the connection, so an empty result
    // means that the viewer hung up without a single byte of answer.
    return got;
  });
  EXPECT_EQ(answer, "");
  EXPECT_TRUE(opened.empty());
}

TEST_F(HandoffTest, SenderThatGoesAwayWhileTheViewerOpensCostsTheViewerNothing) {
  std::vector<std::string> opened;
  HandoffServer server(81, [&](const std::string& path) {
    QThread::msleep(200);  // the sender is gone before the answer
    opened.push_back(path);
  });
  ASSERT_TRUE(server.Listen());
  // Plays a sender that reads only the first answer byte and hangs up. That byte arrives before
  // the 200 ms opening is over, so the viewer's final answer finds no reader.
  const char accepted = WhilePumpingEvents([] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, HandoffSocketPath(81).c_str());
    char answer = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const std::string frame = *EncodeHandoffFrame("/p/gone.jpg");
      (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      (void)::recv(fd, &answer, 1, 0);
    }
    ::close(fd);
    return answer;
  });
  EXPECT_EQ(accepted, kHandoffAccepted);
  // The viewer finishes opening, answers into a closed connection and goes on.
  for (int i = 0; i < 50 && opened.empty(); ++i) {
    // Opening runs inside the event loop of this thread, so it may still be due when the pump
    // above returns. The limit of 50 rounds turns a lost path into a failed check, not an endless
    // wait.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  EXPECT_EQ(opened, std::vector<std::string>{"/p/gone.jpg"});
  // A second hand-off to the same server shows that writing to the closed connection neither ended
  // the process nor stopped the listening.
  EXPECT_EQ(WhilePumpingEvents([] { return SendPathToRunningInstance(81, "/p/next.jpg"); }),
            HandoffResult::kDelivered);
}

TEST_F(HandoffTest, ListeningReplacesADeadSocketAndClosingRemovesIt) {
  // bind() fails on a path that already exists, so Listen() can succeed here only if the dead file
  // is cleared away first.
  LeaveDeadSocket(HandoffSocketPath(80));
  int received = 0;
  HandoffServer server(80, [&](const std::string&) { ++received; });
  ASSERT_TRUE(server.Listen());
  EXPECT_EQ(WhilePumpingEvents([] { return SendPathToRunningInstance(80, "/p/a.jpg"); }), HandoffResult::kDelivered);

  server.Close();
  EXPECT_FALSE(Exists(HandoffSocketPath(80)));
  EXPECT_EQ(WhilePumpingEvents([] { return SendPathToRunningInstance(80, "/p/b.jpg", 500ms); }),
            HandoffResult::kNotDelivered);
  // One call in total confirms that the path sent after Close() never reached the callback.
  EXPECT_EQ(received, 1);
}

// ---- Links in the runtime folder ---------------------------------------------

TEST_F(HandoffTest, NoFileOfTheRuntimeFolderIsOpenedThroughALink) {
  // The link targets lie in a separate folder, so anything written through a link shows up outside
  // the runtime folder.
  TempDir victim;
  WriteBytes(victim.File("notes.txt"), "precious");
  // Apart from notes.txt the targets do not exist. Opening such a link with permission to create
  // would make the missing file, and the loop at the end looks for just that trace.
  const auto plant = [&](const std::string& name, const std::string& target) {
    ASSERT_EQ(::symlink(victim.File(target).c_str(), (root_ + "/" + name).c_str()), 0) << name;
  };
  plant("ActiveWindow.Handle", "notes.txt");
  plant("ActiveWindow.lock", "from-handle-lock");
  plant("instance.gate", "from-gate");
  plant("instance.lock", "from-instance-lock");
  plant("handoff-90", "from-socket");
  WriteBytes(HandoffSocketPath(91), "not a socket");

  // The published value replaces the link; the lock beside it is not made
  // at the link's target.
  SaveActiveWindowHandle(77);
  PublishActiveWindowHandleIfNone(78);
  EXPECT_EQ(GetActiveWindowHandle(), 77);
  struct stat st;
  // lstat() looks at the entry itself. stat() would follow a surviving link to notes.txt, report a
  // regular file and hide the failure.
  ASSERT_EQ(::lstat(PublishedHandlePath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  // An instance lock that cannot be had safely counts as another instance.
  InstanceRegistration registration(root_);
  EXPECT_TRUE(registration.another_was_running());

  // Only a socket is cleared away before listening.
  HandoffServer through_link(90, [](const std::string&) {});
  EXPECT_FALSE(through_link.Listen());
  HandoffServer over_file(91, [](const std::string&) {});
  EXPECT_FALSE(over_file.Listen());
  EXPECT_EQ(ReadBytes(HandoffSocketPath(91)), "not a socket");

  EXPECT_EQ(ReadBytes(victim.File("notes.txt")), "precious");
  for (const char* name : {"from-handle-lock", "from-gate", "from-instance-lock", "from-socket"}) {
    EXPECT_FALSE(Exists(victim.File(name))) << name;
  }
}

// ---- Real processes -------------------------------------------------------------

class HandoffProcessTest : public HandoffTest {
 protected:
  // The peers get the same runtime folder as the fixture, so the handle, locks and sockets they
  // use are the ones the test inspects.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.path()));
    return env;
  }

  // Starts a stand-in viewer and waits until it takes hand-offs.
  std::unique_ptr<QProcess> StartViewer(const std::string& record, bool publish, int open_ms = 0) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(Environment());
    p->start(FOLIVANT_HANDOFF_PEER, {"receive", QString::fromStdString(record), publish ? "publish" : "unpublished",
                                     QString::number(open_ms)});
    EXPECT_TRUE(p->waitForStarted(10000));
    // Waits for a whole line, as output may arrive in pieces. waitForReadyRead() returns false on
    // a timeout or when the process ends, so a peer that dies early leads to the failed check
    // below and not to a hang.
    while (!p->canReadLine() && p->waitForReadyRead(10000)) {
    }
    EXPECT_TRUE(p->readLine().startsWith("ready ")) << "the viewer did not start";
    return p;
  }

  // A second launch with `path`; its exit code (0 handed over, 3 on its own).
  int SecondLaunch(const std::string& path) {
    // Blocking here is fine because the viewer is a separate process with its own event loop, so
    // WhilePumpingEvents is not needed.
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(FOLIVANT_HANDOFF_PEER, {"send", QString::fromStdString(path)});
    EXPECT_TRUE(p.waitForFinished(20000)) << "the second launch did not end";
    return p.exitCode();
  }

  // SIGKILL cannot be caught, so the viewer gets no chance to withdraw its handle or remove its
  // socket. Waiting for the end makes sure that it is gone before the test goes on.
  void Kill(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(10000));
  }

  // Asks for an orderly end with SIGTERM, unlike Kill; the outcome is not checked because the test
  // has made its assertions by then.
  void Stop(QProcess& p) {
    p.terminate();
    p.waitForFinished(10000);
  }
};

TEST_F(HandoffProcessTest, SecondLaunchHandsThePathToThePublishedViewerAndEnds) {
  const std::string record = runtime_.File("opened.txt");
  // The 300 ms of opening time make an early return visible: a second launch that did not wait
  // would end before the record holds the path.
  auto viewer = StartViewer(record, /*publish=*/true, /*open_ms=*/300);
  EXPECT_EQ(SecondLaunch("/home/reader/pictures/cover.jpg"), 0);
  // The viewer had opened it by the time the second launch ended.
  EXPECT_EQ(ReadBytes(record), "/home/reader/pictures/cover.jpg\n");
  Stop(*viewer);
}

TEST_F(HandoffProcessTest, SecondLaunchRunsOnItsOwnWhileNothingIsPublished) {
  // The running viewer shows a container or a dialog: nothing is published.
  const std::string record = runtime_.File("opened.txt");
  auto viewer = StartViewer(record, /*publish=*/false);
  EXPECT_EQ(SecondLaunch("/home/reader/pictures/cover.jpg"), 3);
  EXPECT_FALSE(Exists(record));
  Stop(*viewer);
}

TEST_F(HandoffProcessTest, SecondLaunchRunsOnItsOwnAfterTheViewerWasKilled) {
  const std::string record = runtime_.File("opened.txt");
  auto viewer = StartViewer(record, /*publish=*/true);
  const WindowHandle killed = static_cast<WindowHandle>(viewer->processId());
  Kill(*viewer);
  // The killed viewer left its published value and its socket file behind.
  ASSERT_EQ(GetActiveWindowHandle(), killed);
  // These are preconditions: without both left-overs the launch below would only repeat the case
  // where nothing is published.
  ASSERT_TRUE(Exists(HandoffSocketPath(killed)));
  EXPECT_EQ(SecondLaunch("/home/reader/pictures/cover.jpg"), 3);
  EXPECT_FALSE(Exists(record));
}

TEST_F(HandoffProcessTest, StaleValueOfAKilledViewerWhileAnotherRuns) {
  const std::string record_a = runtime_.File("a.txt");
  const std::string record_b = runtime_.File("b.txt");
  auto a = StartViewer(record_a, /*publish=*/true);
  // The second viewer stays unpublished so that it does not overwrite the value of the first; it
  // only keeps an instance alive.
  auto b = StartViewer(record_b, /*publish=*/false);
  const WindowHandle killed = static_cast<WindowHandle>(a->processId());
  Kill(*a);
  ASSERT_EQ(GetActiveWindowHandle(), killed);
  // Another viewer runs, so the stale value is read and tried; nobody takes
  // the path and the second launch keeps it.
  EXPECT_EQ(SecondLaunch("/home/reader/pictures/cover.jpg"), 3);
  EXPECT_FALSE(Exists(record_a));
  EXPECT_FALSE(Exists(record_b));
  Stop(*b);
}

}  // namespace
}  // namespace folivant
