#pragma once
// What the Momentum and ROC tests share: the identity both kinds show the same way, told by a
// table of the texts that differ.

#include "volatility/familyfixture.h"

namespace kh::test {

struct sRatioIdentity {
    uint32_t typeId;
    const char* kindName;
    const char* name;
    const char* atom;
    const char* scale;
    int digits;
    double level;
    const char* trailValueHex;  // the trailing record's value: the level's height
};

template <class K>
void ExpectRatioIdentity(IChartHost& host, const sRatioIdentity& id)
{
    K k(host);
    EXPECT_EQ(k.GetTypeId(), id.typeId);
    EXPECT_EQ(k.GetKindName(), QString::fromLatin1(id.kindName));
    EXPECT_EQ(k.GetName(), QString::fromLatin1(id.name));
    EXPECT_EQ(GetAtomName(k.GetShortNameAtom()), QString::fromLatin1(id.atom));
    EXPECT_EQ(GetAtomName(k.GetScaleAtom()), QString::fromLatin1(id.scale));
    EXPECT_TRUE(k.HasOwnPane());
    EXPECT_EQ(k.GetDigits(), id.digits);
    EXPECT_EQ(k.GetLabel(), QStringLiteral("10"));
    EXPECT_EQ(k.GetLineCount(), 1);
    EXPECT_EQ(Hex(k.ParamBytes()), QByteArray("00000000" "0a000000"));
    EXPECT_EQ(Hex(k.AppearanceBytes()), QByteArray("01000000"
                                                   "01000000" "f0f0f000" "00000000" "01000000" "0000dc00"
                                                   "00000000" "00000000" "02000000" "01000000" "dcdcdc00") +
                                            id.trailValueHex);
    EXPECT_EQ(k.GetAppearanceSize(93), 48u);
    ASSERT_EQ(k.GetLinkedObjectCount(), 1);
    const auto* level = static_cast<const CLevel*>(k.GetLinkedObject(0).get());
    EXPECT_EQ(level->value, id.level);
    EXPECT_EQ(level->penStyle, 2u);
    EXPECT_EQ(level->lineColor, 0x323232u);
}

} // namespace kh::test
