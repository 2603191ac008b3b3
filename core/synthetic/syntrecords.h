#pragma once
// Records of synthetic symbols: the record of "SYNTSYMBOLS.DAT" (756 bytes in version 2, shorter
// in the older versions) and the 144-byte definition a synthetic history is built from. Each is
// a packed mirror of its layout; the file record is read and written field by field.

#include <cstddef>
#include <cstdint>

#include "platform/record.h"

namespace kh {

struct KH_PACKED sSyntSymbolFileRecord {
    char16_t first[32];        // UTF-16LE, the text and a NUL, padded
    char16_t second[32];
    uint32_t digits;
    double value1;
    double value2;
    uint32_t between;
    uint32_t action1;
    uint32_t action2;
    double constant;
    char16_t name[32];
    char16_t description[256];
    uint32_t reserved;         // from version 1 on
    uint32_t useFirst;         // from version 2 on
    uint32_t useSecond;
};
static_assert(sizeof(sSyntSymbolFileRecord) == 756);
static_assert(offsetof(sSyntSymbolFileRecord, digits) == 128);
static_assert(offsetof(sSyntSymbolFileRecord, value1) == 132);
static_assert(offsetof(sSyntSymbolFileRecord, between) == 148);
static_assert(offsetof(sSyntSymbolFileRecord, constant) == 160);
static_assert(offsetof(sSyntSymbolFileRecord, name) == 168);
static_assert(offsetof(sSyntSymbolFileRecord, description) == 232);
static_assert(offsetof(sSyntSymbolFileRecord, reserved) == 744);
static_assert(offsetof(sSyntSymbolFileRecord, useFirst) == 748);

// The file's versions and the record size of each.
inline constexpr uint32_t kSyntFileVersion = 2;
constexpr size_t SyntRecordSize(uint32_t version)
{
    return version == 0 ? 744 : version == 1 ? 748 : version == 2 ? 756 : 0;
}

// In memory only: what the history store keeps of a synthetic symbol. Texts in the ANSI code
// page, at most 32 bytes.
struct KH_PACKED sSyntDefinition {
    char name[32];
    char first[32];
    char second[32];
    uint32_t digits;
    uint32_t unused100;
    double value1;
    double value2;
    double constant;
    uint32_t between;
    uint32_t action1;
    uint32_t action2;
    uint32_t unused140;
};
static_assert(sizeof(sSyntDefinition) == 144);
static_assert(offsetof(sSyntDefinition, digits) == 96);
static_assert(offsetof(sSyntDefinition, value1) == 104);
static_assert(offsetof(sSyntDefinition, constant) == 120);
static_assert(offsetof(sSyntDefinition, between) == 128);
static_assert(offsetof(sSyntDefinition, action2) == 136);

} // namespace kh
