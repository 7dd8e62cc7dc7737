// One extraction with conversion and deletion, as kelsit-cli runs it but with
// 1 ms between attempts, so a fault test can run hundreds of them.
// Usage: kelsit_extraction_driver LOGGER_ROOT/ DEST/
// Exit status: 0 done, 1 the run failed, 3 sources were kept.

#include "Console.h"
#include "ExtractionWorker.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    kelsit::SetConsoleSink(kelsit::FdConsoleSink(STDERR_FILENO));
    auto worker = kelsit::ExtractionWorker::Create(
        kelsit::ConvertDataFile, [](const std::string&) { return true; }, std::chrono::milliseconds(1));
    worker->m_sourceRoot = argv[1];
    worker->m_destination = argv[2];
    worker->m_convert = 1;
    worker->m_deleteSource = 1;
    worker->RunExtraction();
    if (worker->m_error) {
        std::fprintf(stderr, "%s\n", worker->m_errorText.c_str());
        return 1;
    }
    return worker->m_keptSources > 0 ? 3 : 0;
}
