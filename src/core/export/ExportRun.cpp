/*
 * Turns recordings into export files one at a time: a first pass reads the summary, then the stem
 * and the line plan are settled, and WriteExport does the writing. The claims live in the object,
 * so names are kept apart only between calls on the same ExportRun.
 */
#include "export/ExportRun.h"

#include "export/ExportFile.h"
#include "export/ExportWriters.h"
#include "io/FileCopy.h"
#include "recording/OutputNames.h"

namespace kelsit {

ExportRun::ExportRun(std::string destinationPrefix, ExportOptions options)
    : m_prefix(std::move(destinationPrefix)), m_options(options) {
    RemoveAbandonedPartFiles(m_prefix);
}

ExportResult ExportRun::Export(const std::string& sourcePath) {
    ExportResult result;
    ExportJob job{sourcePath, SummarizeRecording(sourcePath), {}, m_options, nullptr};
    result.read = job.summary.read;
    // Returning here keeps the default outcome SourceUnreadable and claims no stem.
    if (!job.summary.header)
        return result;
    const std::string stem = ExportStem(sourcePath, *job.summary.header, m_options.nameStamps);
    result.stem = ClaimStem(stem, sourcePath);
    if (result.stem != stem)
        result.takenStem = stem;
    job.base = m_prefix + result.stem;
    if (m_options.plans) {
        if (const auto planned = m_options.plans->find(sourcePath); planned != m_options.plans->end())
            job.plan = planned->second;
    }
    // Also reached when the map holds a null plan for this path.
    if (!job.plan)
        job.plan = survey::PlanRecording(sourcePath, {});
    WriteExport(job, result);
    return result;
}

std::string ExportRun::ClaimStem(const std::string& stem, const std::string& sourcePath) {
    for (int variant = 1;; ++variant) {
        const std::string candidate = StemVariant(stem, variant);
        // try_emplace leaves an existing claim alone, so claim->second is the first source. If
        // a.RKM holds S, a different b.RKM fails all three tests at S and goes on to S_2.
        const auto [claim, isNew] = m_claims.try_emplace(candidate, sourcePath);
        // The same bytes are the same recording, given twice or from two places.
        if (isNew || claim->second == sourcePath || SameFileContents(claim->second, sourcePath))
            return candidate;
    }
}

std::string VariantNote(const ExportResult& result) {
    if (result.takenStem.empty())
        return {};
    return "another recording of this export has the name " + result.takenStem + "; this one is named " +
           result.stem;
}

} // namespace kelsit
