/*
 * Carries one older alert between memory and a record of fixed field order: construction fills in
 * defaults, loading overwrites what could be read, and saving writes the fields back in the order
 * they are read. The symbol is kept as a name beside its looked-up pointer, so a name that finds
 * no symbol is still saved.
 */
#include "alerts/legacyalert.h"

#include "alerts/alertio.h"
#include "platform/record.h"

#include <QIODevice>

namespace kh::alerts {

using namespace io;

CAlert::CAlert(const QString& symbolName, void* owner, SymbolFinder findSymbol, const sMailSettings* defaultMail)
    : name(symbolName), m_findSymbol(std::move(findSymbol)), m_owner(owner)
{
    SetFieldText(soundFile, QStringLiteral("tada.wav"));
    order.amount = 1.0f;
    order.tradeVia = 1;
    mail.port = 25;
    if (defaultMail)
        mail = *defaultMail;
    mail.reserved = 0;
    SetSymbol(symbolName);
}

void CAlert::SetSymbol(const QString& symbolName)
{
    m_symbolName = symbolName;
    m_symbol = m_findSymbol && !symbolName.isEmpty() ? m_findSymbol(symbolName) : nullptr;
    SetFieldText(order.security, symbolName);
}

bool CAlert::Load(QIODevice& file, int version)
{
    // Each field is taken only when it was read whole; the reader goes on after the record
    // whatever happened here.
    char16_t symbol[32];
    if (Get(file, symbol))
        SetSymbol(FieldText(symbol));
    char16_t text[512];
    if (Get(file, text))
        comment = FieldText(text);
    Get(file, condition);
    if (Get(file, text))
        name = FieldText(text);
    char16_t sound[1024];
    // Copied raw, not through FieldText, so units after a terminator survive a load and save.
    if (Get(file, sound))
        std::copy(std::begin(sound), std::end(sound), soundFile);
    Get(file, reserved1);
    Get(file, reserved2);
    Get(file, enabled);
    sMailSettings m;
    if (Get(file, m))
        mail = m;
    // Records before this version lack both fields; reading them would eat into what follows. The
    // order read here also replaces the security that SetSymbol filled in.
    if (version >= kLegacyOrderSinceVersion) {
        Get(file, placeOrder);
        OrderRecord o;
        if (Get(file, o))
            order = o;
    }
    return true;
}

bool CAlert::Save(QIODevice& file) const
{
    char16_t symbol[32];
    SetFieldText(symbol, m_symbolName);
    char16_t commentText[512];
    SetFieldText(commentText, comment);
    char16_t nameText[512];
    SetFieldText(nameText, name);
    sMailSettings m = mail;
    // Blanked in the copy alone: the record gets zeros while the alert keeps its password.
    std::fill(std::begin(m.password), std::end(m.password), u'\0');
    // A short write fails the record: the file it goes into is not one to keep.
    return Put(file, symbol) && Put(file, commentText) && Put(file, condition) && Put(file, nameText) &&
           Put(file, soundFile) && Put(file, reserved1) && Put(file, reserved2) && Put(file, enabled) && Put(file, m) &&
           Put(file, placeOrder) && Put(file, order);
}

} // namespace kh::alerts
