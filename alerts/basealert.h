#pragma once
// The alerts of the alerts window and the base every alert kind shares: name, comment, the
// enabled flag and the action block, one stored record layout and one way of firing. The chart
// model knows alerts by the small interface it stores and checks (kh::CBaseAlert); this is the
// whole alert.

#include <atomic>
#include <cstdint>

#include <QString>

#include "alerts/actioncontext.h"
#include "chart/model/objectparts.h"
#include "platform/filetime.h"

namespace kh {
class CSymbol;
}

namespace kh::alerts {

enum AlertKind : uint32_t { kNoKind = 0, kPriceAlert = 1, kIndicatorAlert = 2, kToolAlert = 3, kKAlert = 4, kTimeAlert = 5 };

inline constexpr int kNameChars = 512;
inline constexpr int kCommentChars = 1024;

class CBaseAlert : public kh::CBaseAlert {
public:
    CBaseAlert(IAlertServices& services, uint32_t kind);

    uint32_t Kind() const { return m_kind; }
    bool IsEnabled() const { return m_enabled.load() != 0; }
    void SetEnabled(bool on) { m_enabled.store(on ? 1 : 0); }
    QString GetComment() const { return m_comment; }
    void SetName(const QString& name) { m_name = name.left(kNameChars - 1); }
    void SetComment(const QString& comment) { m_comment = comment.left(kCommentChars - 1); }
    AlertActionContext& Actions() { return m_actions; }
    IAlertServices& Services() const { return m_services; }
    const AlertActionContext& Actions() const { return m_actions; }

    QString GetName() const override { return m_name; }
    QString GetConditionText() const override = 0;
    virtual QString GetValueText() const = 0;
    virtual QString GetMessageText() const = 0;
    // The symbol the alert watches (price and tool alerts); empty for the other kinds.
    virtual QString GetSymbolName() const { return {}; }
    // The owner removes and deletes the alert (indicator, tool and KAlert alerts).
    virtual void DetachFromOwner() {}

    // kh::CBaseAlert
    bool EditSettings() override;
    void Fire() final;
    bool Read(QIODevice& file, int version) override;
    bool Write(QIODevice& file) const override;
    QString SwitchOffOutsideActions() override;

    // Switches the alert on or off; off also ends a repeating time alert's coming back.
    virtual void ToggleEnabled();
    QString GetActionsText() const { return m_actions.GetActionsText(); }
    int EditActions() { return m_services.ShowActionSheet(m_actions); }
    // A disabled alert whose automatic re-arm is due comes back.
    void TryRearm(FILETIME now);

protected:
    // A value read from a record that is not a finite number: it becomes 0 and the alert is
    // switched off for good (no automatic re-arm), so that it fires on nothing it was not set
    // for; the load's notes say so.
    void TakeLoadedValue(float& value);
    // The enabled word the record keeps: the flag as it stands, or as read.
    virtual uint32_t StoredEnabled() const { return m_enabled.load(); }
    // The base and action records alone. A kind named by a field read after them (the symbol)
    // reads them with this and takes the lots once its name is known, so the load's note names it.
    bool ReadFields(QIODevice& file, int version);
    // An order amount read with a fraction of a lot becomes the whole lots that were ordered.
    void TakeLoadedLots();

    IAlertServices& m_services;

private:
    // Who a load note names: the alert's name, or "Alert".
    QString NoteName() const;

    AlertActionContext m_actions;
    QString m_name;
    QString m_comment;
    std::atomic<uint32_t> m_enabled{1};
    const uint32_t m_kind;
};

class CPriceAlert : public CBaseAlert {
public:
    enum Condition : uint32_t { kAbove = 0, kBelow = 1 };
    static constexpr int kSymbolChars = 32;

    explicit CPriceAlert(IAlertServices& services);

    void SetSymbol(const QString& name);
    QString GetSymbolName() const override { return m_symbolName; }
    CSymbol* Symbol() const { return m_symbol; }
    QString GetPriceText() const;

    float value = 0.0f;
    uint32_t condition = kAbove;

    QString GetName() const override;
    QString GetConditionText() const override;
    QString GetValueText() const override;
    QString GetMessageText() const override;
    int Check(int onlyEnabled) override;
    bool Read(QIODevice& file, int version) override;
    bool Write(QIODevice& file) const override;

protected:
    // Kinds that watch a symbol too (tool alerts).
    CPriceAlert(IAlertServices& services, uint32_t kind);
    // The symbol's latest first price; 0 before its first quote or without a symbol.
    float CurrentPrice() const;

private:
    CSymbol* m_symbol = nullptr;
    QString m_symbolName;
};

class CTimeAlert : public CBaseAlert {
public:
    enum Repeat : uint32_t { kNoRepeat = 0, kWorkDays = 1, kEachDay = 2, kEachWeek = 3, kEachMonth = 4 };

    explicit CTimeAlert(IAlertServices& services);

    void SetTargetTime(FILETIME utc);
    FILETIME TargetTime() const { return m_target; }
    // The trader armed the alert at `since` (its dialog opened then): while it is enabled, a
    // target from then on fires at the next check, even one that passed while the dialog was
    // open; a target before `since` stays missed.
    void ArmFrom(FILETIME since);
    const SYSTEMTIME& TargetLocal() const { return m_targetLocal; }
    // The local day (yyyymmdd) a repeating alert last fired for; 0: none since its time was set.
    // The record keeps it in its action block's owner word, so a restart in the hour the clocks
    // repeat does not fire it again.
    uint32_t FiredDay() const { return Actions().OwnerWord(); }

    uint32_t repeat = kNoRepeat;

    QString GetName() const override;
    QString GetConditionText() const override;
    QString GetValueText() const override { return QStringLiteral("- Time -"); }
    QString GetMessageText() const override;
    int Check(int onlyEnabled) override;
    void ToggleEnabled() override;
    bool Read(QIODevice& file, int version) override;
    bool Write(QIODevice& file) const override;

protected:
    // A repeating alert that fired is still armed: it comes back at the next check, and so it
    // is stored.
    uint32_t StoredEnabled() const override;

private:
    SYSTEMTIME Local(FILETIME utc) const;
    // The repeat mode's day test on a local day.
    bool IsRepeatDay(const SYSTEMTIME& day) const;
    FILETIME m_target;
    FILETIME m_previousCheck;
    FILETIME m_lastCheck;
    SYSTEMTIME m_targetLocal;
    bool m_firedByRepeat = false;
};

} // namespace kh::alerts
