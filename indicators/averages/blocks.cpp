/*
 * Builds the short label of an average from its method and length: type 0 with length 7.9 gives
 * "S: 7".
 */
#include "indicators/averages/blocks.h"

#include "core/kit/helpers.h"

namespace kh::averages {

QString MethodLabel(int type, float length, int methods)
{
    static const char* const kPrefixes[] = {"S: ", "E: ", "Sm: ", "W: ", "LSMA: "};
    // With methods at 4, type 4 gets no prefix.
    QString label = type >= 0 && type < std::min(methods, 5) ? QLatin1String(kPrefixes[type]) : QString();
    if (type == 1)
        return label + FormatNumber(length, 3);
    return label + QString::number(LabelInt(length));
}

} // namespace kh::averages
