// In the browser build the C++ runtime's throw is the page's own code, so there is no entry
// point to wrap: no throw is recorded, and a caught exception's stack is the catch site's.

#include "Platform/Engine/ThrowRecord.h"

namespace ff::internal {

ThrowRecords& ThisThreadThrows() {
    static ThrowRecords records;  // stays empty
    return records;
}

}  // namespace ff::internal
