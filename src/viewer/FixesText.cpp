/*
 * Writes the fixes in the order of the series, whether accepted or not; the seven decimals of a
 * degree resolve about a centimetre of latitude on the ground.
 */
#include "FixesText.h"

#include "AxisTicks.h"
#include "RecordingSeries.h"

namespace kelsit::viewer {

QString FixesAsText(const RecordingSeries& series) {
    QString text = QStringLiteral("Time (UTC)\tLatitude (deg)\tLongitude (deg)\tDistance (m)\n");
    for (const TrackFix& fix : series.fixes)
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(FormatUtcTime(LoggerTimeToUnixSeconds(fix.time)))
                    .arg(fix.Latitude(), 0, 'f', 7)
                    .arg(fix.Longitude(), 0, 'f', 7)
                    .arg(fix.distance, 0, 'f', 1);
    return text;
}

} // namespace kelsit::viewer
