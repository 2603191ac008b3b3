// "LCD.DAT" as the keyboard display's settings load it. What loads is at most four names of at
// most 32 characters on 3 or 4 lines, and what it saves loads again the same.

#include "fuzz/fuzz_support.h"
#include "shell/settings/lcdsettings.h"


using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FolderWithInput(sLcdSettings::kFileName, data, size);
    sLcdSettings s;
    LoadLcdSettings(folder, s);
    fuzz::Check(s.lineMode == 3 || s.lineMode == 4, "the display shows 3 or 4 lines");
    fuzz::Check(s.symbols.size() <= qsizetype(sLcdSettings::kMaxSymbols), "at most four lines have a symbol");
    for (const QString& name : s.symbols)
        fuzz::Check(name.size() <= sLcdSettings::kNameChars && !name.contains(QChar(0)), "a name fits its field");

    const QString copy = fuzz::CopyFolder(folder);
    fuzz::Check(SaveLcdSettings(copy, s), "the settings are written");
    sLcdSettings again;
    fuzz::Check(LoadLcdSettings(copy, again) == LcdLoad::Read && again == s, "what was saved loads the same");
    return 0;
}
