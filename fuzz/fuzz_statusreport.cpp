// A classroom's report as the school server reads it, and the page that shows it: what is read
// encodes back within the cap and reads back the same, and no field of it becomes markup.
#include "schoolserver/statuspage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<zv::StatusReport> r = zv::parseStatusReport(body);
    if (!r)
        return 0;
    const QByteArray again = zv::encodeStatusReport(*r);
    if (again.size() > zv::kMaxReportBytes)
        std::abort();
    const std::optional<zv::StatusReport> back = zv::parseStatusReport(again);
    if (!back || !(*back == *r))
        std::abort();
    static const QDateTime now = QDateTime::currentDateTimeUtc();
    static const qsizetype emptyTags = zv::statusPageHtml({}, now).count('<');
    const QByteArray page = zv::statusPageHtml({{*r, QStringLiteral("127.0.0.1"), now}}, now);
    // One row of 14 cells and its line breaks: every other "<" would be the report's own.
    const qsizetype breaks = page.count("<br>");
    if (page.count('<') != emptyTags + 2 + 2 * 14 + breaks)
        std::abort();
    return 0;
}
