#include "windows/quotes/timesales.h"

#include <iterator>
#include <limits>
#include <optional>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include "chart/model/gdi.h"
#include "core/app/appcore.h"
#include "core/feed/feedrecords.h"
#include "core/kit/helpers.h"
#include "core/symbols/symbol.h"
#include "resources/quotewindows.h"
#include "resources/resource.h"
#include "resources/resources.h"
#include "ui/numberfield.h"
#include "ui/swatch.h"
#include "windows/quotes/portfoliostore.h"
#include "windows/windowkinds.h"

namespace kh {

namespace {

constexpr int kHeader = 94;
constexpr int kFlagsRole = Qt::UserRole;
constexpr COLORREF kHeaderBackground = MakeColorRef(239, 239, 235);
constexpr qint64 kView = 112;
constexpr qint64 kSound = 4 + 2048;
QString WindowText(uint32_t label)
{
    return res::String(res::DialogText(res::IDR_TIME_SALES, res::IDC_LABEL + label));
}
QString SetupText(uint32_t control)
{
    return res::String(res::DialogText(res::IDD_TIME_SALES_SETTINGS, control));
}

} // namespace

// ---------------------------------------------------------------- the view

CTSalesView::CTSalesView(IWindowHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("TSalesView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("1521"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({WindowText(res::kTsTime), WindowText(res::kTsLast), WindowText(res::kTsVolume)});
    m_list->setColumnWidth(0, 75);
    m_list->setColumnWidth(1, 70);
    m_list->setColumnWidth(2, 65);
    m_list->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_list->header()->setStretchLastSection(false);
    m_list->setFont(MakeGdiFont(QStringLiteral("Arial"), 15));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ContextMenu(m_list->viewport()->mapToGlobal(at)); });
    if (CAppCore* core = m_host.Core())
        core->AddMarketListener(this);
}

CTSalesView::~CTSalesView()
{
    if (CAppCore* core = m_host.Core())
        core->RemoveMarketListener(this);
}

void CTSalesView::SetSymbol(const QString& name)
{
    CAppCore* core = m_host.Core();
    m_symbol = name.isEmpty() || !core ? nullptr : core->FindOrCreateSymbol(name);
    m_list->clear();
    update();
}

void CTSalesView::ReplaceSymbol(const QString& oldName, const QString& newName)
{
    if (m_symbol && m_symbol->GetName() == oldName)
        SetSymbol(newName);
}

int CTSalesView::AddQuoteRow(uint32_t symbolId, float, uint32_t size, FILETIME time)
{
    return AddRow(false, symbolId, size, time);
}

int CTSalesView::AddTradeRow(uint32_t symbolId, float, uint32_t size, FILETIME time)
{
    return AddRow(true, symbolId, size, time);
}

int CTSalesView::AddRow(bool trade, uint32_t symbolId, uint32_t size, FILETIME time)
{
    if (!m_symbol || m_symbol->GetId() != symbolId)
        return 0;
    const uint32_t volume = size & ~kTradeSideFlag;
    if (int64_t(volume) < int64_t(m_settings.filterVolume)) {
        update();
        return 0;
    }
    if (trade && m_settings.playSound && int64_t(volume) >= int64_t(m_settings.soundThreshold))
        m_host.PlaySound(m_settings.soundFile);
    const SYSTEMTIME t = FileTimeToSystemTime(m_host.TimeZone().UtcToLocal(time));
    uint32_t flags = trade ? ((size & kTradeSideFlag) ? kRowDown : kRowUp)
                           : (m_symbol->GetFirstDirection() == 2 ? kRowDown : kRowUp);
    const uint32_t minute = uint32_t(t.wHour) * 60 + t.wMinute;
    if (minute != m_lastMinute) {
        m_lastMinute = minute;
        m_oddMinute = !m_oddMinute;
    }
    if (m_oddMinute)
        flags |= kRowOddMinute;
    if (m_symbol->IsNewHighOrLow())
        flags |= kRowNewHighLow;
    const QString price = trade ? m_symbol->GetMidText()
                                : m_symbol->GetBidText() + QStringLiteral(" / ") + m_symbol->GetAskText();
    auto* item = new QTreeWidgetItem({QString::asprintf("%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond), price,
                                      QString::number(volume)});
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kFlagsRole, flags);
    m_list->insertTopLevelItem(0, item);
    ColourRow(0);
    while (m_list->topLevelItemCount() > 0 && m_list->topLevelItemCount() >= m_settings.maxRows)
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
    update();
    return 1;
}

