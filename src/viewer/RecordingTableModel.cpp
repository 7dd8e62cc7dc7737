/*
 * Answers Qt's item queries for the recordings list from a flat vector of entries, giving texts
 * for display and raw values for sorting under a role of their own. Rows change through
 * SetEntries, which resets the model, and AddEntry, which touches a single row. Both end by
 * rebuilding the sorted list of station series, from which SeriesGroup derives the tint of a row.
 * The path identifies a recording: both ways in replace an entry whose path is already listed.
 */
#include "RecordingTableModel.h"

#include "RecordingSeries.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace kelsit::viewer {
namespace {

QString StartText(const RecordingEntry& entry, bool utc) {
    if (!entry.start)
        return {};
    const auto ms = static_cast<qint64>(LoggerTimeToUnixSeconds(*entry.start) * 1000.0);
    const QDateTime time = utc ? QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
                               : QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Shows the two largest fitting units and cuts the rest off, without rounding: 3,725,000 ms is 62
// min 5 s, so it reads "1 h 2 min". Hours run on to 47, so 25 hours stay "25 h 0 min" and 49 hours
// become "2 d 1 h".
QString FormatDuration(std::uint64_t milliseconds) {
    const std::uint64_t seconds = milliseconds / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const std::uint64_t minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min %2 s").arg(minutes).arg(seconds % 60);
    const std::uint64_t hours = minutes / 60;
    if (hours < 48)
        return QStringLiteral("%1 h %2 min").arg(hours).arg(minutes % 60);
    return QStringLiteral("%1 d %2 h").arg(hours / 24).arg(hours % 24);
}

// SI units count in thousands, not 1024s, and the C locale keeps the decimal point whatever the
// user's language: 1,500,000 bytes read "1.5 MB".
QString FormatSize(std::uint64_t bytes) {
    return QLocale::c().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeSIFormat);
}

// Damage is tested first because a damaged file may still have a readable header; its byte offset
// then takes precedence over both the problem text and the source.
QString RecordingTableModel::StateText(const RecordingEntry& entry) {
    if (entry.damagedAt)
        return tr("Damaged at byte %1").arg(*entry.damagedAt);
    if (!entry.readable)
        return entry.problem.isEmpty() ? tr("Cannot be read") : entry.problem;
    switch (entry.source) {
    case RecordingSource::Logger:
        return entry.storedInDestination ? tr("On the logger, stored in the destination")
                                         : tr("On the logger");
    case RecordingSource::StoredCopy:
        return tr("Stored in the destination");
    case RecordingSource::Opened:
        break;
    }
    return tr("Opened file");
}

// Qt asks for the children of a row through a valid parent; a table has none, so the answer must
// be 0 there.
int RecordingTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int RecordingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case File:
        return tr("File");
    case StationSeries:
        return tr("Station series");
    case Chainage:
        return tr("Chainage (m)");
    case StartLocal:
        return tr("Start (local)");
    case StartUtc:
        return tr("Start (UTC)");
    case Duration:
        return tr("Duration");
    case Cycles:
        return tr("Cycles");
    case WaveBursts:
        return tr("Waveform bursts");
    case GpsFixes:
        return tr("GPS fixes");
    case Firmware:
        return tr("Firmware");
    case Size:
        return tr("Size");
    case State:
        return tr("State");
    default:
        return {};
    }
}

