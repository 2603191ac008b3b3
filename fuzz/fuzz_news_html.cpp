// The news sanitiser on any body: nothing that runs or embeds comes out, every '<' left opens an
// element, links lead only to the web or to mail, and the work stays in step with the body
// (libFuzzer's time limit catches a body that takes long).

#include <cstddef>
#include <cstdint>

#include <QRegularExpression>
#include <QString>

#include "core/news/newspage.h"
#include "fuzz/fuzz_support.h"

using namespace kh;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bodies come as ANSI text of at most 16,384 characters; Latin-1 gives every byte a character.
    const QString body = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString lower = news::SanitizeHtml(body).toLower();
    for (const char* active : {"<script", "<iframe", "<object", "<embed", "<style", "<svg", "<math", "<meta",
                               "<base", "<form", "<applet", "<frameset", "<!--"})
        fuzz::Check(!lower.contains(QLatin1String(active)), active);
    // Every '<' left opens or closes an element and ends; inside, no attribute that runs script
    // or styles, and links lead to the web or to mail.
    static const QRegularExpression kAttribute(QStringLiteral("\\s([^\\s=/>]+)(=\"([^\"]*)\")?"));
    for (qsizetype i = lower.indexOf(u'<'); i >= 0; i = lower.indexOf(u'<', i + 1)) {
        qsizetype j = i + 1;
        if (j < lower.size() && lower[j] == u'/')
            ++j;
        fuzz::Check(j < lower.size() && lower[j] >= u'a' && lower[j] <= u'z', "a '<' left opens an element");
        const qsizetype end = lower.indexOf(u'>', i);
        fuzz::Check(end > i, "every tag ends");
        const QString tag = lower.mid(i, end - i);
        for (auto it = kAttribute.globalMatch(tag); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1), value = m.captured(3);
            fuzz::Check(!name.startsWith(u"on") && name != u"style", "no event handler or style attribute");
            if (name == u"href" || name == u"src")
                fuzz::Check(value.startsWith(u"http://") || value.startsWith(u"https://") || value.startsWith(u"mailto:"),
                            "links lead to the web or to mail");
        }
        i = end;
    }
    return 0;
}