void CTSalesView::ColourRow(int index)
{
    QTreeWidgetItem* item = m_list->topLevelItem(index);
    if (!item)
        return;
    const uint32_t flags = item->data(0, kFlagsRole).toUInt();
    const auto& c = m_settings.colours;
    const QColor background = ToQColor((flags & kRowOddMinute) ? c[0] : c[1]);
    const uint32_t direction = flags & 3;
    QColor text = m_list->palette().color(QPalette::Text);
    if (direction == kRowUp)
        text = ToQColor((flags & kRowNewHighLow) ? c[4] : c[2]);
    else if (direction == kRowDown)
        text = ToQColor((flags & kRowNewHighLow) ? c[5] : c[3]);
    for (int col = 0; col < 3; ++col) {
        item->setBackground(col, background);
        item->setForeground(col, text);
    }
}

void CTSalesView::ApplySettings()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        ColourRow(i);
    update();
}

void CTSalesView::SetCaptionShown(bool shown)
{
    m_caption = shown;
    Q_EMIT CaptionChanged(shown);
}

bool CTSalesView::OnSymbolQuote(CSymbol& symbol, const sQuoteRecord& quote, bool)
{
    return AddQuoteRow(symbol.GetId(), quote.bid, 1, quote.time) != 0;
}

bool CTSalesView::OnSymbolTrade(CSymbol& symbol, const sTradeRecord& trade, bool, bool)
{
    return AddTradeRow(symbol.GetId(), trade.price, trade.volume, trade.time) != 0;
}

void CTSalesView::OnSymbolTotals(CSymbol& symbol, bool)
{
    if (&symbol == m_symbol)
        update(0, 0, width(), kHeader);
}

void CTSalesView::OnCommand(uint32_t command)
{
    switch (command) {
    case kOpenChart:
        if (m_symbol)
            m_host.OpenChartDialog(m_symbol->GetName());
        break;
    case kHideCaption: SetCaptionShown(!m_caption); break;
    case kChangeSymbol: {
        QString ticker = m_symbol ? m_symbol->GetName() : QString();
        if (m_host.ChooseTicker(ticker, this))
            SetSymbol(ticker);
        break;
    }
    case kSettings: {
        sTSalesSettings copy = m_settings;
        if (CTSalesSetupDlg(copy, this).exec() == QDialog::Accepted) {
            m_settings = copy;
            ApplySettings();
        }
        break;
    }
    default: break;
    }
}

void CTSalesView::ContextMenu(QPoint global)
{
    QMenu menu(this);
    FillContextMenu(menu, res::IDR_TIME_SALES, {{kOpenChart}, {kHideCaption}, {}, {kChangeSymbol}, {kSettings}},
                    [this](uint32_t id) { OnCommand(id); });
    menu.exec(global);
}

void CTSalesView::resizeEvent(QResizeEvent*) { m_list->setGeometry(0, kHeader, width(), std::max(0, height() - kHeader)); }

