/*
 * Turns setting changes into the bytes of a log row and plays such a row back into a settings
 * backend. The writers only append, so one string can gather a whole commit, and ApplyChanges
 * hands each decoded entry to the matching backend call.
 */
#include "Platform/Storage/ChangeBatch.h"

#include <cstring>

namespace ff {
namespace {

// Shifts fix the byte order whatever the machine's own: 258 is written as 2, 1, 0, 0.
void AppendU32(std::string& row, uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    row.append(bytes, 4);
}

void AppendBytes(std::string& row, std::string_view bytes) {
    AppendU32(row, static_cast<uint32_t>(bytes.size()));
    row.append(bytes);
}

}  // namespace

// Setting "hp" to the int 5 appends 11 bytes: the tag, the length 2 in four bytes, "hp", and 5 in
// four bytes.
void AppendChange(std::string& row, std::string_view key, const MemorySettings::Value* value) {
    if (!value) {
        row += 'd';
        AppendBytes(row, key);
    } else if (const int* i = std::get_if<int>(value)) {
        row += 'i';
        AppendBytes(row, key);
        AppendU32(row, static_cast<uint32_t>(*i));
    } else if (const float* f = std::get_if<float>(value)) {
        row += 'f';
        AppendBytes(row, key);
        uint32_t bits;
        std::memcpy(&bits, f, sizeof bits);
        AppendU32(row, bits);
    } else {
        row += 's';
        AppendBytes(row, key);
        AppendBytes(row, std::get<std::string>(*value));
    }
}

void AppendDeleteAll(std::string& row) {
    // The one entry without a key; the reader goes straight on to the next tag.
    row += 'X';
}

bool ApplyChanges(std::string_view row, ISettingsBackend& into) {
    return ForEachChange(row, [&](const Change& change) {
        switch (change.kind) {
            case Change::Kind::DeleteAll:
                into.DeleteAll();
                break;
            case Change::Kind::Delete:
                into.DeleteKey(change.key);
                break;
            case Change::Kind::Set:
                if (const int* i = std::get_if<int>(&change.value))
                    into.SetInt(change.key, *i);
                else if (const float* f = std::get_if<float>(&change.value))
                    into.SetFloat(change.key, *f);
                else
                    into.SetString(change.key, std::get<std::string_view>(change.value));
                break;
        }
    });
}

}  // namespace ff
