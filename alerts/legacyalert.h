#pragma once
// The alert records of an older alert family that trend lines and KPaint fibers carry in files
// of earlier versions. They are read so such files load whole, kept with their owners and
// written back with trend lines; they are never tested, fired or edited.

#include <cstdint>
#include <functional>

#include <QString>

#include "chart/model/legacyalertsize.h"
#include "shell/services/records.h"

class QIODevice;

namespace kh {
class CSymbol;
}

namespace kh::alerts {

class CAlert {
public:
    // The live symbol of a name, found or made by the main frame.
    using SymbolFinder = std::function<CSymbol*(const QString& name)>;

    // `defaultMail`: the "Mail" value when there is one (its first word is cleared here).
    CAlert(const QString& symbolName, void* owner, SymbolFinder findSymbol, const sMailSettings* defaultMail);
    virtual ~CAlert() = default;

    // Reads the record of a file of that version; never fails (a short record is taken as read).
    virtual bool Load(QIODevice& file, int version);
    // Writes the record whole (11,644 bytes); write results are not checked.
    virtual bool Save(QIODevice& file) const;

    void* Owner() const { return m_owner; }
    CSymbol* Symbol() const { return m_symbol; }
    QString SymbolName() const { return m_symbolName; }

    QString name;
    QString comment;
    char16_t soundFile[1024] = {};
    uint32_t reserved1 = 0;
    uint32_t reserved2 = 0;
    uint32_t enabled = 1;
    uint32_t placeOrder = 0;
    OrderRecord order{};
    sMailSettings mail{};
    uint32_t condition = 0;

private:
    void SetSymbol(const QString& name);
    SymbolFinder m_findSymbol;
    QString m_symbolName;
    CSymbol* m_symbol = nullptr;
    void* m_owner;
};

// The legacy alert of a trend line.
class CTrendAlert final : public CAlert {
public:
    using CAlert::CAlert;
};

// The legacy alert of a KPaint fiber: its fiber forgets it before it goes.
class CKPaintAlert final : public CAlert {
public:
    CKPaintAlert(const QString& symbolName, void* owner, SymbolFinder findSymbol, const sMailSettings* defaultMail,
                 std::function<void()> detach)
        : CAlert(symbolName, owner, std::move(findSymbol), defaultMail), m_detach(std::move(detach))
    {
    }
    ~CKPaintAlert() override
    {
        if (m_detach)
            m_detach();
    }

private:
    std::function<void()> m_detach;
};

} // namespace kh::alerts
