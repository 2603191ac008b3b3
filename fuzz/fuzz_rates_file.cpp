// "Defaults/Rates.dft" (a version, then a rates window's record of that version) through the rates
// window that opens with it. A file that reads is saved as the new defaults, which a second window
// reads whole and saves to the same bytes; a damaged file is set aside, the rows read before the
// damage staying in the window (and saving and reading back as any).

#include <cstddef>
#include <cstdint>

#include <QCoreApplication>
#include <QFile>

#include "core/app/appcore.h"
#include "core/tickers/tickerspool.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_support.h"
#include "shell/mainframe.h"
#include "windows/rates/ratesview.h"

using namespace kh;

namespace {

class Host final : public IRatesHost {
public:
    explicit Host(QString folder) : m_folder(std::move(folder)) {}
    CTickerProxyPtr GetTickerProxy(const QString& name) override
    {
        return name.isEmpty() ? nullptr : fuzz::Frame().Core()->Tickers()->SubscribeProxy(name, nullptr);
    }
    QString DataFolder() const override { return m_folder; }
    void* MessageBoxOwner() override { return nullptr; }
    void OpenChartDialog(const QString&) override {}
    void SetTimeSalesSymbol(const QString&) override {}
    void NewPriceAlert(const QString&) override {}
    bool AskTicker(QString&, QString&, bool, QWidget*) override { return false; }

private:
    QString m_folder;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FreshFolder() + u'/';
    const QString path = folder + QStringLiteral("Defaults/Rates.dft");
    fuzz::WriteFile(path, data, size);
    Host host(folder);
    {
        CRatesView view(host);
        QString why;
        const CRatesView::eDefaults read = view.InitDefaultRows(&why);
        fuzz::Check(read != CRatesView::eDefaults::Missing, "a file that is there is read");
        if (read == CRatesView::eDefaults::Damaged) {
            fuzz::Check(!QFile::exists(path), "a damaged file is set aside");
            // The rows read before the damage stay; without any the window is empty.
            if (view.RowCount() == 0)
                return 0;
        }
        fuzz::Check(view.SaveAsDefault(), "what was read is saved");
    }
    const QByteArray first = ReadAll(path);
    CRatesView again(host);
    fuzz::Check(again.InitDefaultRows() == CRatesView::eDefaults::Read, "the saved file reads whole");
    fuzz::Check(again.SaveAsDefault() && ReadAll(path) == first, "a saved file saves again the same");
    QCoreApplication::processEvents();
    return 0;
}
