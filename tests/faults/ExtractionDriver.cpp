// One extraction with conversion and deletion, as kelsit-cli runs it but with
// 1 ms between attempts, so a fault test can run hundreds of them.
// Usage: kelsit_extraction_driver LOGGER_ROOT/ DEST/
// Exit status: 0 done, 1 the run failed, 3 sources were kept.

#include "io/Console.h"
#include "jobs/ExtractionWorker.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    kelsit::SetConsoleSink(kelsit::FdConsoleSink(STDERR_FILENO));
    auto worker = kelsit::ExtractionWorker::Create(
        kelsit::ConvertDataFile, [](const std::string&) { return true; }, std::chrono::milliseconds(1));
    kelsit::ExtractionRequest request;
    request.loggerRoot = argv[1];
    request.destination = argv[2];
    request.convert = true;
    request.deleteSource = true;
    if (worker->Start(request) != kelsit::ExtractionStart::Started)
        return 1;
    worker->WaitUntilFinished(std::chrono::milliseconds::max());
    const kelsit::ExtractionOutcome outcome = worker->Outcome();
    if (outcome.end == kelsit::ExtractionEnd::Failed) {
        std::fprintf(stderr, "%s\n", outcome.text.c_str());
        return 1;
    }
    return outcome.keptSources > 0 ? 3 : 0;
}
