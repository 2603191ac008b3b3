#pragma once
// Exact-size transfers of the alerts' records: a short transfer fails the record.

#include <QIODevice>
#include <QString>

#include "chart/model/chartio.h"
#include "shell/services/records.h"

namespace kh::alerts::io {

using chartio::Get;
using chartio::Put;

// A fixed-width text field of N characters.
template <size_t N>
bool GetText(QIODevice& file, QString& text)
{
    char16_t field[N];
    if (!Get(file, field))
        return false;
    text = FieldText(field);
    return true;
}

template <size_t N>
bool PutText(QIODevice& file, const QString& text)
{
    char16_t field[N];
    SetFieldText(field, text);
    return Put(file, field);
}

} // namespace kh::alerts::io
