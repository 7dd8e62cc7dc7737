#pragma once
// The recordings list: one row per data file or stored copy, with what its
// summary says and where it stands. Sorts by the numbers, not by the texts;
// by station series, the recordings of a series (one survey) come together in
// chainage order, and every other series is tinted so the surveys stand apart.

#include <QAbstractTableModel>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelsit::viewer {

enum class RecordingSource { Logger, StoredCopy, Opened };

struct RecordingEntry {
    QString path;
    RecordingSource source = RecordingSource::Opened;
    bool readable = false; // a header was read
    std::uint32_t stationSeries = 0;
    std::uint32_t chainage = 0;         // metres
    std::optional<std::uint64_t> start; // the header's start, logger time
    std::uint64_t durationMs = 0;
    std::uint64_t cycles = 0;
    std::uint64_t waveBursts = 0;
    std::uint64_t gpsFixes = 0;
    std::uint16_t firmware = 0;             // hundredths
    std::uint64_t size = 0;                 // bytes
    std::optional<std::uint64_t> damagedAt; // byte offset where reading stopped
    QString problem;                        // why it stopped or could not be read
    bool storedInDestination = false;       // a logger file whose copy is in the destination
};

class RecordingTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        File,
        StationSeries,
        Chainage,
        StartLocal,
        StartUtc,
        Duration,
        Cycles,
        WaveBursts,
        GpsFixes,
        Firmware,
        Size,
        State,
        ColumnCount
    };
    static constexpr int kSortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces the rows of one source; a path listed again keeps one row.
    void SetEntries(RecordingSource source, std::vector<RecordingEntry> entries);
    void AddEntry(RecordingEntry entry);
    const RecordingEntry& Entry(int row) const { return m_entries[static_cast<std::size_t>(row)]; }
    std::optional<int> RowOf(const QString& path) const;

    static QString StateText(const RecordingEntry& entry);
    // The place of the entry's station series among those listed (0, 1, ...).
    std::optional<std::size_t> SeriesGroup(const RecordingEntry& entry) const;

  private:
    void RegroupSeries();

    std::vector<RecordingEntry> m_entries;
    std::vector<std::uint32_t> m_series; // the station series listed, ascending
};

QString FormatDuration(std::uint64_t milliseconds);
QString FormatSize(std::uint64_t bytes);

} // namespace kelsit::viewer
