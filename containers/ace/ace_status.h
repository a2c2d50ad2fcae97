#pragma once
// What can go wrong while an ACE archive is read, and its text for the
// reader. Every failed check has its own status, so tests can tell them
// apart; the back-end shows the text after the archive's name.
#include <cstdint>
#include <string>

namespace folivant::ace {

enum class AceStatus : std::uint8_t {
  Ok,
  Unreadable,         // the file could not be opened or read
  NotAce,             // no archive header in the searched part of the file
  Truncated,          // a header or a member's data ends past the end of the file
  BadHeaderCrc,       // a header's CRC-16 does not match
  BadHeader,          // a header's fields contradict each other or the file
  BadCrc,             // a member's CRC-32 does not match its content
  BadCode,            // compressed data no encoder makes (bad code set, distance, mode)
  UnknownMethod,      // a compression method this reader does not know
  MultiVolume,        // a member continued in another volume
  Encrypted,          // the member (or one it depends on) is encrypted
  TooLarge,           // the member claims more output than its data can give
  BeyondLimit,        // the member is larger than kAceMemberSizeLimit
  NoSuchMember,       // the archive lists no member of the name asked for
};

// A short English description ("the CRC of the member does not match" ...).
std::string AceStatusText(AceStatus status);

}  // namespace folivant::ace