QVariant RecordingTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RecordingEntry& e = m_entries[static_cast<std::size_t>(index.row())];
    // Without a header the numbers are only their defaults, so the display leaves these cells
    // blank rather than showing a 0 that looks measured. The sort keys below don't make this
    // distinction.
    const bool header = e.readable;
    if (role == Qt::ToolTipRole)
        return e.problem.isEmpty() ? e.path : e.path + QLatin1Char('\n') + e.problem;
    // Numbers and durations align right. For the four text columns this role drops through to the
    // empty answer further down, which leaves the view's own alignment.
    if (role == Qt::TextAlignmentRole && index.column() != File && index.column() != State &&
        index.column() != StartLocal && index.column() != StartUtc)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == kSortRole) {
        switch (index.column()) {
        case File:
            return e.path;
        case StationSeries: // then chainage: a survey in order along the line
            // The series fills the upper 32 bits and the chainage the lower 32, so one comparison
            // orders by both. Series 2 at 150 m gives 2 * 4294967296 + 150 = 8589934742, above any
            // chainage in series 1. The widening must come before the shift, as the series itself
            // has just 32 bits.
            return (qulonglong(e.stationSeries) << 32) | e.chainage;
        case Chainage:
            return qulonglong(e.chainage);
        case StartLocal:
        case StartUtc:
            // Local and UTC show the same instant and share a key, so a clock change can't disturb
            // the order. An entry without a start counts as 0 and comes first when ascending.
            return qulonglong(e.start.value_or(0));
        case Duration:
            return qulonglong(e.durationMs);
        case Cycles:
            return qulonglong(e.cycles);
        case WaveBursts:
            return qulonglong(e.waveBursts);
        case GpsFixes:
            return qulonglong(e.gpsFixes);
        case Firmware:
            return int(e.firmware);
        case Size:
            return qulonglong(e.size);
        case State:
            return StateText(e);
        default:
            return {};
        }
    }
    if (role == Qt::BackgroundRole) {
        const std::optional<std::size_t> group = SeriesGroup(e);
        // Groups 1, 3, 5 and so on get the tint; even groups and rows without a group keep the
        // view's background.
        return group && *group % 2 == 1 ? QVariant(QColor(0xea, 0xf0, 0xf8)) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case File:
        // Only the name after the last slash is shown, while sorting uses the whole path and the
        // tooltip shows it.
        return e.path.section(QLatin1Char('/'), -1);
    case StationSeries:
        return header ? QVariant(qulonglong(e.stationSeries)) : QVariant();
    case Chainage:
        return header ? QVariant(qulonglong(e.chainage)) : QVariant();
    case StartLocal:
        return StartText(e, false);
    case StartUtc:
        return StartText(e, true);
    case Duration:
        return header ? FormatDuration(e.durationMs) : QString();
    case Cycles:
        return header ? QVariant(qulonglong(e.cycles)) : QVariant();
    case WaveBursts:
        return header ? QVariant(qulonglong(e.waveBursts)) : QVariant();
    case GpsFixes:
        return header ? QVariant(qulonglong(e.gpsFixes)) : QVariant();
    case Firmware:
        // A stored 312 reads "3.12".
        return header ? QString::number(e.firmware / 100.0, 'f', 2) : QString();
    case Size:
        return FormatSize(e.size);
    case State:
        return StateText(e);
    default:
        return {};
    }
}

void RecordingTableModel::SetEntries(RecordingSource source, std::vector<RecordingEntry> entries) {
    beginResetModel();
    std::erase_if(m_entries, [&](const RecordingEntry& e) { return e.source == source; });
    for (RecordingEntry& entry : entries) {
        // Drops the same path from another source or from earlier in this list, so the last one
        // given wins. It must run before the move below, which empties entry.path.
        std::erase_if(m_entries, [&](const RecordingEntry& e) { return e.path == entry.path; });
        m_entries.push_back(std::move(entry));
    }
    RegroupSeries();
    endResetModel();
}

// Collects the distinct series of the readable entries in ascending order. One new series can
// shift the groups after it: with 3, 7 and 9 listed, 7 is group 1 and tinted; once 5 arrives, 7
// becomes group 2 and loses its tint. That is why a change repaints the background of all rows,
// not just the one that was added.
void RecordingTableModel::RegroupSeries() {
    std::vector<std::uint32_t> series;
    for (const RecordingEntry& e : m_entries)
        if (e.readable)
            series.push_back(e.stationSeries);
    std::sort(series.begin(), series.end());
    series.erase(std::unique(series.begin(), series.end()), series.end());
    const bool changed = series != m_series;
    m_series = std::move(series);
    if (changed && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

std::optional<std::size_t> RecordingTableModel::SeriesGroup(const RecordingEntry& entry) const {
    if (!entry.readable)
        return std::nullopt;
    const auto found = std::lower_bound(m_series.begin(), m_series.end(), entry.stationSeries);
    // The search yields the first series not below the wanted one, which may be a larger one or
    // the end, so equality has to be checked. It relies on m_series being sorted.
    if (found == m_series.end() || *found != entry.stationSeries)
        return std::nullopt;
    return static_cast<std::size_t>(found - m_series.begin());
}

// A known path keeps its row and gets the new contents; an unknown one goes to the end.
void RecordingTableModel::AddEntry(RecordingEntry entry) {
    if (std::optional<int> row = RowOf(entry.path)) {
        m_entries[static_cast<std::size_t>(*row)] = std::move(entry);
        emit dataChanged(index(*row, 0), index(*row, ColumnCount - 1));
        RegroupSeries();
        return;
    }
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_entries.push_back(std::move(entry));
    endInsertRows();
    // Comes after the insertion is closed, because the repaint it may signal spans the new row
    // too.
    RegroupSeries();
}

// A linear search by exact path; since paths are unique in the list, the first match is the only
// one.
std::optional<int> RecordingTableModel::RowOf(const QString& path) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].path == path)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

} // namespace kelsit::viewer
