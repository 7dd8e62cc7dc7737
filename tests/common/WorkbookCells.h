/*
 * Gives tests a second opinion on a written workbook by running a Python child and collecting what
 * it prints. The child writes into a pipe, the parent reads that to its end, and only then asks
 * how the child ended. Text comes back only after a normal exit with status 0, so an empty string
 * means a workbook with no filled cells.
 */
#pragma once
// A workbook read back with a real reader (openpyxl, through Debian's python3):
// one line per filled cell, "Sheet A1 type repr(value)", sheets in order.

#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

// Nothing when the reader refuses the file.
inline std::optional<std::string> WorkbookCells(const std::string& path) {
    static const char* const kScript = "import sys, openpyxl\n"
                                       "book = openpyxl.load_workbook(sys.argv[1])\n"
                                       "for sheet in book.worksheets:\n"
                                       "    for row in sheet.iter_rows():\n"
                                       "        for cell in row:\n"
                                       "            if cell.value is not None:\n"
                                       "                print(sheet.title, cell.coordinate,\n"
                                       "                      type(cell.value).__name__, repr(cell.value))\n";
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    // A successful exec never returns, so status 127 is reached only when the interpreter cannot
    // be started; the parent sees it as non-zero.
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::setenv("PYTHONIOENCODING", "utf-8", 1);
        ::execl("/usr/bin/python3", "python3", "-c", kScript, path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    // Ends once no write end is open, hence the parent's own close above. Reading before waitpid
    // keeps a child with much output from blocking on a full pipe.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}
