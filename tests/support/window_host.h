#pragma once
// The main frame's services to the quote and news windows, for their tests: an MDI area of its
// own, times in Berlin, and recorded dialogs (the ticker and symbol choosers answer from a queue).

#include <deque>

#include <QMdiArea>
#include <QTimeZone>

#include "windows/kit/pagewindows.h"

namespace kh::test {

class TestWindowHost final : public IWindowHost {
public:
    explicit TestWindowHost(CAppCore* core, QString folder) : m_core(core), m_folder(std::move(folder)) {}
    CAppCore* Core() const override { return m_core; }
    QString DataFolder() const override { return m_folder; }
    QMdiArea* MdiClient() const override { return const_cast<QMdiArea*>(&mdi); }
    LocalTimeZone TimeZone() const override { return LocalTimeZone(QTimeZone("Europe/Berlin")); }
    void OpenChartDialog(const QString& symbol) override { charts << symbol; }
    bool SelectSymbol(QString& symbol, QWidget*) override { return Answer(symbol); }
    bool ChooseTicker(QString& symbol, QWidget*) override { return Answer(symbol); }
    void PlaySound(const QString& file) override { sounds << file; }

    QMdiArea mdi;
    QStringList charts;
    QStringList sounds;
    // The next answers of the choosers; none left: cancelled.
    std::deque<QString> answers;

private:
    bool Answer(QString& symbol)
    {
        if (answers.empty())
            return false;
        symbol = answers.front();
        answers.pop_front();
        return true;
    }
    CAppCore* m_core;
    QString m_folder;
};

} // namespace kh::test
