#pragma once
// Private to Platform/Storage: the rows of the settings file's change log.
//
// Every commit appends one row that holds all of its changes, so that a commit writes the
// log's last page and nothing else however many keys it sets. A row is a run of entries:
//
//   'i' key int32      'f' key float32 (its bits, so a NaN stays a NaN)
//   's' key text       'd' key (deleted)       'X' (every key deleted)
//
// where a key or a text is a little-endian uint32 length and its bytes, and numbers are
// little-endian. The entries apply in order, on top of the table and of every earlier row.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "Platform/Storage/MemorySettings.h"

namespace ff {

struct Change {
    enum class Kind : char {
        Set = 0,         // `key` takes `value`
        Delete = 'd',    // `key` is removed
        DeleteAll = 'X'  // every key is removed; `key` is empty
    };
    Kind kind = Kind::Set;
    std::string_view key;  // into the row being read
    std::variant<int, float, std::string_view> value;
};

// Appends `key` as `value` holds it; null appends its deletion.
void AppendChange(std::string& row, std::string_view key, const MemorySettings::Value* value);
void AppendDeleteAll(std::string& row);

// Calls `apply(const Change&)` for each entry of `row` in order. False, after the entries
// before it, for a row that is not one we wrote (cut short or an unknown entry).
template <class Apply>
bool ForEachChange(std::string_view row, Apply&& apply);

// Applies `row` to `into`; false as for ForEachChange.
bool ApplyChanges(std::string_view row, ISettingsBackend& into);

// ---------------------------------------------------------------------------------------------

namespace change_batch_detail {
inline bool ReadU32(std::string_view& in, uint32_t& out) {
    if (in.size() < 4) return false;
    out = 0;
    for (int i = 3; i >= 0; --i) out = (out << 8) | static_cast<unsigned char>(in[i]);
    in.remove_prefix(4);
    return true;
}
inline bool ReadBytes(std::string_view& in, std::string_view& out) {
    uint32_t size = 0;
    if (!ReadU32(in, size) || in.size() < size) return false;
    out = in.substr(0, size);
    in.remove_prefix(size);
    return true;
}
}  // namespace change_batch_detail

template <class Apply>
bool ForEachChange(std::string_view row, Apply&& apply) {
    using namespace change_batch_detail;
    while (!row.empty()) {
        const char tag = row.front();
        row.remove_prefix(1);
        Change change;
        if (tag == 'X') {
            change.kind = Change::Kind::DeleteAll;
            apply(change);
            continue;
        }
        if (!ReadBytes(row, change.key)) return false;
        uint32_t bits = 0;
        switch (tag) {
            case 'i':
                if (!ReadU32(row, bits)) return false;
                change.value = static_cast<int>(bits);
                break;
            case 'f': {
                if (!ReadU32(row, bits)) return false;
                float f;
                static_assert(sizeof f == sizeof bits);
                std::memcpy(&f, &bits, sizeof f);
                change.value = f;
                break;
            }
            case 's': {
                std::string_view text;
                if (!ReadBytes(row, text)) return false;
                change.value = text;
                break;
            }
            case 'd':
                change.kind = Change::Kind::Delete;
                break;
            default:
                return false;
        }
        apply(change);
    }
    return true;
}

}  // namespace ff
