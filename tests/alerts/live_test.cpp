// The alerts of the running program: a price alert on a symbol the local quote server serves
// fires when the price passes it, shows its pop-up, plays its sound, mails a local SMTP server,
// comes back after its re-arm interval, and is listed again after a restart; the traffic light
// and the time and sales trade sound follow the served prices.

#include "alerts/alertswindow.h"
#include "alerts/sound.h"
#include "chart/view/chartview.h"
#include "shell/chartwindows.h"
#include "shell/pages/pagecommands.h"
#include "windows/quotes/timesales.h"
#include "windows/quotes/trafficlight.h"
#include "platform/msgbox.h"
#include "platform/toasts.h"
#include "tests/alerts/alerts_shell.h"
#include "tests/shell/mainframe_live.h"
#include "tests/shell/services/smtp_fixture.h"
#include "tests/support/temp_env.h"

#include <gtest/gtest.h>

using namespace kh;
using namespace kh::alerts;

namespace {

CAlertsView* AlertsView(kh::test::LiveFrame& run)
{
    auto* window = dynamic_cast<CAlertsWindow*>(run->AlertsWindow());
    return window ? window->View() : nullptr;
}

} // namespace

TEST(AlertsLive, PriceAlertFiresMailsRearmsAndSurvivesARestart)
{
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ScopedSoundRecorder sounds;
    toast::ToastRecorder toasts;
    kh::test::SmtpServer smtp({});
    ASSERT_NE(smtp.Port(), 0) << smtp.Error().toStdString();
    kh::test::LoggingQuoteServer server({QStringLiteral("--rate"), QStringLiteral("20")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    {
        kh::test::LiveFrame run(QStringLiteral("Alerts"), server.Port());
        ASSERT_TRUE(run.Start());
        CAlertsView* view = AlertsView(run);
        ASSERT_TRUE(view) << "the program links the alerts window";
        auto* window = dynamic_cast<CAlertsWindow*>(run->AlertsWindow());
        CSymbol* eur = run->FindOrCreateSymbol(QStringLiteral("EURUSD"));
        ASSERT_TRUE(eur);
        ASSERT_TRUE(kh::test::WaitFor([&] { return eur->GetDayState().hasQuotes != 0; }, 30000)) << "no quote came";

        auto alert = std::make_unique<CPriceAlert>(window->Services());
        alert->SetSymbol(QStringLiteral("EURUSD"));
        alert->SetName(QStringLiteral("Live"));
        alert->SetComment(QStringLiteral("Served price passed"));
        // Just under the served price: the next quote is above it.
        alert->value = eur->GetDayState().last1 * 0.98f;
        AlertActionContext& actions = alert->Actions();
        actions.Change([&](sActionSettings& s) {
            s.flags = kActionDialog | kActionSound | kActionEMail | kActionAuto;
            s.rearmInterval = 3;
            sMailSettings& mail = s.mail;
            SetFieldText(mail.server, QStringLiteral("127.0.0.1"));
            mail.port = smtp.Port();
            SetFieldText(mail.from, QStringLiteral("alerts@example.com"));
            SetFieldText(mail.to, QStringLiteral("trader@example.com"));
            SetFieldText(mail.subject, QStringLiteral("EURUSD alert"));
        });
        actions.RestartRearm();
        CPriceAlert* live = alert.get();
        view->AddOwnedAlert(std::move(alert));

        ASSERT_TRUE(kh::test::WaitFor([] { return alerts::test::Popups().size() == 1; }, 20000)) << "no pop-up";
        EXPECT_FALSE(live->IsEnabled());
        const QString popup = alerts::test::Popups().front()->text();
        EXPECT_TRUE(popup.startsWith(QStringLiteral("Alert executed\r\n\r\nCurrent price [")));
        EXPECT_TRUE(popup.endsWith(QStringLiteral("\r\n\r\nServed price passed")));
        ASSERT_FALSE(sounds->Calls().empty());
        EXPECT_TRUE(sounds->Calls().front().file.endsWith(QStringLiteral("Sounds/KavelAlert.wav")));
        // The desktop hears of it too, in lines of its own.
        const auto alertToast = [&] {
            for (const toast::ToastCall& t : toasts.Calls())
                if (t.title == QStringLiteral("Kavel Alert Notification"))
                    return t;
            return toast::ToastCall{};
        }();
        EXPECT_EQ(alertToast.text, QString(popup).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        // While it is off, quotes that still pass the level fire nothing.
        const uint32_t count = eur->GetDayState().count;
        ASSERT_TRUE(kh::test::WaitFor([&] { return eur->GetDayState().count >= count + 2 || !live->IsEnabled(); }));
        if (!live->IsEnabled())
            EXPECT_EQ(alerts::test::Popups().size(), 1u);

        // The e-mail reaches the server with the alert's subject and the firing's text.
        ASSERT_TRUE(kh::test::WaitFor([&] { return !smtp.Received().empty(); }, 30000)) << "no e-mail";
        const kh::test::ReceivedMail received = smtp.Received().front();
        EXPECT_EQ(received.rcptTos, QStringList{QStringLiteral("trader@example.com")});
        EXPECT_TRUE(received.content.contains("\r\nSubject: EURUSD alert\r\n")) << received.content.constData();
        EXPECT_TRUE(received.content.contains("\r\n\r\nAlert was executed at ")) << received.content.constData();
        EXPECT_TRUE(received.content.contains("Current price [")) << received.content.constData();
        EXPECT_TRUE(received.content.contains("] is Above than ")) << received.content.constData();
        EXPECT_TRUE(received.content.contains("\r\n\r\nServed price passed")) << received.content.constData();
        ASSERT_TRUE(kh::test::WaitFor([&] { return !boxes.Calls().empty(); }));
        EXPECT_EQ(boxes.Calls().front().text, QStringLiteral("EMail sent successfully"));

        // Three seconds after it fired it is on again, and the next quote fires it again.
        const FILETIME firstRearm = live->Actions().NextRearm();
        ASSERT_TRUE(kh::test::WaitFor([] { return alerts::test::Popups().size() == 2; }, 20000)) << "it did not come back";
        EXPECT_GT(live->Actions().NextRearm(), firstRearm) << "the schedule moved on when it re-armed";
        alerts::test::CloseAllPopups();
        EXPECT_FALSE(sounds->Playing());
        live->Actions().SetFlags(kActionDialog);
        run.Close();
    }
    // The next start lists it again from "KALERTS.DAT".
    kh::test::LiveFrame again(QStringLiteral("Alerts"), server.Port());
    ASSERT_TRUE(again.Start());
    CAlertsView* view = AlertsView(again);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->Model().rowCount(), 1);
    EXPECT_EQ(view->Model().Rows()[0].alert->GetName(), QStringLiteral("Live"));
    EXPECT_EQ(view->Model().Rows()[0].alert->GetSymbolName(), QStringLiteral("EURUSD"));
    again.Close();
    alerts::test::CloseAllPopups();
}

// The traffic light of the running program: a price alert on a chart's main series, marked red,
// lights the row from the served quotes and puts it out when the price no longer passes; the
// row comes back with its page. A time and sales window's trade sound reaches the sound player.
TEST(AlertsLive, TrafficLightFollowsServedQuotesAndTradesSound)
{
    kh::test::TempEnv env;
    MessageBoxRecorder boxes;
    ScopedSoundRecorder sounds;
    kh::test::LoggingQuoteServer server({QStringLiteral("--rate"), QStringLiteral("20")});
    ASSERT_NE(server.Port(), 0) << "kh-quoteserver did not start";
    kh::test::LiveFrame run(QStringLiteral("TrafficLight"), server.Port());
    ASSERT_TRUE(run.Start());
    CTLightFrame* light = run->TrafficLight();
    ASSERT_TRUE(light) << "the frame fills its traffic-light tool window";
    auto* window = dynamic_cast<CAlertsWindow*>(run->AlertsWindow());
    ASSERT_TRUE(window);
    CSymbol* eur = run->FindOrCreateSymbol(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    ASSERT_TRUE(kh::test::WaitFor([&] { return eur->GetDayState().hasQuotes != 0; }, 30000)) << "no quote came";
    CChartView* chart = run->OpenChart(QStringLiteral("EURUSD"), 1);
    ASSERT_TRUE(chart);
    CChartObject* series = chart->GetOnlyMainSeries();
    ASSERT_TRUE(series);

    auto owned = std::make_unique<CPriceAlert>(window->Services());
    owned->SetSymbol(QStringLiteral("EURUSD"));
    owned->SetName(QStringLiteral("Above"));
    owned->Actions().SetFlags(0);
    // Under the served price: the condition holds.
    owned->value = eur->GetDayState().last1 * 0.5f;
    CPriceAlert* alert = owned.get();
    series->AttachAlert(std::move(owned));
    // Red on the alert; a green mark of an alert the series does not have is passed over.
    light->AddRow({series, 0, QStringLiteral("Euro"), {MarkCode(kMarkGreen, 3), MarkCode(kMarkRed, 0)}});
    ASSERT_TRUE(kh::test::WaitFor([&] { return light->Light(0) == kMarkRed; }, 20000)) << "the light did not come on";
    alert->value = eur->GetDayState().last1 * 2;
    ASSERT_TRUE(kh::test::WaitFor([&] { return light->Light(0) == kMarkNone; }, 20000)) << "the light stayed on";

    // The alert goes: its mark with it, the other moves down with the alerts behind it.
    series->RemoveAlert(alert);
    EXPECT_EQ(light->Rows()[0].marks, std::vector<uint32_t>{MarkCode(kMarkGreen, 2)});

    // The page is left and opened again: the row names the reloaded chart's series.
    run->Pages().NewPage();
    EXPECT_TRUE(light->Rows().empty()) << "the new page has no rows";
    run->Pages().OnPageTabClick(0);
    ASSERT_EQ(light->Rows().size(), 1u);
    ASSERT_EQ(run->Charts().Views().size(), 1u);
    EXPECT_EQ(light->Rows()[0].object, run->Charts().Views()[0]->GetOnlyMainSeries());
    EXPECT_EQ(light->Rows()[0].alias, QStringLiteral("Euro"));
    EXPECT_EQ(light->Rows()[0].marks, std::vector<uint32_t>{MarkCode(kMarkGreen, 2)});

    // A trade at or above the threshold plays the window's sound on the process's player.
    CTSalesFrame* sales = OpenTimeSales(*run.frame, QStringLiteral("LKOH"));
    ASSERT_TRUE(sales);
    sales->View().Settings().soundThreshold = 0;
    sales->View().Settings().soundFile = QStringLiteral("/nowhere/trade.wav");
    ASSERT_TRUE(kh::test::WaitFor([&] {
        const auto calls = sounds->Calls();
        return std::any_of(calls.begin(), calls.end(), [](const auto& c) { return c.file == QStringLiteral("/nowhere/trade.wav"); });
    }, 20000)) << "no trade sound";
    EXPECT_TRUE(boxes.Calls().empty());
    run.Close();
}
