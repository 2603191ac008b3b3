#pragma once
// Shows message boxes with QMessageBox.

namespace kh {
void InstallGuiMessageBoxes();
}