QImage CTSalesView::PaintHeader() const
{
    QImage image(std::max(1, width()), kHeader, QImage::Format_RGB32);
    QPainter painter(&image);
    Gdi dc(painter);
    const int right = image.width();
    dc.FillSolidRect({0, 0, right, kHeader}, kHeaderBackground);
    dc.SetBkMode(BkTransparent);
    const QFont arial = MakeGdiFont(QStringLiteral("Arial"), 15);
    const QFont title = MakeGdiFont(QStringLiteral("Segoe UI"), 15, 700);
    const QFont large = MakeGdiFont(QStringLiteral("Niagara Solid Regular"), 22, 700);
    dc.SelectFont(title);
    if (!m_symbol) {
        dc.TextOut(5, 5, WindowText(res::kTsNoSymbol));
    } else {
        dc.TextOut(5, 5, m_symbol->GetName() + QStringLiteral(" - ") + m_symbol->GetDescription());
        dc.SelectFont(arial);
        dc.SetTextColor(0);
        dc.TextOut(5, 20, WindowText(res::kTsLastLabel));
        QString last = m_symbol->GetMidText();
        if (const QString change = m_symbol->GetChangePercentText(); !change.isEmpty())
            last += QStringLiteral(" / ") + change + QStringLiteral(" %");
        dc.SetTextColor(m_symbol->GetChangePercent() < 0 ? MakeColorRef(180, 0, 0) : MakeColorRef(0, 150, 0));
        dc.TextOut(55, 20, last);
        dc.SetTextColor(0);
        dc.TextOut(5, 35, WindowText(res::kTsVolLabel));
        QString count = m_symbol->GetCountText();
        if (m_settings.filterVolume != 0)
            count += QString::asprintf("   [%d]", m_settings.filterVolume);
        dc.TextOut(55, 35, count);
        dc.SelectPen(GdiPen::Solid(0));
        dc.SelectBrush(GdiBrush::Solid(MakeColorRef(255, 230, 230)));
        dc.Rectangle(0, 50, right / 2, kHeader);
        dc.SelectBrush(GdiBrush::Solid(MakeColorRef(230, 255, 230)));
        dc.Rectangle(right / 2, 50, right, kHeader);
        const sTotalRecord bid = m_symbol->GetBidSideRecord(), ask = m_symbol->GetAskSideRecord();
        const int decimals = int(m_symbol->GetDecimals());
        dc.SetTextAlign(TaCenter | TaTop);
        const bool counts = bid.size != 0 || ask.size != 0;
        const std::pair<int, sTotalRecord> sides[] = {{right / 4, bid}, {right * 3 / 4, ask}};
        for (const auto& [x, side] : sides) {
            if (counts) {
                dc.SelectFont(arial);
                dc.SetTextColor(0);
                dc.TextOut(x, 52, FormatNumber(side.price, decimals));
                dc.TextOut(x, 65, FormatNumber(float(side.size), 0));
                dc.TextOut(x, 78, FormatNumber(float(side.lastSize), 0));
            } else {
                dc.SelectFont(large);
                dc.SetTextColor(MakeColorRef(40, 48, 51));
                dc.TextOut(x, 60, FormatNumber(side.price, decimals));
            }
        }
        dc.SetTextAlign(TaLeft | TaTop);
    }
    // The "change symbol" mark at the top right.
    dc.SelectPen(GdiPen::Solid(MakeColorRef(80, 80, 80)));
    dc.SelectBrush(GdiBrush::Solid(MakeColorRef(250, 250, 250)));
    dc.Rectangle(right - 22, 4, right - 6, 19);
    dc.Line(right - 18, 9, right - 10, 9);
    dc.Line(right - 18, 13, right - 10, 13);
    return image;
}

void CTSalesView::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(0, 0, PaintHeader());
}

void CTSalesView::mousePressEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton && at.x() >= width() - 24 && at.y() >= 4 && at.y() < 19)
        OnCommand(kChangeSymbol);
    else if (e->button() == Qt::RightButton)
        ContextMenu(e->globalPosition().toPoint());
}

void CTSalesView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnCommand(kOpenChart);
}

// ---------------------------------------------------------------- settings dialog

