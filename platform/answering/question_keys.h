#pragma once
// The keys by which the program's questions to the file system are shared
// (asker.h): a question asked with a key while the same question (the same
// path, key and result type) is on its way, for any asker, is answered by
// the one under way. A key so stands for one work: two callers that ask
// under the same key must ask the same thing, or one hands its answer to
// the other. Every question asked with a key takes it from here.
namespace folivant::platform {

// Whether something is at the path, the name itself (PathExists).
inline constexpr char kExistsKey[] = "exists";
// What the path is, after symbolic links (ExaminePath): PathProbe's
// questions and ExamineWhileAnswering's.
inline constexpr char kExamineKey[] = "examine";
// Whether the path is a program that can be run (IsExecutableFile), for
// the program search: a folder that hangs is asked once however often a
// program is looked for.
inline constexpr char kRunnableKey[] = "program search: runnable";
// A container's content fingerprint, for the reading memory: asked for the
// same container by another window meanwhile, the one read answers both.
inline constexpr char kFingerprintKey[] = "container fingerprint";
// What a path to open is and what the open reads first (the opening gate):
// the path as given, and as the engine cleans it when it names nothing.
inline constexpr char kOpeningWhatKey[] = "opening gate: what";
inline constexpr char kOpeningAdmitKey[] = "opening gate: admit";

}  // namespace folivant::platform
