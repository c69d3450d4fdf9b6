#include "Platform/Storage/Persistence.h"

namespace ff {

// The data folder is on disk: every write the store commits is kept already.
Connection Persistence::Install(Engine&) {
    return {};
}

void Persistence::Flush() {}

}  // namespace ff
