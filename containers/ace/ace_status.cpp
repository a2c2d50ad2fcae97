#include "containers/ace/ace_status.h"

namespace folivant::ace {

std::string AceStatusText(AceStatus status) {
  switch (status) {
    case AceStatus::Ok: return "no error";
    case AceStatus::Unreadable: return "the file cannot be read";
    case AceStatus::NotAce: return "not an ACE archive";
    case AceStatus::Truncated: return "the archive is cut short";
    case AceStatus::BadHeaderCrc: return "a header of the archive is damaged (CRC)";
    case AceStatus::BadHeader: return "a header of the archive is damaged";
    case AceStatus::BadCrc: return "the member is damaged (CRC)";
    case AceStatus::BadCode: return "the compressed data of the member is damaged";
    case AceStatus::UnknownMethod: return "the member uses an unknown compression method";
    case AceStatus::MultiVolume: return "the member continues in another volume";
    case AceStatus::Encrypted: return "encrypted ACE members cannot be read";
    case AceStatus::TooLarge: return "the member is larger than its data can hold";
    case AceStatus::BeyondLimit: return "the member is larger than this reader unpacks (1 GiB)";
    case AceStatus::NoSuchMember: return "the archive holds no member of that name";
  }
  return "unknown error";
}

}  // namespace folivant::ace
