// The MetaStock export beyond its directory files. First byte even: the rest is a "MSFolder"
// setting (UTF-8), mapped to the export folder: empty, or a clean absolute path, and a relative or
// Windows-style setting stays under the data folder. First byte odd: the rest is a run of series
// (name, period letter, interval, bars) exported in turn into an empty folder; after each export
// a data file the directory lists holds exactly that series' newest bars, and the directory
// names each data file once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include <QDir>
#include <QFile>

#include "fuzz/fuzz_support.h"
#include "windows/metastock/metastock.h"

using namespace kh;

namespace {

constexpr char kData[] = "/fuzz/data/";

void FuzzFolder(const uint8_t* data, size_t size)
{
    const QString setting = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString folder = metastock::ExportFolder(setting, QLatin1String(kData));
    if (folder.isEmpty())
        return;
    fuzz::Check(folder.startsWith(u'/') && !folder.endsWith(u'/') && !folder.contains(QStringLiteral("//")),
                "an export folder is a clean absolute path");
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        fuzz::Check(part != QLatin1String("..") && part != QLatin1String("."), "no step out of a folder");
        for (QChar c : part)
            fuzz::Check(c.unicode() >= 0x20 && c.unicode() != 0x7F, "no control character in the folder");
    }
    const QString trimmed = setting.trimmed();
    if (!trimmed.startsWith(u'/') || trimmed.contains(u'\\'))
        fuzz::Check(folder == QLatin1String(kData).chopped(1) || folder.startsWith(QLatin1String(kData)),
                    "a relative or Windows-style setting stays in the data folder");
}

// The input as a stream of bytes, zeros once it is spent.
struct Stream {
    const uint8_t* p;
    size_t left;
    uint32_t Byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *p++;
    }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

// The directory's entries: file number, and the data file's name.
std::vector<int> ListedFiles(const QString& folder)
{
    QFile f(folder + QStringLiteral("/MASTER"));
    std::vector<int> numbers;
    if (!f.open(QIODevice::ReadOnly))
        return numbers;
    const QByteArray bytes = f.readAll();
    for (qsizetype at = metastock::kMasterHeader; at + metastock::kMasterRecord <= bytes.size();
         at += metastock::kMasterRecord)
        numbers.push_back(uint8_t(bytes[at]));
    return numbers;
}

// The data file as the export writes it: a header record whose second 16-bit word is the number
// of records + 1, then the bars.
QByteArray DataFile(const metastock::sSeriesExport& s)
{
    const int fields = s.Fields();
    const int bars = std::min(s.Bars(), metastock::kMaxBars);
    QByteArray out(fields * 4, '\0');
    const uint16_t records = uint16_t(bars + 1);
    std::memcpy(out.data() + 2, &records, 2);
    for (size_t i = size_t(s.Bars() - bars) * size_t(fields); i < size_t(s.Bars()) * size_t(fields); ++i)
        out.append(reinterpret_cast<const char*>(&s.words[i]), 4);
    return out;
}

void FuzzExport(const uint8_t* data, size_t size)
{
    const QString folder = fuzz::FreshFolder();
    CMsManager ms;
    ms.SetFolder(QStringLiteral("ms"), folder);
    ms.SetEnabled(true);
    const QString out = ms.Folder();
    fuzz::Check(!out.isEmpty(), "the folder of a plain setting");
    Stream in{data, size};
    for (int n = 0; n < 8 && in.left > 0; ++n) {
        metastock::sSeriesExport s;
        QByteArray name;
        for (uint32_t len = in.Byte() % 40; len > 0; --len)
            name += char(in.Byte());
        s.name = QString::fromLatin1(name);
        static const char kLetters[] = {'I', 'D', 'W', 'M'};
        s.letter = kLetters[in.Byte() % 4];
        const uint32_t interval = in.Byte();
        s.interval = s.letter == 'I' ? uint8_t(1 + interval % 60) : 0;
        const uint32_t bars = in.Byte() % 20;
        for (uint32_t w = 0; w < bars * uint32_t(s.Fields()); ++w)
            s.words.push_back(in.Word());
        const int before = ms.EntryCount();
        const bool exported = ms.ExportSeries(s);
        fuzz::Check(ms.EntryCount() <= before + 1, "an export adds one entry at most");
        if (!exported)
            continue;
        const std::vector<int> listed = ListedFiles(out);
        fuzz::Check(int(listed.size()) == ms.EntryCount(), "the directory lists the manager's entries");
        fuzz::Check(std::set<int>(listed.begin(), listed.end()).size() == listed.size(),
                    "the directory names each data file once");
        const QByteArray expected = DataFile(s);
        bool found = false;
        for (int number : listed) {
            QFile f(out + QStringLiteral("/F%1.DAT").arg(number));
            found = found || (f.open(QIODevice::ReadOnly) && f.readAll() == expected);
        }
        fuzz::Check(found, "a data file of the directory holds the series just exported");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        FuzzFolder(data + 1, size - 1);
    else
        FuzzExport(data + 1, size - 1);
    return 0;
}
