/*
 * Streams an XML document through libxml2's text writer into an export file, with one lasting
 * failure flag in place of an error from every call. WriteXmlExport creates the file, lets the
 * given body fill the document, and finishes the document before the file, so that text still held
 * by the library gets there in time. While a writer lives, libxml2's generic error handler is
 * replaced; writers whose lives overlap on a thread must go in reverse order to restore it. Two
 * helpers turn scaled integers into decimal text.
 */
#include "export/XmlExportWriter.h"

#include "base/NumberFormat.h"
#include "export/ExportWriters.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlwriter.h>

namespace kelsit {
namespace {

const xmlChar* X(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

// Append returns nothing that is used here, so the outcome is read from the output itself; -1
// tells libxml2 that the write failed.
int WriteToExport(void* context, const char* buffer, int length) {
    OutputFile& out = static_cast<ExportFile*>(context)->Out();
    out.Append(std::string_view(buffer, static_cast<std::size_t>(length)));
    return out.Failed() ? -1 : length;
}

// The library's own lines on standard error would only repeat what the
// export's outcome reports.
void IgnoreXmlError(void*, const char*, ...) {}

int CloseNothing(void*) {
    return 0; // the export file is closed by its owner, with its outcome checked
}

} // namespace

XmlExportWriter::XmlExportWriter(ExportFile& file) : m_file(file) {
    m_previousErrorContext = xmlGenericErrorContext;
    m_previousErrorHandler = reinterpret_cast<void*>(xmlGenericError);
    xmlSetGenericErrorFunc(nullptr, IgnoreXmlError);
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(WriteToExport, CloseNothing, &m_file, nullptr);
    m_writer = buffer ? xmlNewTextWriter(buffer) : nullptr;
    if (!m_writer) {
        // A text writer takes over the buffer only when its creation succeeds; otherwise the
        // buffer must be closed here or it would leak.
        if (buffer)
            xmlOutputBufferClose(buffer);
        m_failed = true;
        return;
    }
    Check(xmlTextWriterSetIndent(m_writer, 1));
    Check(xmlTextWriterSetIndentString(m_writer, X("  ")));
    Check(xmlTextWriterStartDocument(m_writer, "1.0", "UTF-8", nullptr));
}

XmlExportWriter::~XmlExportWriter() {
    // Null after Finish, which has already freed the writer.
    if (m_writer)
        xmlFreeTextWriter(m_writer);
    xmlSetGenericErrorFunc(m_previousErrorContext,
                           reinterpret_cast<xmlGenericErrorFunc>(m_previousErrorHandler));
}

void XmlExportWriter::Start(const char* name) {
    if (m_writer)
        Check(xmlTextWriterStartElement(m_writer, X(name)));
}

void XmlExportWriter::StartNs(const char* name, const char* namespaceUri) {
    if (m_writer)
        Check(xmlTextWriterStartElementNS(m_writer, nullptr, X(name), X(namespaceUri)));
}

void XmlExportWriter::Attribute(const char* name, std::string_view value) {
    // The copy supplies the terminating null that libxml2 needs and a string_view may lack.
    if (m_writer)
        Check(xmlTextWriterWriteAttribute(m_writer, X(name), X(std::string(value).c_str())));
}

void XmlExportWriter::End() {
    if (m_writer)
        Check(xmlTextWriterEndElement(m_writer));
}

void XmlExportWriter::Element(const char* name, std::string_view text) {
    Start(name);
    Text(text);
    End();
}

void XmlExportWriter::Text(std::string_view text) {
    if (m_writer)
        Check(xmlTextWriterWriteString(m_writer, X(std::string(text).c_str())));
}

bool XmlExportWriter::Finish() {
    if (!m_writer)
        return false;
    Check(xmlTextWriterEndDocument(m_writer));
    Check(xmlTextWriterFlush(m_writer));
    xmlFreeTextWriter(m_writer); // closes the output buffer, which writes what it holds
    m_writer = nullptr;
    // The output is checked after the free, because the last bytes may be written during it and
    // xmlFreeTextWriter returns no error.
    return !m_failed && !m_file.Out().Failed();
}

// -14567890 gives -1.4567890.
std::string Degrees(std::int32_t stored) {
    char text[kMaxNumberText];
    return std::string(text, FormatScaled(text, stored, 7));
}

std::string VoltsText(std::int32_t millivolts) {
    char text[kMaxNumberText];
    return std::string(text, FormatScaled(text, millivolts, 3));
}

WriterResult WriteXmlExport(const ExportJob& job, const char* extension,
                            const std::function<RecordingRead(XmlExportWriter&)>& body) {
    WriterResult result;
    ExportFile file;
    const std::string path = job.base + extension;
    result.ok = false;
    result.failedFile = path;
    if (!file.Create(path))
        return result;
    XmlExportWriter xml(file);
    result.read = body(xml);
    if (!xml.Finish() || !file.Finish())
        return result;
    result.ok = true;
    result.failedFile.clear();
    result.files.push_back(path);
    return result;
}

} // namespace kelsit
