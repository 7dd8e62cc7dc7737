#pragma once
// Shared fixtures of the viewer tests: a settings store in a fresh folder,
// scripted prompts, small survey recordings with a known spike, GPS track
// and waveform bursts, and waiting for the window's background work.

#include "RecordingTableModel.h"
#include "ScriptedAnswers.h"
#include "TestDrives.h"
#include "ViewerPrompts.h"
#include "ViewerWindow.h"
#include "recording/DataFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <QDialog>

#include <linux/capability.h>
#include <sys/prctl.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Points the user's settings at a fresh folder for the lifetime of the object.
class TempSettings {
  public:
    TempSettings() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path()); }
    QString Folder() const { return m_folder.path(); }

  private:
    QTemporaryDir m_folder;
};

// Choosers answer from queues (empty: cancel); messages are recorded.
class ScriptedViewerPrompts : public kelsit::viewer::ViewerPrompts {
  public:
    std::deque<QString> folders;
    std::deque<QStringList> files;
    std::deque<QString> saveFiles;
    std::deque<bool> confirmations;
    // Each of the viewer's own dialogs is handed to the next of these, which
    // sets its widgets and says whether it is accepted (none left: cancel).
    std::deque<std::function<bool(QDialog&)>> dialogs;
    QStringList informed, warned, asked;

    std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override {
        return TakeScriptedAnswer(folders);
    }
    QStringList ChooseFiles(QWidget*, const QString&, const QString&) override {
        if (files.empty())
            return {};
        QStringList answer = files.front();
        files.pop_front();
        return answer;
    }
    std::optional<QString> ChooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override {
        return TakeScriptedAnswer(saveFiles);
    }
    bool Confirm(QWidget*, const QString&, const QString& text) override {
        asked << text;
        if (confirmations.empty())
            return false;
        bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    void Inform(QWidget*, const QString&, const QString& text) override { informed << text; }
    void Warn(QWidget*, const QString&, const QString& text) override { warned << text; }
    bool RunDialog(QDialog& dialog) override {
        if (dialogs.empty())
            return false;
        const std::function<bool(QDialog&)> answer = std::move(dialogs.front());
        dialogs.pop_front();
        return answer(dialog);
    }
};

namespace fixture {

constexpr std::uint64_t kStart = 451234567890; // 2014-04-19 14:56:07.890 UTC
constexpr std::int32_t kOffMv = -900;
constexpr std::int32_t kOnMv = -1200;
constexpr std::int32_t kSpikeMv = -4321; // one Off reading far below the rest
constexpr std::int32_t kWeakMv = -700;   // an Off reading that misses the criterion

struct Options {
    std::uint32_t stationSeries = 7;
    std::uint32_t chainage = 1500;
    int cycles = 2000;
    int spikeCycle = 1234; // -1: none
    // Cycles [first, last) whose Off reading is kWeakMv.
    std::vector<std::pair<int, int>> weak;
    bool gps = true;       // a fix every 100 cycles, walking north 11.1 m each
    bool burst = true;     // one waveform burst of 50 points after cycle 10
    int truncateBytes = 0; // cut the last record this far short
    std::uint64_t start = kStart;
    std::string notes = "Viewer test";
};

// An off-first recording with one-second cycles: cycle i has its off point at
// start + 1000 i and its on point 500 ms later.
inline kelsit::DataFileBuilder Build(const Options& o) {
    kelsit::HeaderRecord header;
    header.firmwareVersion = 111;
    header.stationSeries = o.stationSeries;
    header.chainage = o.chainage;
    header.fileStartDate = o.start;
    header.offDuration = 500;
    header.cycleDuration = 1000;
    header.onOffset = 100;
    header.offOffset = 100;
    header.latitude = 515000000;
    header.longitude = -1000000;
    kelsit::SetNotes(header, o.notes);
    kelsit::DataFileBuilder builder;
    builder.Add(header);
    for (int i = 0; i < o.cycles; ++i) {
        const std::uint64_t t = o.start + 1000ULL * static_cast<std::uint64_t>(i);
        std::int32_t off = i == o.spikeCycle ? kSpikeMv : kOffMv - (i % 5);
        for (const auto& [first, last] : o.weak)
            off = i >= first && i < last ? kWeakMv : off;
        builder.Add(kelsit::DataPointRecord{t, 10 + i % 3, off});
        builder.Add(kelsit::DataPointRecord{t + 500, 20 + i % 3, kOnMv + (i % 7)});
        if (o.gps && i % 100 == 0)
            builder.Add(kelsit::GpsPointRecord{t + 200, 515000000 + 10 * i, -1000000, 40, 9, 7, 1});
        if (o.burst && i == 10) {
            for (int k = 0; k < 50; ++k)
                builder.Add(kelsit::WavePointRecord{t + 600 + 2ULL * static_cast<std::uint64_t>(k), 5 * k,
                                                    -1000 + 10 * (k % 10)});
        }
    }
    if (o.truncateBytes > 0)
        builder.DropLast(static_cast<std::size_t>(o.truncateBytes));
    return builder;
}

inline QString Write(const QString& path, const Options& o = {}) {
    QDir().mkpath(QFileInfo(path).path());
    if (!Build(o).WriteFile(QFile::encodeName(path).toStdString()))
        return {};
    return QFileInfo(path).absoluteFilePath();
}

} // namespace fixture

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Selects the rows of the files named, and only those.
inline void SelectRows(kelsit::viewer::ViewerWindow& window, const QStringList& names) {
    QTableView* table = window.Table();
    table->clearSelection();
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QString file =
            table->model()->index(row, kelsit::viewer::RecordingTableModel::File).data().toString();
        if (names.contains(file))
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// kelsit-viewer run as the user runs it from a terminal without a display.
struct ViewerRun {
    int exitCode = -1;
    QString errors;
};

// Root reads every folder whatever its permissions; a run with ordinary
// permissions goes without the two capabilities that let it (for good: the
// child's bounding set), so that a folder without read permission is
// refused, as for an ordinary user.
enum class Permissions { AsGiven, Ordinary };

inline void SetUpChild(QProcess& process, Permissions permissions) {
    if (permissions == Permissions::Ordinary)
        process.setChildProcessModifier([] {
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
}

// folder cannot be listed by a program run with those permissions: else a
// test of that cannot show what it is about.
inline bool RefusedToChild(const QString& folder, Permissions permissions) {
    QProcess process;
    SetUpChild(process, permissions);
    process.start("ls", {folder});
    return process.waitForFinished(60000) && process.exitCode() != 0;
}

inline ViewerRun RunViewer(const QStringList& arguments,
                           QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                           Permissions permissions = Permissions::AsGiven) {
    QProcess process;
    SetUpChild(process, permissions);
    environment.remove("QT_QPA_PLATFORM"); // the program chooses offscreen itself
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(environment);
    process.start(KELSIT_VIEWER_PROGRAM, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

#define WAIT_IDLE(window) QTRY_VERIFY_WITH_TIMEOUT(!(window).Busy(), 30000)
