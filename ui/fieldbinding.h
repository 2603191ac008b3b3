#pragma once
// Controls bound to the fields of the block a page edits: Load shows the fields in the
// controls, Store writes what the controls show back into the fields. The fields must outlive
// the binding (they are the page's own copy).

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;

namespace kh {

class CFieldBinding {
public:
    // The index of the chosen entry; a value past either end of the list shows the entry at that end.
    void Bind(QComboBox* combo, int32_t& field);

    void Load() const;
    void Store() const;

private:
    struct sField {
        std::function<void()> load, store;
    };
    std::vector<sField> m_fields;
};

} // namespace kh
