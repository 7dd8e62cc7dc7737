/*
 * Tries the stem's variants in order from 1 and returns the first whose copy name no regular file
 * holds, or whose file has the same bytes as the recording. Other bytes under variant 1 lead to
 * variant 2.
 */
#include "convert/CopyName.h"

#include "io/FileCopy.h"
#include "recording/OutputNames.h"

#include <sys/stat.h>

namespace kelsit {

CopyPlace ChooseCopyStem(const std::string& nameStem, const std::string& contentsPath) {
    for (int variant = 1;; ++variant) {
        const std::string stem = StemVariant(nameStem, variant);
        const std::string copy = stem + std::string(kCopySuffix);
        struct stat existing {};
        if (::lstat(copy.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
            return {stem, false};
        if (SameFileContents(copy, contentsPath))
            return {stem, true};
    }
}

} // namespace kelsit
