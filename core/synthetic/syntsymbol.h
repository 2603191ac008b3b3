#pragma once
// A synthetic symbol: the user's formula of one or two other symbols,
//
//     result = (value 1 (action 1) first symbol) (between) (value 2 (action 2) second symbol) + constant,
//
// priced whenever a component is quoted or traded. It is a CSymbol, so everything that shows
// symbols shows it; it never receives message 5 (its info-received flag stays clear).

#include <cstdint>

#include <QString>

#include "core/feed/feedrecords.h"
#include "core/symbols/symbol.h"
#include "core/synthetic/syntrecords.h"

class QIODevice;

namespace kh {

// Operation codes of the three actions, in the order of the dialog's combo entries.
enum : uint32_t { kSyntPlus = 0, kSyntMinus = 1, kSyntMultiply = 2, kSyntDivide = 3 };

// A component: x (the symbol's price) with its value v, in 64 bits, rounded to 32. Plus x + v,
// minus v − x, multiply x × v, divide v ÷ x (0 when x is 0); any other code 0.
float SyntComponent(uint32_t op, double value, float x);
// Between the components, in 32 bits, then the constant added in 64 and the sum rounded to 32.
// Plus g + f, minus f − g, multiply g × f, divide f ÷ g; the constant alone for a divisor of 0
// or any other code.
float SyntBetween(uint32_t op, float f, float g, double constant);

// Everything the user edits of a synthetic symbol. The dialogs work on a copy, so Cancel
// leaves the symbol as it was.
struct sSyntFields {
    QString name;           // at most 31 characters
    QString description;    // at most 255
    QString first;          // component names, at most 31
    QString second;
    double value1 = 1.0;
    double value2 = 1.0;
    uint32_t between = kSyntPlus;
    uint32_t action1 = kSyntMultiply;
    uint32_t action2 = kSyntMultiply;
    double constant = 0.0;
    uint32_t digits = 4;
    uint32_t reserved = 0;
    // A new symbol uses both components: the user names them next.
    uint32_t useFirst = 1;
    uint32_t useSecond = 1;

    bool operator==(const sSyntFields&) const = default;
};

// What a synthetic history is built from: the definition record and what it leaves out, the
// legs' own names and whether each is used.
struct sSyntFormula {
    sSyntDefinition record{};
    QString first;
    QString second;
    bool useFirst = true;
    bool useSecond = true;
};

// What a synthetic symbol needs of the program.
class ISyntSymbolsHost {
public:
    // A component by name: the live symbol, made and subscribed when new; null when the name
    // cannot be a symbol's.
    virtual CSymbol* FindOrCreateSymbol(const QString& name) = 0;
    // The price a synthetic symbol just took, as a trade of its id, to be applied to its
    // histories like any trade.
    virtual void OnSyntheticTrade(const sTradeRecord& trade) = 0;
    // The user changed or deleted a synthetic symbol: its histories follow.
    virtual void OnSyntheticChanged(const class CSyntSymbol&) {}
    virtual void OnSyntheticRemoved(uint32_t /*id*/) {}

protected:
    ~ISyntSymbolsHost() = default;
};

class CSyntSymbol final : public CSymbol {
public:
    // Decimals 4 and quote kind 2 in the record; both components used, × 1.0, plus between.
    CSyntSymbol();

    bool IsSynthetic() const override { return true; }

    // Name and description included.
    sSyntFields Fields() const;
    // Takes the user's fields; the record's decimals and code take the new digits and name.
    void SetFields(const sSyntFields& fields);
    // The record id, by which its trades find it.
    void SetId(uint32_t id);

    // One record of the file's `version` (0, 1 or 2), read whole before any of it is used. The
    // record's decimals take the digits and its code the name. False at a short or failed read.
    bool Read(QIODevice& file, uint32_t version);
    // One version-2 record.
    bool Write(QIODevice& file) const;
    // The record from bytes already read: `size` is SyntRecordSize(version).
    void FromRecord(const uint8_t* bytes, uint32_t version);
    QByteArray ToRecord() const;

    void ToDefinitionRecord(sSyntDefinition& out) const;
    sSyntFormula Formula() const;

    // The quote or trade of `quoted` at `utcTime`. When it is a used component, the result is
    // applied to this symbol as a single-price quote and the day count becomes the sum of the
    // components'. False, and nothing changed, when the quote is not of a used component, a
    // used component cannot be found or has no price yet, or the result is not a number.
    bool Compute(const CSymbol& quoted, FILETIME utcTime, ISyntSymbolsHost& host);

private:
    // The record as the fields make it.
    void UpdateRecord();

    sSyntFields m_fields;  // name and description also live in the CSymbol part
};

} // namespace kh
