#pragma once
// The stored blocks of VK_ALL_2 (kind 23, "VK2Param" 12 bytes, "VK2Appearance" 132 bytes) and
// VK Difference (kind 24, "VKdiffParam" 20 bytes, "VKdiffAppearance" 44 bytes), told once for
// the kinds and their editors. Words the kinds carry without reading are written as 0.

#include <cstdint>

#include "indicators/kit/descriptor.h"

namespace kh {

struct sVK2Param {
    int32_t series = 0;  // set by the source setting
    int32_t length1 = 5;
    int32_t length2 = 15;
};
static_assert(sizeof(sVK2Param) == 12);

// A level line: two words not read, then pen style, width and colour.
struct sVKLevelLine {
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    int32_t penStyle = 2;
    int32_t width = 1;
    COLORREF colour = 0xFFFFFF;
};
static_assert(sizeof(sVKLevelLine) == 20);

struct sVK2Look {
    int32_t reserved = 0;
    sLineI lines[4] = {{1, 0xF0F0F0, 0, 1, 0xFFFF00},
                       {1, 0xF0F0F0, 0, 1, 0x0000FF},
                       {1, 0xF0F0F0, 0, 1, 0x00FF00},
                       {1, 0xF0F0F0, 0, 1, 0x808080}};
    sVKLevelLine levels[2] = {};
    float level1 = 0.0f;
    float level2 = 3.0f;
};
static_assert(sizeof(sVK2Look) == 132);

struct sVKdiffParam {
    int32_t series = 0;  // set by the source setting
    int32_t length1 = 5;
    int32_t length2 = 15;
    float f1 = 1.0f;
    float f2 = 1.0f;
};
static_assert(sizeof(sVKdiffParam) == 20);

struct sVKdiffLook {
    int32_t showLevel = 1;
    int32_t unused[2] = {0, 0};
    int32_t levelStyle = 2;
    int32_t levelWidth = 1;
    COLORREF levelColour = 0xDCDCDC;
    float levelValue = 0.0f;
    COLORREF colour1 = 0xDC0000;
    COLORREF colour2 = 0x0000DC;
    int32_t showMarker = 1;
    COLORREF textColor = 0xF0F0F0;
};
static_assert(sizeof(sVKdiffLook) == 44);

} // namespace kh
