/*
 * Turns a finished survey judgement into a string, either lines for a person or one JSON document.
 * CheckText and CheckJson walk the recordings and then the surveys of the same CheckResult, and
 * small helpers build the line or object for each. Whether rules.polarisationShift holds a value
 * is settled once per report and passed down, so the polarisation lengths appear throughout or not
 * at all. A recording that was not judged takes a short path in both forms, which names the read
 * result and leaves out the measurements.
 */
#include "CheckReport.h"

#include "RecordingJson.h"
#include "TerminalText.h"
#include "base/IsoTime.h"
#include "survey/Verdict.h"

#include <cmath>
#include <cstdio>

namespace kelsit::cli {
namespace {

using survey::CheckResult;
using survey::DecimalText;
using survey::Finding;
using survey::RecordingCheck;
using survey::SurveyCheck;

// Pads to at least seven digits, so 42 becomes "0000042". The largest 32-bit value has ten digits
// and still fits the buffer with its terminator. The cast makes the argument match %lu whatever
// type std::uint32_t is.
std::string Series(std::uint32_t series) {
    char text[16];
    std::snprintf(text, sizeof text, "%07lu", static_cast<unsigned long>(series));
    return text;
}

// The test is on the optional and not on the number, so a chainage of 0 is printed as a value and
// only a missing one becomes "?".
std::string Chainage(const std::optional<double>& metres) {
    return metres ? DecimalText(*metres, 1) : "?";
}

// A part of 250 in a whole of 1000 gives 100 * 250 / 1000 = 25 percent. With nothing covered the
// whole is 0, and the dash avoids a division by zero.
std::string Share(double part, double whole) {
    return whole > 0 ? DecimalText(100.0 * part / whole, 1) + " %" : "-";
}

// Serves findings of recordings and of surveys alike, which is why the caller supplies the series.
// Either chainage can be missing without the other. The free text of the detail stands last, so
// its length does not shift the fields before it.
std::string FindingLine(std::uint32_t series, const Finding& f) {
    return Series(series) + "  " + Chainage(f.fromChainage) + "-" + Chainage(f.toChainage) + " m  " +
           IsoUtc(f.from) + ".." + IsoUtc(f.to) + "  " + std::string(survey::KindName(f.kind)) + "  " +
           f.detail + "\n";
}

// The polarisation lengths, or that the baseline has no recording of the series.
std::string Polarisation(bool withBaseline, double shiftMetres, double protectedMetres, double covered) {
    // Callers pass the lengths in either case; without a baseline they are ignored, so that a
    // missing comparison does not read as zero metres.
    if (!withBaseline)
        return ", no baseline of this series";
    return ", meets shift " + DecimalText(shiftMetres, 1) + " m (" + Share(shiftMetres, covered) +
           "), either " + DecimalText(protectedMetres, 1) + " m (" + Share(protectedMetres, covered) + ")";
}

std::string RecordingLine(const RecordingCheck& r, bool baselineGiven) {
    // Must come before the rest, which dereferences r.header.
    if (!r.Judged())
        return TerminalText(r.path) + ": not judged (" + DescribeRead(r.read) + ")\n";
    // The percentage is of the covered metres, not of the chainage range: 800 m met in 1000 m
    // covered is 80 percent even where the range spans 1500 m.
    std::string line = TerminalText(r.path) + ": series " + Series(r.header->stationSeries) + ", chainage " +
                       Chainage(r.chainageFrom) + "-" + Chainage(r.chainageTo) + " m, " +
                       std::to_string(r.cycles) + " cycles, covered " + DecimalText(r.coveredMetres, 1) +
                       " m, meets " + DecimalText(r.meetsMetres, 1) + " m (" +
                       Share(r.meetsMetres, r.coveredMetres) + ")";
    // Only what differs from a walk with the chainage placed by the measure alone.
    if (r.direction != survey::Direction::Ascending || r.directionBasis != survey::DirectionBasis::Default)
        line += ", walked " + std::string(survey::DirectionName(r.direction)) + " (" +
                std::string(survey::DirectionBasisName(r.directionBasis)) + ")";
    if (r.chainageBasis != survey::ChainageBasis::Measure)
        line += ", chainage by " + std::string(survey::ChainageBasisName(r.chainageBasis));
    // minOff answers for all four values: the mean, the maximum and the IR drop are dereferenced
    // on its word, so whoever fills the check must set them together.
    if (r.minOff)
        line += ", Off min/mean/max " + DecimalText(*r.minOff, 3) + "/" + DecimalText(*r.meanOff, 3) + "/" +
                DecimalText(*r.maxOff, 3) + " V, mean IR drop " + DecimalText(*r.meanIrDrop, 3) + " V";
    // baselineGiven holds for the whole report, r.withBaseline for this recording's series. When
    // only the first is true, the line says that the series has no baseline.
    if (baselineGiven)
        line += Polarisation(r.withBaseline, r.meetsPolarisationMetres, r.protectedMetres, r.coveredMetres);
    return line + "\n";
}

std::string SurveyLine(const SurveyCheck& s, bool baselineGiven) {
    std::string line = "series " + Series(s.stationSeries) + ": chainage " + Chainage(s.chainageFrom) + "-" +
                       Chainage(s.chainageTo) + " m, " + std::to_string(s.recordings.size()) + " recording" +
                       (s.recordings.size() == 1 ? "" : "s") + ", covered " +
                       DecimalText(s.coveredMetres, 1) + " m, meets " + DecimalText(s.meetsMetres, 1) +
                       " m (" + Share(s.meetsMetres, s.coveredMetres) + ")";
    if (baselineGiven)
        line += Polarisation(s.withBaseline, s.meetsPolarisationMetres, s.protectedMetres, s.coveredMetres);
    return line + "\n";
}

// A number rounded to the decimals shown, or null.
Json Number(const std::optional<double>& value, int decimals) {
    // Null keeps the key in the document, so a script can tell a missing value from 0.
    if (!value)
        return nullptr;
    // With 2 decimals the scale is 100: 12.346 becomes 1234.6, rounds to 1235 and is written as
    // 12.35. Halves round away from zero.
    const double scale = std::pow(10.0, decimals);
    return std::round(*value * scale) / scale;
}

Json FindingsJson(const std::vector<Finding>& findings) {
    Json list = Json::array();
    for (const Finding& f : findings) {
        // The JSON library makes an object of a list of pairs that each begin with a string, so
        // every entry here must keep that shape.
        list.push_back({{"kind", survey::KindName(f.kind)},
                        {"from", IsoUtc(f.from)},
                        {"to", IsoUtc(f.to)},
                        {"from_chainage_m", Number(f.fromChainage, 2)},
                        {"to_chainage_m", Number(f.toChainage, 2)},
                        {"detail", f.detail}});
        // back() is the object pushed just above, so this has to follow the push.
        if (f.grouped != 0) // the rest of a flood of its kind
            list.back()["grouped"] = f.grouped;
    }
    return list;
}

// The polarisation lengths, when a baseline was given.
void PolarisationJson(Json& item, bool withBaseline, double shiftMetres, double protectedMetres) {
    item["baseline"] = withBaseline;
    item["meets_polarisation_m"] = withBaseline ? Number(shiftMetres, 2) : Json(nullptr);
    item["protected_m"] = withBaseline ? Number(protectedMetres, 2) : Json(nullptr);
}

Json RecordingJson(const RecordingCheck& r, bool baselineGiven) {
    Json item;
    AddFile(item, r.path);
    // An unjudged recording still gets an empty findings array, so a script can loop over findings
    // without checking for "error" first.
    if (!r.Judged()) {
        item["error"] = DescribeRead(r.read);
        item["findings"] = Json::array();
        return item;
    }
    item["station_series"] = r.header->stationSeries;
    item["direction"] = survey::DirectionName(r.direction);
    item["direction_basis"] = survey::DirectionBasisName(r.directionBasis);
    item["chainage_basis"] = survey::ChainageBasisName(r.chainageBasis);
    if (r.chainageBasis == survey::ChainageBasis::Stations)
        item["posts_passed"] = r.postsPassed;
    item["chainage_from_m"] = Number(r.chainageFrom, 2);
    item["chainage_to_m"] = Number(r.chainageTo, 2);
    item["cycles"] = r.cycles;
    item["covered_m"] = Number(r.coveredMetres, 2);
    item["meets_m"] = Number(r.meetsMetres, 2);
    // Each optional becomes null by itself here, whereas the text line drops the whole group when
    // minOff is missing.
    item["min_off_v"] = Number(r.minOff, 3);
    item["mean_off_v"] = Number(r.meanOff, 3);
    item["max_off_v"] = Number(r.maxOff, 3);
    item["mean_ir_drop_v"] = Number(r.meanIrDrop, 3);
    if (baselineGiven)
        PolarisationJson(item, r.withBaseline, r.meetsPolarisationMetres, r.protectedMetres);
    item["findings"] = FindingsJson(r.findings);
    return item;
}

} // namespace

std::string CheckText(const CheckResult& result, const CheckRules& rules) {
    std::string text;
    // The header is read without a test, so a recording that carries findings must have one. With
    // no findings the inner loop never reaches it.
    for (const RecordingCheck& r : result.recordings)
        for (const Finding& f : r.findings)
            text += FindingLine(r.header->stationSeries, f);
    for (const SurveyCheck& s : result.surveys)
        for (const Finding& f : s.findings)
            text += FindingLine(s.stationSeries, f);
    const bool baselineGiven = rules.polarisationShift.has_value();
    text += "\nRecordings (criterion " + DecimalText(rules.criterion, 3) + " V";
    if (baselineGiven)
        text += ", or a shift of " + DecimalText(*rules.polarisationShift, 3) + " V from the baseline";
    text += "):\n";
    for (const RecordingCheck& r : result.recordings)
        text += "  " + RecordingLine(r, baselineGiven);
    text += "Surveys:\n";
    for (const SurveyCheck& s : result.surveys)
        text += "  " + SurveyLine(s, baselineGiven);
    text += "\nVerdict: " + survey::VerdictText(result) + "\n";
    return text;
}

std::string CheckJson(const CheckResult& result, const CheckRules& rules) {
    const bool baselineGiven = rules.polarisationShift.has_value();
    Json document;
    document["schema"] = 1; // raised when a key changes meaning or goes away
    // Four decimals where the text shows three, so a criterion of -0.8525 reaches a script
    // unrounded.
    document["criterion_v"] = Number(rules.criterion, 4);
    if (baselineGiven)
        document["polarisation_shift_v"] = Number(rules.polarisationShift, 4);
    document["verdict"] = survey::VerdictName(survey::JudgeVerdict(result));
    document["unreadable_folders"] = result.unreadableFolders;
    // A count of zero is still written; the key is absent only when there is no count.
    if (result.postsNotPassed)
        document["posts_not_passed"] = *result.postsNotPassed;
    Json recordings = Json::array();
    for (const RecordingCheck& r : result.recordings)
        recordings.push_back(RecordingJson(r, baselineGiven));
    document["recordings"] = recordings;
    Json surveys = Json::array();
    for (const SurveyCheck& s : result.surveys) {
        Json order = Json::array();
        // s.recordings holds positions in result.recordings, used unchecked. Reordering or
        // filtering that vector without renumbering would list the wrong paths or read past its
        // end.
        for (std::size_t index : s.recordings)
            order.push_back(result.recordings[index].path);
        Json item = {{"station_series", s.stationSeries},
                     {"chainage_from_m", Number(s.chainageFrom, 2)},
                     {"chainage_to_m", Number(s.chainageTo, 2)},
                     {"covered_m", Number(s.coveredMetres, 2)},
                     {"meets_m", Number(s.meetsMetres, 2)}};
        if (baselineGiven)
            PolarisationJson(item, s.withBaseline, s.meetsPolarisationMetres, s.protectedMetres);
        item["recordings"] = order;
        item["findings"] = FindingsJson(s.findings);
        surveys.push_back(item);
    }
    document["survey"] = surveys;
    // Indents by two and leaves non-ASCII text as UTF-8. Bytes that are not valid UTF-8, as a file
    // name may hold, are replaced; the default handler would throw and lose the whole report.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace kelsit::cli
