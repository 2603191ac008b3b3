// A build without the keyboard-LCD daemon's library shows nothing.

#include "windows/lcd/lcdkit.h"

namespace kh::lcd {

std::unique_ptr<ILcdDevice> MakeDefaultDevice() { return std::make_unique<CNullLcdDevice>(); }

} // namespace kh::lcd
