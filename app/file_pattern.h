#pragma once
// The file-name patterns live in platform/, where the file dialogs match
// with them too.
#include "platform/file_pattern.h"
