// KML 2.2 for mapping tools: the survey track as a line through the fixes that
// count for position and a placemark per GPS fix, named by its own chainage,
// with the On and Off potentials of the cycle nearest to it in time, styled by
// whether Off meets the criterion; a fix rejected for position is marked apart. The potentials
// and the chainage are typed fields of a declared schema, so GIS tools read
// them as numbers.

#include "base/IsoTime.h"
#include "export/ExportFile.h"
#include "export/ExportWriters.h"
#include "export/MapCycleFields.h"
#include "export/XmlExportWriter.h"
#include "survey/Criterion.h"

#include <charconv>

namespace kelsit {
namespace {

constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";
// Placemarks point to the schema by "#" and this id, so both sides take it from here.
constexpr const char* kCycleSchemaId = "cycle";
constexpr const char* kChainageField = "chainage_m";

// KML wants longitude before latitude. No spaces may follow the commas, since white space
// separates one coordinate tuple from the next.
std::string Coordinates(const GpsPointRecord& fix) {
    return Degrees(fix.longitude) + "," + Degrees(fix.latitude) + "," + std::to_string(fix.altitude);
}

// Pass one: the track's coordinates, one fix after the other.
class TrackWriter final : public RecordingVisitor {
  public:
    explicit TrackWriter(XmlExportWriter& xml) : m_xml(xml) {}
    // The newline ends one tuple, so the fixes that pass run on as one list inside the open
    // coordinates element.
    void OnGpsFix(const GpsFix& fix) override {
        if (m_accepted.Accept(fix))
            m_xml.Text(Coordinates(fix.record) + "\n");
    }

  private:
    XmlExportWriter& m_xml;
    AcceptedFixes m_accepted;
};

// Pass two: a placemark per fix.
class PlacemarkWriter final : public MapFixPass {
  public:
    PlacemarkWriter(XmlExportWriter& xml, const HeaderRecord& header, double criterion,
                    std::shared_ptr<const survey::RecordingPlan> plan)
        : MapFixPass(std::move(plan)), m_xml(xml), m_header(header), m_criterion(criterion) {}

  private:
    // Called by MapFixPass once a fix's nearest cycle is settled; Position() belongs to this fix
    // only during the call. The child elements follow the order the KML schema sets, with the
    // geometry last.
    void Write(const GpsFix& fix, const std::optional<CycleSample>& cycle) override {
        m_xml.Start("Placemark");
        m_xml.Element("name", PointTitle(m_header, Position().chainage, fix.time));
        m_xml.Element("description", Description(fix, cycle));
        m_xml.Start("TimeStamp");
        m_xml.Element("when", XmlDateTime(fix.time));
        m_xml.End();
        // The first match wins: a rejected fix is marked as such even if its cycle meets the
        // criterion. A missing cycle must be tested before cycle->offDc is read. With the default
        // -0.85 V, an accepted fix at -0.900 V gets #meets-criterion.
        m_xml.Element("styleUrl", Position().rejection                                ? "#rejected-fix"
                                  : !cycle                                            ? "#no-cycle"
                                  : survey::MeetsCriterion(cycle->offDc, m_criterion) ? "#meets-criterion"
                                                                                      : "#misses-criterion");
        // A rejected fix has no chainage but may have a cycle, and an accepted one may lack a
        // cycle; with neither, no empty ExtendedData is written.
        if (cycle || Position().chainage) {
            m_xml.Start("ExtendedData");
            m_xml.Start("SchemaData");
            m_xml.Attribute("schemaUrl", std::string("#") + kCycleSchemaId);
            if (cycle) {
                for (const MapCycleField& field : kMapCycleFields)
                    SimpleData(field.name, field.text(*cycle));
            }
            if (Position().chainage)
                SimpleData(kChainageField, MetresText(*Position().chainage));
            m_xml.End();
            m_xml.End();
        }
        m_xml.Start("Point");
        m_xml.Element("coordinates", Coordinates(fix.record));
        m_xml.End();
        m_xml.End();
    }

    // The name must be one that CycleSchema declares, or the value has no type; callers take it
    // from the same table and constant.
    void SimpleData(const char* name, const std::string& value) {
        m_xml.Start("SimpleData");
        m_xml.Attribute("name", name);
        m_xml.Text(value);
        m_xml.End();
    }

