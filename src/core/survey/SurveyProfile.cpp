#include "survey/SurveyProfile.h"

namespace kelsit::survey {

bool ProfileRecording::Readable() const {
    return read.outcome == ReadOutcome::Complete || read.outcome == ReadOutcome::Damaged;
}

ProfileRecording ProfileOneRecording(const std::string& path, const ProfileOptions&) {
    ProfileRecording recording;
    recording.path = path;
    return recording;
}

ProfileResult AssembleProfiles(std::vector<ProfileRecording> recordings, const ProfileOptions&) {
    ProfileResult result;
    result.unreadable = std::move(recordings);
    return result;
}

ProfileResult BuildSurveyProfiles(const std::vector<std::string>& paths, const ProfileOptions& options) {
    std::vector<ProfileRecording> recordings;
    for (const std::string& path : paths)
        recordings.push_back(ProfileOneRecording(path, options));
    return AssembleProfiles(std::move(recordings), options);
}

Baseline BaselineFromProfile(const SurveyProfile& profile) {
    Baseline baseline;
    baseline.stationSeries = profile.stationSeries;
    return baseline;
}

std::vector<Baseline> LoadBaselines(const std::vector<std::string>&, const ProfileOptions&) {
    return {};
}

} // namespace kelsit::survey
