/* A language module as the terminal loads them: GetDLLVersion and a string table. */
#include <stdint.h>
#include <uchar.h>

struct KhResourceString {
    uint32_t id;
    const char16_t* text;
};

static const struct KhResourceString table[] = {
    {57345u, MODULE_TEXT},
    /* the first entry of menu 128 */
    {(128u << 16) | 0x8000u, u"&Datei"},
};

__attribute__((visibility("default"))) uint32_t GetDLLVersion(void) { return MODULE_BUILD; }

__attribute__((visibility("default"))) const struct KhResourceString* GetStringTable(uint32_t* count)
{
    *count = sizeof table / sizeof table[0];
    return table;
}
