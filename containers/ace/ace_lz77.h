#pragma once
// The LZ77 engine shared by the ACE 1.0 method and the LZ77-based modes of
// the ACE 2.0 method: blocks of literals and matches under two prefix codes
// (symbols, lengths), read into a window that also carries the history of
// earlier members of a solid archive. See ace_lz77.cpp for how it is fast.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/ace/ace_bit_reader.h"
#include "containers/ace/ace_huffman.h"

namespace folivant::ace {

// A mode switch of the ACE 2.0 method, read after its type code.
struct AceModeSwitch {
  std::uint8_t mode = 0;        // 0 LZ77, 1 delta, 2 exe, 3-6 sound, 7 picture
  std::uint8_t delta_distance = 0;
  std::uint32_t delta_length = 0;
  std::uint8_t exe_mode = 0;    // 0: 16-bit call targets, else 32-bit
};

// Reads the mode switch that follows a type code.
AceModeSwitch ReadAceModeSwitch(AceBitReader& bits);

// The largest dictionary of the format (4 MiB): what a member may reach back.
inline constexpr std::size_t kAceMaxDictionary = std::size_t{1} << 22;

class AceLz77 {
 public:
  enum class Stop { Reached, ModeSwitch, BadCode, Truncated };

  // Forgets all history (first member, or an archive that is not solid).
  void Reset();
  // Starts a member: the distance history and block state start afresh,
  // the dictionary keeps at most its largest size of earlier output.
  void StartMember();

  // Decodes until the window holds `target` bytes (a match may run a little
  // past it) or a mode switch is read (into `mode_switch`; `allow_switch`
  // false makes it an error, as in the ACE 1.0 method).
  Stop Decode(AceBitReader& bits, std::size_t target, bool allow_switch, AceModeSwitch& mode_switch);

  // Appends bytes produced outside the engine (stored members, other modes).
  void Append(const std::uint8_t* data, std::size_t size);
  // Drops window bytes past `size` (a match that ran past a member's end).
  void Truncate(std::size_t size) {
    if (size < end_) end_ = size;
  }

  // Between members: keeps only the history a later member can reach and
  // gives back the memory a long member's output took, so the window holds
  // at most twice the largest dictionary (and its slack).
  void ReleaseSpare();

  const std::uint8_t* data() const { return window_.data(); }
  std::size_t size() const { return end_; }
  // The bytes the window holds on to, its slack included.
  std::size_t reserved() const { return window_.size(); }

 private:
  void EnsureRoom(std::size_t bytes);
  void KeepReachableHistory();
  bool ReadBlockStart(AceBitReader& bits);

  std::vector<std::uint8_t> window_;
  std::size_t end_ = 0;
  std::uint32_t distances_[4] = {0, 0, 0, 0};  // the last distances, newest last
  AceCode symbols_;
  AceCode lengths_;
  std::uint32_t block_left_ = 0;
};

}  // namespace folivant::ace
