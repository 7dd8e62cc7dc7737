#pragma once
// A conversion in a child process whose files may not grow beyond a limit, as
// on a disk that fills up, with the console lines it printed.

#include "ChildProcess.h"
#include "convert/ConvertDataFile.h"
#include "io/Console.h"

#include <string>
#include <sys/resource.h>
#include <unistd.h>

struct LimitedRun {
    kelsit::ConversionResult code = 100; // 100: the child failed
    std::string console;
};

inline LimitedRun ConvertWithSizeLimit(const std::string& source, const std::string& prefix, rlim_t limit) {
    LimitedRun run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return run;
    // A few console lines: the pipe holds them until the child has ended.
    const ChildEnd end = RunInChild(
        [&] {
            ::close(pipeFds[0]);
            kelsit::SetConsoleSink(kelsit::FdConsoleSink(pipeFds[1]));
            return -kelsit::ConvertDataFile(source, prefix, 1, kelsit::NameStampZone::Local);
        },
        FileSizeLimit(limit));
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.console.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    if (end.exitStatus)
        run.code = -*end.exitStatus;
    return run;
}
