#pragma once
// The records of the catalogue that the exchanges tree hangs on its nodes: symbol information,
// exchanges and the groups inside an exchange.

#include <cstdint>

#include <QString>

#include "platform/filetime.h"

namespace kh {

class CFinancialObject {
public:
    enum Kind : uint32_t { kNone = 0, kSymbolInfo = 1, kExchange = 2, kGroup = 3 };

    CFinancialObject() = default;
    CFinancialObject(const CFinancialObject&) = delete;
    CFinancialObject& operator=(const CFinancialObject&) = delete;
    virtual ~CFinancialObject() = default;

    uint32_t GetKind() const { return m_kind; }

    // Names of exchanges and groups; symbol information keeps its texts in its record.
    virtual QString GetName() const { return {}; }
    virtual void SetName(const QString&) {}
    virtual QString GetShortName() const { return {}; }
    virtual void SetShortName(const QString&) {}

    virtual QString GetSymbolName() const { return {}; }
    virtual bool IsInSession(FILETIME utc) const { return true; }

protected:
    uint32_t m_kind = kNone;
};

} // namespace kh
