#pragma once
// The line-style list of the sheets: the pen styles Solid, Dash, Dot, DashDot, DashDotDot
// (0 to 4), and "Invisible" (the null pen, 5) where a line may be hidden.

#include <cstdint>

#include <QComboBox>

namespace kh {

class CLineStyleCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int32_t kInvisible = 5;

    CLineStyleCombo(int id, bool withInvisible, QWidget* parent = nullptr);
    // The chosen pen style.
    int32_t Style() const { return int32_t(std::max(currentIndex(), 0)); }
    // A style past either end of the list shows the entry at that end.
    void SetStyle(int32_t style);
};

} // namespace kh