    std::string Description(const GpsFix& fix, const std::optional<CycleSample>& cycle) const {
        std::string text = "Station series " + std::to_string(m_header.stationSeries);
        if (Position().chainage)
            text += ", chainage " + MetresText(*Position().chainage) + " m";
        text += "\nTime " + IsoUtc(fix.time) + "\n";
        if (cycle) {
            text += "On " + VoltsText(cycle->on.dc) + " V, Off " + VoltsText(cycle->off.dc) +
                    " V (cycle at " + IsoUtc(cycle->time) + ")\n";
            // to_chars ignores the locale, so the decimal sign stays a point, and it adds no
            // terminator, hence the string is built up to end. A criterion of -0.85 reads -0.850.
            char criterion[64];
            char* end = std::to_chars(criterion, criterion + sizeof criterion, m_criterion,
                                      std::chars_format::fixed, 3)
                            .ptr;
            // The same test as the style, so text and colour agree for an accepted fix.
            text += "Off at or below " + std::string(criterion, end) +
                    " V: " + (survey::MeetsCriterion(cycle->offDc, m_criterion) ? "yes" : "no") + "\n";
        } else {
            text += "No cycle recorded\n";
        }
        if (Position().rejection)
            text +=
                "Not used for position: " + std::string(survey::RejectionName(*Position().rejection)) + "\n";
        text += "Satellites " + std::to_string(fix.satsInSolution) + " of " +
                std::to_string(fix.satsVisible) + ", solution valid " + std::to_string(fix.solutionValid);
        return text;
    }

    XmlExportWriter& m_xml;
    const HeaderRecord& m_header;
    double m_criterion;
};

void IconStyle(XmlExportWriter& xml, const char* id, const char* color) {
    xml.Start("Style");
    xml.Attribute("id", id);
    xml.Start("IconStyle");
    xml.Element("color", color);
    xml.End();
    xml.End();
}

// The ids here are the targets of the styleUrl values in Write and WriteKml; renaming one needs
// both ends changed.
void Styles(XmlExportWriter& xml) {
    IconStyle(xml, "meets-criterion", "ff00c000");  // aabbggrr: green
    IconStyle(xml, "misses-criterion", "ff0000ff"); // red
    IconStyle(xml, "no-cycle", "ff909090");         // grey
    IconStyle(xml, "rejected-fix", "80c0c0c0");     // pale grey, half transparent
    xml.Start("Style");
    xml.Attribute("id", "track");
    xml.Start("LineStyle");
    // Also aabbggrr: opaque, blue ff, green 80, red 00, so a bright blue.
    xml.Element("color", "ffff8000");
    xml.Element("width", "3");
    xml.End();
    xml.End();
}

// The cycle's fields and their types, declared once for every placemark.
void CycleSchema(XmlExportWriter& xml) {
    xml.Start("Schema");
    xml.Attribute("name", kCycleSchemaId);
    xml.Attribute("id", kCycleSchemaId);
    for (const MapCycleField& field : kMapCycleFields) {
        xml.Start("SimpleField");
        xml.Attribute("type", field.kmlType);
        xml.Attribute("name", field.name);
        xml.Element("displayName", field.displayName);
        xml.End();
    }
    // Chainage belongs to the fix and not to its cycle, so it is not in kMapCycleFields and is
    // declared on its own.
    xml.Start("SimpleField");
    xml.Attribute("type", "float");
    xml.Attribute("name", kChainageField);
    xml.Element("displayName", "Chainage (m)");
    xml.End();
    xml.End();
}

} // namespace

// Needs a summary with a header, which ExportRun::Export checks before it calls WriteExport.
WriterResult WriteKml(const ExportJob& job) {
    const HeaderRecord& header = *job.summary.header;
    return WriteXmlExport(job, ".kml", [&](XmlExportWriter& xml) {
        xml.StartNs("kml", kKmlNamespace);
        xml.Start("Document");
        xml.Element("name", FixTitle(header, header.fileStartDate));
        // Written before the passes below, so the damage note can rest only on the first pass.
        xml.Element("description", RecordingDescription(job, job.summary.read));
        Styles(xml);
        CycleSchema(xml);
        if (job.summary.gpsFixes >= 2) {
            xml.Start("Placemark");
            xml.Element("name", "Survey track");
            xml.Element("styleUrl", "#track");
            xml.Start("LineString");
            xml.Element("tessellate", "1");
            xml.Start("coordinates");
            xml.Text("\n");
            // The line needs a pass of its own: its coordinates are one element that must be
            // closed before the placemarks begin, and holding the fixes instead would cost memory.
            TrackWriter track(xml);
            ReadRecording(job.source, track);
            xml.End();
            xml.End();
            xml.End();
        }
        xml.Start("Folder");
        xml.Element("name", "GPS fixes");
        PlacemarkWriter placemarks(xml, header, job.options.criterion, job.plan);
        const RecordingRead read = ReadRecording(job.source, placemarks);
        // Hands over fixes still waiting for a cycle; it must come before the Folder is closed, or
        // their placemarks would be missing or fall outside it.
        placemarks.Finish();
        xml.End();
        xml.End();
        xml.End();
        return read;
    });
}

} // namespace kelsit
