#pragma once
// An XML document written with libxml2's text writer into an export file, so
// that every text and attribute is escaped by the library.

#include "export/ExportFile.h"

#include <cstdint>
#include <string>
#include <string_view>

typedef struct _xmlTextWriter xmlTextWriter;

namespace kelsit {

class XmlExportWriter {
  public:
    // Starts a UTF-8 document in file (already created).
    explicit XmlExportWriter(ExportFile& file);
    ~XmlExportWriter();
    XmlExportWriter(const XmlExportWriter&) = delete;
    XmlExportWriter& operator=(const XmlExportWriter&) = delete;

    void Start(const char* name);
    void StartNs(const char* name, const char* namespaceUri); // the default namespace
    void Attribute(const char* name, std::string_view value);
    void End();
    // <name>text</name>
    void Element(const char* name, std::string_view text);
    void Text(std::string_view text);

    // Ends the document and writes what the library holds. False when the
    // library or any write into the file failed.
    bool Finish();

  private:
    void Check(int rc) {
        if (rc < 0)
            m_failed = true;
    }

    ExportFile& m_file;
    xmlTextWriter* m_writer = nullptr;
    bool m_failed = false;
    // The thread's libxml2 error handler, restored when the writer goes.
    void* m_previousErrorContext = nullptr;
    void* m_previousErrorHandler = nullptr;
};

// Degrees with seven decimals, the logger's own precision ("-1.4567890").
std::string Degrees(std::int32_t stored);

// Volts with three decimals ("-0.850").
std::string VoltsText(std::int32_t millivolts);

} // namespace kelsit
