#pragma once
// The alerts that belong to chart objects: an indicator alert watches one output line of its
// indicator, a tool alert compares a symbol's price with a drawing tool's line, a KAlert watches
// a KPaint fiber's value. Their owner keeps them, saves them after its record and checks them
// after each calculation; indicator alerts and KAlerts are checked on the worker that has just
// calculated the owner, tool alerts on the UI thread.

#include <memory>

#include "alerts/basealert.h"

namespace kh {
class CChartObject;
}

namespace kh::alerts {

class CIndicatorAlert : public CBaseAlert {
public:
    enum Condition : uint32_t {
        kAbove = 0, kBelow = 1, kCrossUp = 2, kCrossDown = 3, kAboveSource = 4, kBelowSource = 5
    };

    CIndicatorAlert(IAlertServices& services, CChartObject* owner);
    CChartObject* Owner() const { return m_owner; }

    int32_t line = -1;         // -1: none chosen yet
    int32_t compareLine = -1;  // -1: against `value`
    float value = 0.0f;
    uint32_t condition = kAbove;

    QString GetName() const override;
    QString GetConditionText() const override;
    QString GetValueText() const override;
    QString GetMessageText() const override;
    int Check(int onlyEnabled) override;
    void DetachFromOwner() override;
    bool Read(QIODevice& file, int version) override;
    bool Write(QIODevice& file) const override;

    // The object the "above/below the source" conditions compare with: the end of the source chain.
    CChartObject* RootSource() const;

private:
    CChartObject* m_owner;
};

class CToolAlert : public CPriceAlert {
public:
    static constexpr int kConditions = 2;  // "Above Value", "Below Value"

    // Binds the symbol of the first object drawn on the tool's price scale.
    CToolAlert(IAlertServices& services, CChartObject* tool);
    CChartObject* Tool() const { return m_tool; }

    uint32_t line = 0;

    // The tool's price at the current time (0 for kinds without a line price).
    float ToolPrice() const;
    QString GetConditionText() const override;
    QString GetMessageText() const override;
    int Check(int onlyEnabled) override;
    void DetachFromOwner() override;
    bool Read(QIODevice& file, int version) override;
    bool Write(QIODevice& file) const override;

private:
    QString ToolPriceText() const;
    CChartObject* m_tool;
};

class CKAlert : public CBaseAlert {
public:
    enum Condition : uint32_t { kTrue = 0, kFalse = 1, kAbove = 2, kBelow = 3, kCrossUp = 4, kCrossDown = 5 };

    CKAlert(IAlertServices& services, CChartObject* fiber);
    CChartObject* Fiber() const { return m_fiber; }

    float value = 0.0f;
    uint32_t condition = kTrue;

    QString GetName() const override;
    QString GetConditionText() const override;
    QString GetValueText() const override;
    QString GetMessageText() const override;
    int Check(int onlyEnabled) override;
    void DetachFromOwner() override;
    bool Read(QIODevice& file, int version) override;
    bool Write(QIODevice& file) const override;

private:
    CChartObject* m_fiber;
};

// The alert kind an object's record holds: a KAlert for a fiber, a tool alert for a drawing
// tool, an indicator alert for the rest; null without an owner.
std::unique_ptr<kh::CBaseAlert> MakeObjectAlert(CChartObject* owner, IAlertServices& services);

// ", 60 min\r\n\r\n", ", Daily\r\n\r\n" … of a period in minutes; empty for other periods.
QString PeriodText(int minutes);

} // namespace kh::alerts
