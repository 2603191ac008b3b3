// Kinds that register themselves and that nothing else refers to: the factory test finds them
// only when the link kept their object file.

#include "chart/model/kinds.h"
#include "fakes.h"

namespace kh::test {
namespace {

class CLinkedMoving : public FakeObject {
public:
    explicit CLinkedMoving(IChartHost& host) : FakeObject(host, nullptr) { SetKind(2, QStringLiteral("Moving Average")); }
};

// Registered under an id the program has no kind for: its registration alone makes it reachable.
class CLinkedGap : public FakeObject {
public:
    explicit CLinkedGap(IChartHost& host) : FakeObject(host, nullptr) { SetKind(22, QStringLiteral("Gap")); }
};

class CLinkedTrend : public FakeTool {
public:
    explicit CLinkedTrend(IChartHost& host) : FakeTool(host, nullptr) { SetKind(1, QStringLiteral("Trend")); }
};

} // namespace
} // namespace kh::test

KH_CHART_OBJECT_KIND(kh::test::CLinkedMoving, 2);
KH_CHART_OBJECT_KIND(kh::test::CLinkedGap, 22);
KH_TOOL_KIND(kh::test::CLinkedTrend, 1);