CTSalesSetupDlg::CTSalesSetupDlg(sTSalesSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_copy(settings)
{
    setObjectName(QStringLiteral("452"));
    setWindowTitle(SetupText(0));
    auto* grid = new QGridLayout(this);
    // Odd minutes, even minutes, buy, sell, new high, new low.
    const int swatches[] = {1007, 1008, 1009, 1010, 1525, 1526};
    for (int i = 0; i < 6; ++i) {
        auto* swatch = new CColourSwatch(swatches[i], m_copy.colours[size_t(i)], this);
        connect(swatch, &CColourSwatch::colourChanged, this, [this, i](COLORREF c) { m_copy.colours[size_t(i)] = c; });
        grid->addWidget(swatch, i / 2, (i % 2) * 2);
        grid->addWidget(new QLabel(SetupText(res::IDC_LABEL + uint32_t(i)), this), i / 2,
                        (i % 2) * 2 + 1);
    }
    auto number = [this](int id, int value) {
        auto* e = new QLineEdit(QString::number(value), this);
        e->setObjectName(QString::number(id));
        e->setValidator(WholeNumberValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), e));
        return e;
    };
    auto* form = new QFormLayout;
    form->addRow(SetupText(res::IDC_LABEL + 6), number(1523, m_copy.filterVolume));
    form->addRow(SetupText(res::IDC_LABEL + 7), number(1524, m_copy.maxRows));
    auto* play = new QCheckBox(SetupText(1587), this);
    play->setObjectName(QStringLiteral("1587"));
    play->setChecked(m_copy.playSound);
    form->addRow(play, number(1276, m_copy.soundThreshold));
    auto* file = new QLineEdit(m_copy.soundFile, this);
    file->setObjectName(QStringLiteral("1589"));
    file->setReadOnly(true);
    auto* change = new QPushButton(SetupText(1047), this);
    change->setObjectName(QStringLiteral("1047"));
    form->addRow(file, change);
    connect(change, &QPushButton::clicked, this, [this, file] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), m_copy.soundFile,
                                                          SetupText(res::IDC_LABEL + 8) +
                                                              QStringLiteral(" (*.wav)"),
                                                          nullptr,
                                                          QFileDialog::ReadOnly);
        if (!path.isEmpty()) {
            m_copy.soundFile = path.left(1023);
            file->setText(m_copy.soundFile);
        }
    });
    grid->addLayout(form, 3, 0, 1, 4);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    grid->addWidget(buttons, 4, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CTSalesSetupDlg::accept()
{
    const struct {
        const char* id;
        uint32_t label;
        int32_t& out;
    } fields[] = {{"1523", res::IDC_LABEL + 6, m_copy.filterVolume},
                  {"1524", res::IDC_LABEL + 7, m_copy.maxRows},
                  {"1276", 1587, m_copy.soundThreshold}};
    std::optional<int32_t> values[std::size(fields)];
    for (size_t i = 0; i < std::size(fields); ++i) {
        auto* e = findChild<QLineEdit*>(QString::fromLatin1(fields[i].id));
        if (!e)
            continue;
        values[i] = ReadInt(e);
        if (!values[i]) {
            RefuseField(this, e, WholeNumberMessage(SetupText(fields[i].label)));
            return;
        }
    }
    for (size_t i = 0; i < std::size(fields); ++i)
        if (values[i])
            fields[i].out = *values[i];
    if (auto* play = findChild<QCheckBox*>(QStringLiteral("1587")))
        m_copy.playSound = play->isChecked();
    m_settings = m_copy;
    QDialog::accept();
}

// ---------------------------------------------------------------- the frame

CTSalesFrame::CTSalesFrame(IWindowHost& host, QWidget* parent) : QMdiSubWindow(parent), m_view(new CTSalesView(host, this))
{
    setObjectName(QStringLiteral("TSalesFrame"));
    setWidget(m_view);
    setWindowTitle(WindowText(res::kTsTitle));
    connect(m_view, &CTSalesView::CaptionChanged, this, [this](bool shown) { ApplyCaption(*this, shown); });
}

bool CTSalesFrame::ReadState(QIODevice& file, uint32_t version)
{
    char16_t name[32];
    sTSalesSettings s = m_view->Settings();
    uint32_t caption = 1;
    std::array<uint32_t, 3> widths{};
    // The record is read whole before anything is applied.
    if (file.bytesAvailable() < kRecordPlacement + kView + (version >= 86 ? kSound : 0))
        return false;
    if (!m_placement.Read(file, *this) || !rec::Get(file, name) || !rec::Get(file, s.filterVolume) ||
        !rec::Get(file, s.maxRows) || !rec::Get(file, s.colours) || !rec::Get(file, caption) || !rec::Get(file, widths))
        return false;
    if (version >= 86) {
        char16_t sound[1024];
        if (!rec::Get(file, s.soundThreshold) || !rec::Get(file, sound))
            return false;
        s.soundFile = FixedText(sound, 1024);
    }
    // The play switch is not stored: a window read from a page plays.
    s.playSound = true;
    m_view->Settings() = s;
    m_view->SetSymbol(FixedText(name, 32));
    if ((caption != 0) != m_view->CaptionShown())
        m_view->SetCaptionShown(caption != 0);
    for (int i = 0; i < 3; ++i)
        m_view->List()->setColumnWidth(i, int(widths[size_t(i)] & 0xFFFF));
    m_view->ApplySettings();
    return true;
}

bool CTSalesFrame::WriteState(QIODevice& file) const
{
    char16_t name[32];
    SetFixedText(name, 32, m_view->Symbol() ? m_view->Symbol()->GetName() : QString());
    char16_t sound[1024];
    const sTSalesSettings& s = m_view->Settings();
    SetFixedText(sound, 1024, s.soundFile);
    std::array<uint32_t, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[size_t(i)] = uint32_t(m_view->List()->header()->sectionSize(i));
    return m_placement.Write(file, *this) && rec::Put(file, name) && rec::Put(file, s.filterVolume) &&
           rec::Put(file, s.maxRows) && rec::Put(file, s.colours) &&
           rec::Put(file, uint32_t(m_view->CaptionShown() ? 1 : 0)) && rec::Put(file, widths) &&
           rec::Put(file, s.soundThreshold) && rec::Put(file, sound);
}

CTSalesFrame* OpenTimeSales(IWindowHost& host, const QString& symbol)
{
    if (!host.MdiClient())
        return nullptr;
    auto* frame = new CTSalesFrame(host);
    AddPageWindow(host.MdiClient(), frame);
    frame->setGeometry(50, 50, 250, 300);
    frame->View().SetSymbol(symbol);
    return frame;
}

namespace {

bool ReadTimeSalesRecord(QIODevice& f, uint32_t version)
{
    return SkipRecordBytes(f, kRecordPlacement + kView + (version >= 86 ? kSound : 0));
}

bool LoadTimeSales(IWindowHost& host, QIODevice& f, uint32_t version)
{
    return LoadPageRecord<CTSalesFrame>(host, f, version, [](CTSalesFrame&) {});
}

sWindowKind TimeSalesKind()
{
    sWindowKind k;
    k.name = QStringLiteral("time & sales");
    k.command = 32988;
    k.section = kTimeSalesSection;
    k.readRecord = ReadTimeSalesRecord;
    k.openIn = [](IWindowHost& host) {
        // The command opens one on the active chart's symbol's choice.
        QString symbol;
        if (host.ChooseTicker(symbol, host.MdiClient()))
            OpenTimeSales(host, symbol);
    };
    k.loadRecord = LoadTimeSales;
    return k;
}

} // namespace

} // namespace kh

KH_WINDOW_KIND(kh::TimeSalesKind());
