// GPX 1.1: every GPS fix as a waypoint (with the nearest cycle's potentials in
// its description and, as numbers with the fix's chainage, in extension
// elements of the utility's own namespace; a fix rejected for position says so
// in its type) and the survey as one track, with time and elevation, through
// the fixes that count for position.

#include "base/IsoTime.h"
#include "export/ExportFile.h"
#include "export/ExportWriters.h"
#include "export/MapCycleFields.h"
#include "export/XmlExportWriter.h"

namespace kelsit {
namespace {

constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
// The namespace of the waypoints' extension elements: version 1 of their
// names and meaning. A change in either gets a new version.
constexpr const char* kKelsitPrefix = "kelsit";
constexpr const char* kKelsitGpxNamespace = "https://drovane.invalid/kelsit/gpx/1";
// The fix's chainage in metres, as KML's chainage_m: an element added to
// version 1, which changes none of the others.
constexpr const char* kChainageElement = "chainage_m";

// lat and lon attributes, then ele and time: the order both point types share.
void StartPoint(XmlExportWriter& xml, const char* element, const GpsFix& fix) {
    xml.Start(element);
    xml.Attribute("lat", Degrees(fix.record.latitude));
    xml.Attribute("lon", Degrees(fix.record.longitude));
    xml.Element("ele", std::to_string(fix.record.altitude));
    xml.Element("time", XmlDateTime(fix.time));
}

class WaypointWriter final : public MapFixPass {
  public:
    WaypointWriter(XmlExportWriter& xml, const HeaderRecord& header,
                   std::shared_ptr<const survey::RecordingPlan> plan)
        : MapFixPass(std::move(plan)), m_xml(xml), m_header(header) {}

  private:
    void Write(const GpsFix& fix, const std::optional<CycleSample>& cycle) override {
        StartPoint(m_xml, "wpt", fix);
        m_xml.Element("name", PointTitle(m_header, Position().chainage, fix.time));
        if (cycle)
            m_xml.Element("desc", "On " + VoltsText(cycle->on.dc) + " V, Off " + VoltsText(cycle->off.dc) +
                                      " V (cycle at " + IsoUtc(cycle->time) + ")");
        else
            m_xml.Element("desc", "No cycle recorded");
        if (Position().rejection)
            m_xml.Element("type",
                          "rejected fix: " + std::string(survey::RejectionName(*Position().rejection)));
        m_xml.Element("sat", std::to_string(fix.satsInSolution));
        if (cycle || Position().chainage) {
            m_xml.Start("extensions"); // the last of a waypoint's elements
            if (cycle) {
                for (const MapCycleField& field : kMapCycleFields)
                    Extension(field.name, field.text(*cycle));
            }
            if (Position().chainage)
                Extension(kChainageElement, MetresText(*Position().chainage));
            m_xml.End();
        }
        m_xml.End();
    }

    void Extension(const char* name, const std::string& value) {
        m_xml.Element((std::string(kKelsitPrefix) + ":" + name).c_str(), value);
    }

    XmlExportWriter& m_xml;
    const HeaderRecord& m_header;
};

class TrackPointWriter final : public RecordingVisitor {
  public:
    explicit TrackPointWriter(XmlExportWriter& xml) : m_xml(xml) {}
    void OnGpsFix(const GpsFix& fix) override {
        if (!m_accepted.Accept(fix))
            return;
        StartPoint(m_xml, "trkpt", fix);
        m_xml.Element("sat", std::to_string(fix.satsInSolution));
        m_xml.End();
    }

  private:
    XmlExportWriter& m_xml;
    AcceptedFixes m_accepted;
};

} // namespace

WriterResult WriteGpx(const ExportJob& job) {
    const HeaderRecord& header = *job.summary.header;
    return WriteXmlExport(job, ".gpx", [&](XmlExportWriter& xml) {
        xml.StartNs("gpx", kGpxNamespace);
        xml.Attribute((std::string("xmlns:") + kKelsitPrefix).c_str(), kKelsitGpxNamespace);
        xml.Attribute("version", "1.1");
        xml.Attribute("creator", "kelsit " KELSIT_VERSION);
        xml.Start("metadata");
        xml.Element("name", FixTitle(header, header.fileStartDate));
        xml.Element("desc", RecordingDescription(job, job.summary.read));
        xml.Element("time", XmlDateTime(header.fileStartDate));
        xml.End();

        WaypointWriter waypoints(xml, header, job.plan);
        ReadRecording(job.source, waypoints);
        waypoints.Finish();

        xml.Start("trk");
        xml.Element("name", FixTitle(header, header.fileStartDate));
        xml.Start("trkseg");
        TrackPointWriter track(xml);
        const RecordingRead read = ReadRecording(job.source, track);
        xml.End();
        xml.End();
        xml.End();
        return read;
    });
}

} // namespace kelsit
